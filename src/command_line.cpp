/*
 * Reads the window program's arguments and answers --help, --version or an unknown option on the
 * standard streams before any window exists. The first option other than "--" decides at once;
 * otherwise the first file name is the picture to open.
 */
#include "command_line.h"

#include <cstdio>

#ifndef DUSKLINE_VERSION
#error "DUSKLINE_VERSION is the project's version, defined by the build"
#endif

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
    CommandLine command_line;
    bool options_ended = false;
    for (const std::string& argument : arguments) {
        // A lone "-" is only one character long, so it counts as a file name; after "--" every
        // argument does.
        if (!options_ended && argument.size() > 1 && argument[0] == '-') {
            if (argument == "--") {
                options_ended = true;
            } else if (argument == "--help" || argument == "-h") {
                // Returning here means later arguments are never looked at: "--help --bogus"
                // prints the help, while "--bogus --help" is a misuse.
                return {CommandLine::Action::help, std::nullopt, {}};
            } else if (argument == "--version") {
                return {CommandLine::Action::version, std::nullopt, {}};
            } else {
                return {CommandLine::Action::misuse, std::nullopt, argument};
            }
            continue;
        }
        // Only the first file is kept; later names are read past and dropped.
        if (!command_line.file)
            command_line.file = argument;
    }
    return command_line;
}

std::string help_text() {
    return "Usage: duskline [OPTION]... [FILE]...\n"
           "Darken the foreground of a photograph with a ramp between two guide lines.\n"
           "\n"
           "Opens the picture in FILE (PNG, JPEG, BMP, GIF and the other formats the\n"
           "program reads); of several files, the first. Without one, a sample\n"
           "photograph is shown. Pictures also come in by paste and by drag and drop.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "  --             end of options: a FILE after it may begin with '-'\n";
}

std::string version_text() {
    // The build's version string is joined to the literal at compile time; the #error above stops
    // the build when it is not defined.
    return "duskline " DUSKLINE_VERSION "\n";
}

std::string usage_message(const std::string& unknown_option) {
    return "duskline: unknown option '" + unknown_option +
           "'\n"
           "Usage: duskline [OPTION]... [FILE]...\n"
           "Try 'duskline --help' for more information.\n";
}

std::optional<int> answer_without_starting(const CommandLine& command_line) {
    switch (command_line.action) {
    case CommandLine::Action::start:
        return std::nullopt;
    case CommandLine::Action::help:
        std::fputs(help_text().c_str(), stdout);
        break;
    case CommandLine::Action::version:
        std::fputs(version_text().c_str(), stdout);
        break;
    case CommandLine::Action::misuse:
        std::fputs(usage_message(command_line.unknown_option).c_str(), stderr);
        // A misuse writes only to stderr and returns 2 at once. Help and version go on to the
        // flush, so a write to stdout that fails, such as to a closed pipe, gives 1.
        return 2;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
