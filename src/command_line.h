// What the program is asked to do by its arguments: start with a picture
// file (the first one named, as "Open with" of several files gives them),
// start with the sample, or answer --help or --version and end. Read before
// there is any window, so the answers need no display.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    enum class Action { start, help, version, misuse };
    Action action = Action::start;
    // The picture file to open at start (Action::start only).
    std::optional<std::string> file;
    // The option not understood (Action::misuse).
    std::string unknown_option;
};

// Options come before "--"; everything after it, and everything that does
// not begin with "-" (or is "-" alone), is a file name.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// What --help prints, and --version; usage_message is what a misuse prints
// to stderr.
std::string help_text();
std::string version_text();
std::string usage_message(const std::string& unknown_option);

// Answers --help, --version and misuse on the standard streams; returns the
// exit status, or nothing when the program is to start.
std::optional<int> answer_without_starting(const CommandLine& command_line);
