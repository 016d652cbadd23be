#include "state/state_store.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "server/service_log.h"

namespace {

std::string folder_of(const std::string &path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string system_error(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

bool make_folders(const std::string &folder, std::string &error)
{
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        error = "cannot create the folder " + folder + ": " + code.message();
        return false;
    }
    return true;
}

// Reads the whole file; false when it cannot be opened or read, with
// `problem` saying why (empty when the file is simply missing).
bool read_file(const std::string &path, std::string &text, std::string &problem)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = errno == ENOENT ? "" : std::strerror(errno);
        return false;
    }
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
    }
    if (got < 0)
        problem = std::strerror(errno);
    ::close(fd);
    return got == 0;
}

} // namespace

bool write_file_durably(const std::string &path, const std::string &text, std::string &error)
{
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = system_error("cannot create " + temporary);
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = system_error("cannot write " + temporary);
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        error = system_error("cannot flush " + temporary);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = system_error("cannot rename " + temporary + " to " + path);
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename is durable only once the folder's entry is on disk too.
    const int folder = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0) {
        error = system_error("cannot flush the folder of " + path);
        if (folder >= 0)
            ::close(folder);
        return false;
    }
    ::close(folder);
    return true;
}

bool StateStore::load(std::string &error)
{
    if (!make_folders(folder_of(path_), error))
        return false;
    std::string text;
    std::string problem;
    if (read_file(path_, text, problem)) {
        if (auto parsed = parse_state(text, problem)) {
            state_ = std::move(*parsed);
            return true;
        }
    } else if (problem.empty()) {  // no state file yet
        state_.clear();
        return true;
    }
    const std::string aside = path_ + ".corrupt-" + std::to_string(std::time(nullptr));
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        error = "state file " + path_ + " is unusable (" + problem + ") and cannot be set aside: " + std::strerror(errno);
        return false;
    }
    log_event("state file " + path_ + " is unusable (" + problem + "); set aside as " + aside +
              "; starting from the configuration");
    state_.clear();
    return true;
}

bool StateStore::replace(PersistedState next, std::string &error)
{
    if (!write_file_durably(path_, format_state(next), error))
        return false;
    state_ = std::move(next);
    return true;
}
