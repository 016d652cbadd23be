#include "state/state_store.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "base/service_log.h"
#include "state/durable_file.h"

namespace {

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

bool StateStore::load(std::string &error)
{
    if (!make_folders(folder_of(path_), error))
        return false;
    remove_dead_temporaries(path_);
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
