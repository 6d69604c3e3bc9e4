// What duskline-cli is asked to do by its arguments: the run's settings, the
// files and folders to darken, where and how to write them; or --help,
// --version, or why the arguments cannot be followed (exit status 2, before
// anything is read or written).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "picture_save.h"
#include "run_settings.h"

namespace duskline::cli {

struct CliOptions {
    RunSettings settings;
    std::vector<std::string> inputs;    // files and folders, in their order
    std::optional<std::string> out_dir; // -o
    int jobs = 0;                       // -j; 0: one a core
    std::optional<platform::SavedFormat> format;
    int quality = platform::saved_jpeg_quality;
    bool overwrite = false;
    bool quiet = false;
};

struct ParsedArguments {
    enum class Action { run, help, version, misuse };
    Action action = Action::run;
    CliOptions options;
    std::string problem; // Action::misuse: the message, without the program's name
};

// Options may come in any order before "--", as "--white 2255" or
// "--white=2255"; everything after "--", and "-" alone, is a file name.
ParsedArguments parse_cli_arguments(const std::vector<std::string>& arguments);

std::string cli_help_text();
std::string cli_version_text();

} // namespace duskline::cli
