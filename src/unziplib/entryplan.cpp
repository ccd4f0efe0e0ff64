// Name rules for archive entries: see entryplan.h.
#include "unziplib/entryplan.h"

#include <algorithm>
#include <vector>

namespace tavimo::unziplib {

namespace {

std::vector<std::string_view> splitPath(std::string_view path)
{
    // "\" separates too: an entry "..\..\x" from a Windows archiver must not become one odd name
    // here and a path that climbs out on the next system that reads it.
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            if (i > start)
                parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool isAbsolute(std::string_view path)
{
    if (path.empty())
        return false;
    if (path[0] == '/' || path[0] == '\\')
        return true;
    // A drive letter, with or without a separator after it ("C:\x", "C:x").
    const char c = path[0];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return letter && path.size() >= 2 && path[1] == ':';
}

struct SafeName {
    std::vector<std::string_view> parts;
    QString refusal;
};

SafeName safeName(std::string_view name)
{
    SafeName result;
    if (isAbsolute(name)) {
        result.refusal = QStringLiteral("the entry has an absolute path");
        return result;
    }
    for (std::string_view part : splitPath(name)) {
        if (part == "..") {
            result.refusal = QStringLiteral("the entry's path climbs out of the target folder (\"..\")");
            result.parts.clear();
            return result;
        }
        if (part != ".")
            result.parts.push_back(part);
    }
    return result;
}

std::string joinPath(const std::vector<std::string_view>& parts)
{
    std::string joined;
    for (std::string_view part : parts) {
        if (!joined.empty())
            joined += '/';
        joined += part;
    }
    return joined;
}

// folder: the folders from the target folder down to the one the link stands in.
QString symlinkRefusal(std::string_view target, std::vector<std::string_view> folder, std::vector<std::string>* climbed)
{
    if (target.empty())
        return QStringLiteral("the link is empty");
    if (isAbsolute(target))
        return QStringLiteral("the link points to an absolute path");
    // Each ".." is checked where it stands: "a/../../x" must not pass for "../x" from a deeper link.
    const size_t base = folder.size();
    for (std::string_view part : splitPath(target)) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (folder.empty())
                return QStringLiteral("the link points outside the target folder");
            // Out of folders the link text itself entered, ".." lands where the lexical path says
            // only if those folders are real ones; the link's own folder is real, as no entry is
            // written through a link.
            for (size_t depth = base + 1; depth <= folder.size(); ++depth) {
                std::string entered = joinPath({folder.begin(), folder.begin() + depth});
                if (std::find(climbed->begin(), climbed->end(), entered) == climbed->end())
                    climbed->push_back(std::move(entered));
            }
            folder.pop_back();
        } else {
            folder.push_back(part);
        }
    }
    return {};
}

} // namespace

EntryPlan planEntry(std::string_view name, EntryKind kind, std::string_view symlinkTarget,
                    std::string_view hardlinkTarget, bool restoreStructure)
{
    EntryPlan plan;
    if (kind == EntryKind::Other) {
        plan.refusal = QStringLiteral("the entry is a special file (device, pipe or socket)");
        return plan;
    }
    SafeName safe = safeName(name);
    if (!safe.refusal.isEmpty()) {
        plan.refusal = safe.refusal;
        return plan;
    }
    if (safe.parts.empty()) {
        if (kind == EntryKind::Directory) {
            plan.skip = true; // the target folder itself
        } else {
            plan.refusal = QStringLiteral("the entry has no usable name");
        }
        return plan;
    }
    if (!restoreStructure) {
        if (kind == EntryKind::Directory) {
            plan.skip = true;
            return plan;
        }
        safe.parts.erase(safe.parts.begin(), safe.parts.end() - 1);
    }
    plan.relativePath = joinPath(safe.parts);

    if (kind == EntryKind::Symlink) {
        plan.refusal = symlinkRefusal(symlinkTarget, {safe.parts.begin(), safe.parts.end() - 1}, &plan.climbedFolders);
        if (!plan.refusal.isEmpty())
            return plan;
    }
    if (!hardlinkTarget.empty()) {
        SafeName original = safeName(hardlinkTarget);
        if (!original.refusal.isEmpty() || original.parts.empty()) {
            plan.refusal = QStringLiteral("the hard link points outside the target folder");
            return plan;
        }
        if (!restoreStructure)
            original.parts.erase(original.parts.begin(), original.parts.end() - 1);
        plan.hardlinkTarget = joinPath(original.parts);
    }
    return plan;
}

} // namespace tavimo::unziplib
