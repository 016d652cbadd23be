#include "state/state_store.h"

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

#include "base/service_log.h"
#include "base/whole_file.h"
#include "state/durable_file.h"

namespace {

bool make_folders(const std::string &folder, std::string &error)
{
    std::error_code code;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(folder, code);
    if (code) {
        error = "cannot create the folder " + folder + ": " + code.message();
        return false;
    }
    return true;
}

// The final target of the symbolic links at `path` (the path itself when it
// is none); false, with `error`, for a loop or an unreadable link.
bool follow_links(std::string &path, std::string &error)
{
    namespace fs = std::filesystem;
    fs::path current(path);
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code code;
        const fs::file_status status = fs::symlink_status(current, code);
        if (code || status.type() != fs::file_type::symlink) {
            path = current.lexically_normal().string();
            return true;
        }
        const fs::path target = fs::read_symlink(current, code);
        if (code) {
            error = "the state file " + path + " is a symbolic link that cannot be read: " + code.message();
            return false;
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    error = "the state file " + path + " is a loop of symbolic links";
    return false;
}

} // namespace

bool StateStore::prepare(std::string &error)
{
    if (prepared_)
        return true;
    const std::string given = path_;
    if (!follow_links(path_, error))
        return false;
    if (path_ != given)
        log_event("state file " + given + " is a symbolic link: its target " + path_ + " is read and written");
    if (!make_folders(folder_of(path_), error))
        return false;
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = "the state file " + path_ + " is " + (S_ISDIR(info.st_mode) ? "a folder" : "not a regular file") +
                "; give a file's path (--state FILE)";
        return false;
    }
    prepared_ = true;
    return true;
}

bool StateStore::load(std::string &error)
{
    if (!prepare(error))
        return false;
    remove_dead_temporaries(path_);
    std::string text;
    std::string problem;
    int read_error = 0;
    if (read_whole_file(path_, text, read_error)) {
        if (auto parsed = parse_state(text, problem)) {
            state_ = std::move(*parsed);
            return true;
        }
    } else if (read_error == ENOENT) {  // no state file yet
        state_.clear();
        return true;
    } else {
        problem = std::strerror(read_error);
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
