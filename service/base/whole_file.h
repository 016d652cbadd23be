// Reading a file whole, for the configuration and the state file.
#pragma once

#include <string>

// The whole file at `path` in `text`; false, with `error` set to the errno,
// when it cannot be opened or a read fails part way: a folder or a file that
// could not be read to its end is never taken for a shorter file.
bool read_whole_file(const std::string &path, std::string &text, int &error);
