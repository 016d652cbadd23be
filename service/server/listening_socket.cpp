/*
 * Brings a Unix domain socket into service in a fixed order: address, folders, lock, stale file,
 * bind, permissions, listen. Each step relies on the ones before it, and the first failure returns
 * false with its error text. Descriptors opened by then stay in the members, and the destructor
 * closes them. The lock is held from open() until the very end of destruction, so that checking,
 * creating and removing the socket file all happen under it.
 */
#include "server/listening_socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/service_log.h"

namespace {

std::string system_error(const std::string &what)
{
    // Reads errno, so call it before another system call can overwrite the value.
    return what + ": " + std::strerror(errno);
}

// Creates the missing folders of the path, each 0700.
bool make_private_folders(const std::filesystem::path &folder, std::string &error)
{
    // The recursion climbs until it meets a folder that exists, or the empty parent of a relative
    // path. With only /a present, /a/b/c makes /a/b first and then /a/b/c.
    if (folder.empty() || std::filesystem::exists(folder))
        return true;
    if (!make_private_folders(folder.parent_path(), error))
        return false;
    // EEXIST counts as success because another process may create the folder between the check
    // above and this call.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = system_error("cannot create the folder " + folder.string());
        return false;
    }
    return true;
}

// A folder someone else owns (say a /tmp/pellion-<uid> made by another user
// before us) could hand our clients to a socket of theirs: refused.
bool folder_is_ours(const std::filesystem::path &folder, std::string &error)
{
    struct stat info {};
    // lstat() does not follow a symbolic link, so a link in the folder's place fails the S_ISDIR
    // test even when it points to a folder.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = folder.string() + " is not a folder";
        return false;
    }
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
        error = "the folder " + folder.string() + " belongs to uid " + std::to_string(info.st_uid) +
                ", not to this user; refusing to serve there";
        return false;
    }
    return true;
}

bool fill_address(const std::string &path, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too, so a path exactly as long as sun_path is refused: with
    // Linux's 108 bytes, 107 is the longest.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True when some process accepts connections on the socket file.
bool someone_listens(const sockaddr_un &address)
{
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    // A socket file whose process has ended still exists but refuses connections, which is how a
    // stale one is told from one in use.
    const bool listening = ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(probe);
    return listening;
}

} // namespace

bool ListeningSocket::open(const std::string &path, std::optional<gid_t> group, std::string &error)
{
    sockaddr_un address{};
    // Checked before anything on disk is created or changed.
    if (!fill_address(path, address)) {
        error = "socket path \"" + path + "\" is empty or longer than " + std::to_string(sizeof address.sun_path - 1) +
                " bytes";
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!make_private_folders(folder, error) || !folder_is_ours(folder.empty() ? "." : folder, error))
        return false;

    // The lock makes "is another instance serving?" and "remove the stale
    // socket" one decision, even when two instances start at once.
    const std::string lock_path = path + ".lock";
    // The lock file stays on disk for good. Were it deleted, one process could hold the lock on
    // the old file while another locked a new file of the same name. The kernel drops the lock
    // when its holder dies, so a crash blocks nobody.
    lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd_ < 0) {
        error = system_error("cannot open the lock file " + lock_path);
        return false;
    }
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "another pellion-service already serves " + path
                                     : system_error("cannot lock " + lock_path);
        return false;
    }

    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            error = path + " exists and is not a socket; not touching it";
            return false;
        }
        // Holding the lock rules out other holders of it; the probe also finds a process that
        // listens here without having taken it.
        if (someone_listens(address)) {
            error = "another pellion-service already serves " + path;
            return false;
        }
        if (::unlink(path.c_str()) != 0) {
            error = system_error("cannot remove the stale socket " + path);
            return false;
        }
        log_event("removed the stale socket " + path + " left by an earlier instance");
    }

    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error = system_error("cannot create a socket");
        return false;
    }
    // Created 0600 from the start: no moment in which others could connect.
    const mode_t previous_mask = ::umask(0177);
    // A mask of 0177 leaves only 0600 of 0777. It applies to the whole process, so the old mask is
    // put back right after bind(), before the result is looked at.
    const int bound = ::bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    ::umask(previous_mask);
    if (bound != 0) {
        error = system_error("cannot bind " + path);
        return false;
    }
    // Set only once bind() has created the file. After an earlier failure it is still empty, and
    // the destructor removes nothing, such as the socket of a running instance.
    path_ = path;
    struct stat ours {};
    if (::stat(path.c_str(), &ours) == 0)
        inode_ = ours.st_ino;
    if (::chmod(path.c_str(), 0600) != 0) {
        error = system_error("cannot listen on " + path);
        return false;
    }
    if (group && !share_with_group(*group, error))
        return false;
    if (::listen(fd_, SOMAXCONN) != 0) {
        error = system_error("cannot listen on " + path);
        return false;
    }
    return true;
}

bool ListeningSocket::share_with_group(gid_t group, std::string &error)
{
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    // An owner of -1 leaves the owner unchanged. The group changes before the mode widens, or the
    // previous group would have access for a moment.
    if (::chown(path_.c_str(), static_cast<uid_t>(-1), group) != 0 || ::chmod(path_.c_str(), 0660) != 0) {
        error = system_error("cannot open " + path_ + " to gid " + std::to_string(group));
        return false;
    }
    // A bare file name has no folder part, and then the current folder is left as it is. Mode 0750
    // lets members enter the folder but not add or remove files.
    if (!folder.empty() &&
        (::chown(folder.c_str(), static_cast<uid_t>(-1), group) != 0 || ::chmod(folder.c_str(), 0750) != 0)) {
        error = system_error("cannot open the folder " + folder.string() + " to gid " + std::to_string(group));
        return false;
    }
    return true;
}

ListeningSocket::~ListeningSocket()
{
    if (fd_ >= 0)
        ::close(fd_);
    struct stat current {};
    if (!path_.empty() && ::lstat(path_.c_str(), &current) == 0 && current.st_ino == inode_)
        ::unlink(path_.c_str());
    // Released last: while the lock is held, no new instance can put its socket at this path
    // between the inode check and the unlink above.
    if (lock_fd_ >= 0)
        ::close(lock_fd_);
}
