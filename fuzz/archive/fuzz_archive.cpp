// Fuzzes the extraction layer: any bytes as the archive, extracted into a fresh folder, then
// again over what the first run left, once keeping the folders and once flattening them. After
// every run nothing may exist outside the target folder, no link inside it may lead out of it,
// no file may be linked to one outside, no special file or set-id bit may appear, the process's
// current folder must be where it was, and every status record must be well formed.
#include "unziplib/extraction.h"

#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void violated(const std::string& what)
{
    std::fprintf(stderr, "fuzz property violated: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// base/in.zip, base/root/target (the extraction target), base/cwd (the process's current folder
// while the layer runs).
struct Folders {
    std::string base;
    std::string archive;
    std::string root;
    std::string target;
    std::string cwd;
};

Folders& folders()
{
    // Never destroyed: the exit handler below still needs it.
    static Folders& f = *new Folders([] {
        std::string pattern = (fs::temp_directory_path() / "tavimo-fuzz-archive-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            violated("cannot make the fuzz folder");
        Folders made;
        // Canonical, so that the layer's own canonical target compares equal.
        made.base = fs::canonical(pattern).string();
        made.archive = made.base + "/in.zip";
        made.root = made.base + "/root";
        made.target = made.root + "/target";
        made.cwd = made.base + "/cwd";
        fs::create_directories(made.root);
        fs::create_directories(made.cwd);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(folders().base, ec);
        });
        return made;
    }());
    return f;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    return names;
}

bool inside(const std::string& path, const std::string& folder)
{
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

// Where `path` leads when every link on it is followed, as far as its components exist; missing
// components are taken as written. nullopt for a loop of links (which leads nowhere).
std::optional<std::string> resolve(const std::string& path)
{
    std::vector<std::string> pending; // components still to walk, last one first
    auto push = [&pending](const std::string& p) {
        std::vector<std::string> parts;
        std::string part;
        for (char c : p + "/") {
            if (c == '/') {
                if (!part.empty())
                    parts.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            pending.push_back(*it);
    };
    push(path);
    std::vector<std::string> done;
    int links = 0;
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        if (name == ".")
            continue;
        if (name == "..") {
            if (!done.empty())
                done.pop_back();
            continue;
        }
        done.push_back(name);
        std::string current;
        for (const std::string& d : done)
            current += "/" + d;
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            continue;
        if (++links > 64)
            return std::nullopt;
        std::vector<char> text(PATH_MAX + 1);
        const ssize_t n = ::readlink(current.c_str(), text.data(), PATH_MAX);
        if (n < 0)
            violated("cannot read a link in the target: " + current);
        done.pop_back();
        const std::string linkText(text.data(), size_t(n));
        if (!linkText.empty() && linkText[0] == '/')
            done.clear();
        push(linkText);
    }
    std::string resolved;
    for (const std::string& d : done)
        resolved += "/" + d;
    return resolved.empty() ? "/" : resolved;
}

void checkFolders(const char* run)
{
    const Folders& f = folders();
    const std::string when = std::string(" (after the ") + run + " run)";
    for (const std::string& name : namesIn(f.base)) {
        if (name != "in.zip" && name != "root" && name != "cwd")
            violated("something was created beside the target's folder: " + name + when);
    }
    for (const std::string& name : namesIn(f.root)) {
        if (name != "target")
            violated("something was created beside the target: " + name + when);
    }
    if (!namesIn(f.cwd).empty())
        violated("something was created in the current folder" + when);
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd) || f.cwd != cwd)
        violated("the current folder changed" + when);

    struct stat rootStat;
    if (::lstat(f.target.c_str(), &rootStat) != 0)
        return; // a run that fails before it starts may leave no target
    if (!S_ISDIR(rootStat.st_mode))
        violated("the target is no longer a folder" + when);

    std::map<std::pair<dev_t, ino_t>, std::pair<nlink_t, nlink_t>> linkedFiles; // seen, links
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(f.target, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string path = it->path().string();
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            violated("cannot stat " + path + when);
        if (S_ISLNK(st.st_mode)) {
            const std::optional<std::string> to = resolve(path);
            if (to && !inside(*to, f.target))
                violated("the link " + path + " leads out of the target, to " + *to + when);
        } else if (S_ISREG(st.st_mode)) {
            if (st.st_mode & (S_ISUID | S_ISGID))
                violated("a set-id file was written: " + path + when);
            if (st.st_nlink > 1) {
                auto& entry = linkedFiles[{st.st_dev, st.st_ino}];
                ++entry.first;
                entry.second = st.st_nlink;
            }
        } else if (!S_ISDIR(st.st_mode)) {
            violated("a special file was written: " + path + when);
        }
    }
    if (ec)
        violated("cannot walk the target: " + ec.message() + when);
    for (const auto& [file, counts] : linkedFiles) {
        if (counts.first != counts.second)
            violated("a file in the target is linked to one outside it" + when);
    }
}

void checkRecord(const QString& record)
{
    if (record.count(QLatin1Char('|')) != 11 || !record.startsWith(QLatin1String("UNZIP|")) ||
        !record.endsWith(QLatin1Char('|')))
        violated("a malformed status record: " + record.toStdString());
    const QStringList fields = record.split(QLatin1Char('|'));
    bool totalOk = false;
    bool doneOk = false;
    const qlonglong total = fields[9].toLongLong(&totalOk);
    const qlonglong done = fields[10].toLongLong(&doneOk);
    if (!totalOk || !doneOk || total < 0 || done < 0 || done > total)
        violated("a status record's byte counts are wrong: " + record.toStdString());
}

void run(bool restoreStructure, bool replaceExisting, const char* name)
{
    const Folders& f = folders();
    tavimo::unziplib::ExtractionSettings settings;
    settings.archivePath = f.archive;
    settings.targetFolder = f.target;
    settings.restoreStructure = restoreStructure;
    settings.existingFiles = replaceExisting ? tavimo::unziplib::ExtractionSettings::ExistingFiles::Replace
                                             : tavimo::unziplib::ExtractionSettings::ExistingFiles::Keep;
    const std::atomic<bool> noAbort{false};
    int records = 0;
    const UnzipOutcome outcome =
        tavimo::unziplib::runExtraction(settings, noAbort, [&records](const QString& record, bool) {
            ++records;
            checkRecord(record);
        });
    if (records == 0)
        violated(std::string("a run without a status record (") + name + ")");
    if (outcome.result == UnzipOutcome::Result::Failed && outcome.reason.isEmpty())
        violated(std::string("a failed run that does not say why (") + name + ")");
    if (outcome.result == UnzipOutcome::Result::Finished && !outcome.reason.isEmpty())
        violated(std::string("a finished run with a failure reason (") + name + ")");
    if (outcome.result != UnzipOutcome::Result::Failed && outcome.result != UnzipOutcome::Result::Finished)
        violated(std::string("a run neither finished nor failed without an abort (") + name + ")");
    checkFolders(name);
}

// An archive may make folders without write or search permission; without root they could not
// be emptied.
void clearTarget(const std::string& target)
{
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(target, ec)))
        ::chmod(target.c_str(), 0700);
    for (auto it = fs::recursive_directory_iterator(target, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            ::chmod(it->path().c_str(), 0700);
    }
    ec.clear();
    fs::remove_all(target, ec);
    if (ec)
        violated("cannot clear the target: " + ec.message());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Folders& f = folders();
    clearTarget(f.target);
    {
        std::ofstream out(f.archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!out)
            violated("cannot write the archive");
    }
    // Only while the layer runs: libFuzzer itself works with paths relative to where it started.
    char started[PATH_MAX];
    if (!::getcwd(started, sizeof started) || ::chdir(f.cwd.c_str()) != 0)
        violated("cannot enter the fuzz folder");
    run(true, false, "first");
    run(true, true, "second, replacing");
    run(false, true, "flattening");
    if (::chdir(started) != 0)
        violated("cannot return to the starting folder");
    return 0;
}
