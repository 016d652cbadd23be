// The commands of pellionctl. Each checks all its arguments before the
// library is touched, so invalid arguments never write anything, then runs
// against one library session and prints its result to `out`.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct CommandLine {
    std::string command;                 // list, show, identify, rename, set-modes, set-can, can-restart,
                                         // cable-test, set-plca, watch
    bool json = false;                   // --json
    std::string address;                 // DEVICE[/INTERFACE]
    std::string name;                    // rename: the new name
    std::vector<std::string> mode_words; // set-modes: the mode setting
    std::vector<std::string> can_words;  // set-can: the CAN setting
    std::vector<std::string> plca_words; // set-plca: on|off and key=N words
    double interval_seconds = 1.0;       // watch: time between two polls
};

// Throws CliError for every failure; returns normally on success.
void run_command(const CommandLine &command_line, std::ostream &out);
