// What the systems' target folders share (see targetfolder.h): the paths' forms, the reasons for
// failed calls, and the walk to a folder one component at a time; each system opens the
// components its own way, in posix/ and windows/.
#include "unziplib/targetfolder.h"

#include "unziplib/runsupport.h"

#include <cerrno>
#include <utility>

namespace tavimo::unziplib {

std::string TargetFolder::full(const std::string& relative) const
{
    return relative.empty() ? path_ : path_ + (path_.back() == '/' ? "" : "/") + relative;
}

std::string TargetFolder::leafOf(const std::string& relative)
{
    const size_t slash = relative.rfind('/');
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

QString TargetFolder::failure(const char* what, const std::string& relative, int error) const
{
    bool vanished = error == ENOENT;
#ifdef ESTALE
    // A folder of a network file system removed on the server.
    vanished = vanished || error == ESTALE;
#endif
    if (vanished) {
        const QString why = gone();
        if (!why.isEmpty())
            return why;
    }
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), local(full(relative)), systemError(error));
}

void TargetFolder::setTimesLater(const std::string& relative, const timespec* times)
{
    if (!times)
        return;
    FolderFix fix;
    fix.relative = relative;
    fix.setTimes = true;
    fix.times[0] = times[0];
    fix.times[1] = times[1];
    folderFixes_.push_back(std::move(fix));
}

QString TargetFolder::takenPlace(const std::string& relative, bool link) const
{
    return QStringLiteral("cannot create the folder %1: %2 is in its place")
        .arg(local(full(relative)), link ? QStringLiteral("a link") : QStringLiteral("a file"));
}

int TargetFolder::folder(const std::string& relative, bool create, QString* why, bool retried)
{
    if (relative.empty())
        return root_;
    if (const auto found = folders_.find(relative); found != folders_.end())
        return found->second;
    // Archives seldom list more folders at a time than this; past it, start afresh.
    if (folders_.size() >= kFolderCache)
        closeFolders();
    const size_t slash = relative.rfind('/');
    const int parent =
        folder(slash == std::string::npos ? std::string() : relative.substr(0, slash), create, why, retried);
    if (parent < 0)
        return -1;
    int error = 0;
    const int fd = openComponent(parent, slash == std::string::npos ? relative : relative.substr(slash + 1), relative,
                                 create, why, &error);
    if (fd < 0) {
        if (error == ENOENT && create && !retried && parent != root_ && gone().isEmpty()) {
            // A folder held open was removed behind our back: look everything up afresh, once.
            closeFolders();
            return folder(relative, create, why, true);
        }
        return -1;
    }
    folders_.emplace(relative, fd);
    return fd;
}

} // namespace tavimo::unziplib
