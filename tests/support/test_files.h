// Small file and command helpers the integration tests share.
#pragma once

#include <string>

// The whole content of a file; empty when it cannot be read.
std::string read_file(const std::string &path);

// What a shell command prints on standard output and standard error together.
std::string command_output(const std::string &command);
