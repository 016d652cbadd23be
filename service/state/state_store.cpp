/*
 * Loads the remembered state in a fixed order: make the folder, remove leftover temporaries, then
 * read and parse. A failed read and a failed parse share one path, which renames the file. Where
 * load() returns true, state_ has been replaced, by the parsed content or by nothing; where it
 * returns false, state_ is as it was.
 */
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

} // namespace

bool StateStore::load(std::string &error)
{
    if (!make_folders(folder_of(path_), error))
        return false;
    remove_dead_temporaries(path_);
    std::string text;
    std::string problem;
    int read_error = 0;
    // Of the read errors only ENOENT means a first start; others, such as EACCES, lead to the
    // rename below.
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
