// Vetting entries before they are written: see entryvetting.h.
#include "unziplib/entryvetting.h"

#include "unziplib/entryname.h"
#include "unziplib/filesystem.h"
#include "unziplib/runsupport.h"

#include <archive_entry.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <functional>

namespace tavimo::unziplib {

void EntryVetter::setTarget(const std::string& root, bool foldsCase, size_t nameMax)
{
    root_ = root;
    foldsCase_ = foldsCase;
    nameMax_ = nameMax;
}

void EntryVetter::startPass(bool survey)
{
    links_.clear();
    climbed_.clear();
    places_.clear();
    surveying_ = survey;
}

void EntryVetter::endSurvey()
{
    surveying_ = false;
    std::unordered_map<uint64_t, Place>().swap(places_);
}

EntryPlan EntryVetter::vet(archive_entry* entry, const std::optional<std::string>& stored, QString* shown)
{
    EntryPlan plan;
    // The name as text first: a byte 0x5C inside a two-byte character is no separator.
    const std::string name = decodeEntryName(stored ? *stored : std::string());
    *shown = QString::fromStdString(name);
    if (!stored) {
        plan.refusal = QStringLiteral("the entry's name cannot be read");
        return plan;
    }
    if (archive_entry_is_encrypted(entry)) {
        plan.refusal = QStringLiteral("the archive is encrypted");
        return plan;
    }
    const EntryKind kind = kindOf(entry);
    const char* hardlink = archive_entry_hardlink(entry);
    plan = planEntry(name, kind, decodeEntryName(orEmpty(archive_entry_symlink(entry))),
                     hardlink ? decodeEntryName(hardlink) : std::string(), settings_.restoreStructure);
    if (!plan.refusal.isEmpty()) {
        plan.refusal = QStringLiteral("refused for safety: %1").arg(plan.refusal);
        return plan;
    }
    if (plan.skip)
        return plan;
    if (root_.size() + 1 + plan.relativePath.size() > longestPath() ||
        root_.size() + 1 + plan.hardlinkTarget.size() > longestPath())
        plan.refusal = QStringLiteral("the entry's path is too long");
    if (plan.refusal.isEmpty())
        plan.refusal = nameRefusal(plan.relativePath);
    if (plan.refusal.isEmpty())
        plan.refusal = placeClash(plan.relativePath, kind == EntryKind::Directory);
    // A hard link to a link of the archive is that link under a second name.
    const bool isLink =
        kind == EntryKind::Symlink || (!plan.hardlinkTarget.empty() && links_.count(plan.hardlinkTarget));
    if (plan.refusal.isEmpty())
        plan.refusal = linkRefusal(plan, isLink);
    return plan;
}

// Nothing is written through a link of the archive, and no link climbs out of one; the links met
// so far are kept for the entries after them.
QString EntryVetter::linkRefusal(EntryPlan& plan, bool isLink)
{
    for (size_t slash = plan.relativePath.find('/'); slash != std::string::npos;
         slash = plan.relativePath.find('/', slash + 1)) {
        const std::string above = plan.relativePath.substr(0, slash);
        if (links_.count(above))
            return QStringLiteral("refused for safety: the entry would be written through the link \"%1\"")
                .arg(local(above));
    }
    for (const std::string& folder : plan.climbedFolders) {
        const bool onDisk = !settings_.verifyOnly && unziplib::isLink(root_ + '/' + folder);
        if (links_.count(folder) || onDisk)
            return QStringLiteral("refused for safety: the link climbs back out of \"%1\", which is itself a link")
                .arg(QString::fromStdString(folder));
    }
    // The check above holds only while the folders that earlier links climb out of stay real
    // folders: a link written in the place of one, after them, would turn their ".." into a way
    // out whatever they said, so the order of entries must not matter.
    if (isLink && climbed_.count(plan.relativePath))
        return QStringLiteral(
                   "refused for safety: an earlier link climbs back out of \"%1\", which this entry makes a link")
            .arg(QString::fromStdString(plan.relativePath));
    for (std::string& folder : plan.climbedFolders)
        climbed_.insert(std::move(folder));
    plan.climbedFolders.clear();
    if (isLink)
        links_.insert(plan.relativePath);
    else
        links_.erase(plan.relativePath);
    return {};
}

// A name the target's file system cannot hold, found before anything is written.
QString EntryVetter::nameRefusal(const std::string& relative) const
{
    for (size_t start = 0; start <= relative.size();) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        if (end - start > nameMax_)
            return QStringLiteral("cannot create %1: %2 (a name there has at most %3 bytes)")
                .arg(local(root_ + (root_.size() > 1 ? "/" : "") + relative.substr(0, end)), systemError(ENAMETOOLONG))
                .arg(nameMax_);
        start = end + 1;
    }
    return {};
}

uint64_t EntryVetter::placeKey(std::string_view path) const
{
    if (!foldsCase_)
        return std::hash<std::string_view>{}(path);
    std::string folded(path);
    if (std::any_of(folded.begin(), folded.end(), [](char c) { return uint8_t(c) >= 0x80; }))
        folded = QString::fromUtf8(path.data(), qsizetype(path.size())).toCaseFolded().toStdString();
    else
        std::transform(folded.begin(), folded.end(), folded.begin(),
                       [](char c) { return char(std::tolower(uint8_t(c))); });
    return std::hash<std::string>{}(folded);
}

// In the header pass: the places the entries take, so that a name that is a file in one entry
// and a folder in another (itself or one of its folders), or two names the target's file system
// takes for one, are refused before anything is written rather than once the first is.
QString EntryVetter::placeClash(const std::string& relative, bool folder)
{
    if (!surveying_)
        return {};
    auto take = [&](std::string_view path, bool isFolder) -> QString {
        const uint64_t exact = std::hash<std::string_view>{}(path);
        const auto [place, added] = places_.try_emplace(placeKey(path), Place{exact, isFolder});
        if (added || (place->second.folder && isFolder))
            return {};
        const QString name = QString::fromUtf8(path.data(), qsizetype(path.size()));
        if (place->second.folder != isFolder)
            return QStringLiteral("\"%1\" is a %2 of this archive and also a %3")
                .arg(name, place->second.folder ? QStringLiteral("folder") : QStringLiteral("file"),
                     isFolder ? QStringLiteral("folder") : QStringLiteral("file"));
        if (place->second.exact != exact)
            return QStringLiteral(
                       "the target folder's file system does not tell \"%1\" from an earlier entry's name that "
                       "differs from it only in letter case")
                .arg(name);
        return {};
    };
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
        if (QString clash = take(std::string_view(relative).substr(0, slash), true); !clash.isEmpty())
            return clash;
    }
    return take(relative, folder);
}

} // namespace tavimo::unziplib
