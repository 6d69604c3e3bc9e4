/*
 * Parses the command's arguments into CliOptions, or into a help, version or misuse action.
 * options_from reads the arguments once from left to right, and any bad value throws a Misuse.
 * parse_cli_arguments catches it and turns it into Action::misuse carrying its message. Numbered
 * values are checked against Range constants built from the sliders' limits. --darken and --colour
 * are typed as offsets and stored as slider positions. Checks that need every option (some input,
 * white not below black, some change) run only after the last argument.
 */
#include "cli_options.h"

#include <charconv>

#include "strengths.h"

#ifndef DUSKLINE_VERSION
#error "DUSKLINE_VERSION is the project's version, defined by the build"
#endif

namespace duskline::cli {
namespace {

// A whole number, optionally signed, that fits an int: nothing else.
std::optional<int> whole_number(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts a leading '-' but not a '+', so a '+' is skipped here; "+10" then parses
    // as 10, while "+" alone leaves nothing and is refused.
    if (first != last && *first == '+')
        ++first;
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // A value that overflows int, has trailing text such as "12x", or is empty is refused.
    if (first == last || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

struct Misuse {
    std::string message;
};

// A numbered option's range, as its messages state it.
struct Range {
    int low;
    int high;
    bool signed_text; // the strengths read "+10" as the window shows them
};

std::string range_text(const Range& range) {
    const auto shown = [&](int v) {
        // Only positive values get a '+', and only when signed_text is set: Range{-3, 7, true}
        // reads "a whole number from -3 to +7".
        return (range.signed_text && v > 0 ? "+" : "") + std::to_string(v);
    };
    return "a whole number from " + shown(range.low) + " to " + shown(range.high);
}

int number_in_range(const std::string& option, const std::string& text, const Range& range) {
    const std::optional<int> value = whole_number(text);
    // A refused value gives a message such as "--jobs takes a whole number from 1 to 256, not
    // '0'".
    if (!value || *value < range.low || *value > range.high)
        throw Misuse{option + " takes " + range_text(range) + ", not '" + text + "'"};
    return *value;
}

constexpr Range guide_range{0, guide_slider_max, false};
// The typed number N stands for slider position neutral + N, so these bounds keep every typed
// value on the slider: the low end is slider position 0, the high end the slider's maximum.
constexpr Range darken_range{-neutral_darken_position, darken_slider_max - neutral_darken_position,
                             true};
constexpr Range colour_range{-neutral_colour_position, colour_slider_max - neutral_colour_position,
                             true};
constexpr Range jobs_range{1, 256, false};
constexpr Range quality_range{1, 100, false};

CliOptions options_from(const std::vector<std::string>& arguments,
                        ParsedArguments::Action& action) {
    CliOptions options;
    bool options_ended = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is shorter than two characters and so is an input, as is every argument after
        // "--".
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            options.inputs.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            // Help and version return at once, so the arguments after them are not read and the
            // final checks do not run.
            action = ParsedArguments::Action::help;
            return options;
        }
        if (argument == "--version") {
            action = ParsedArguments::Action::version;
            return options;
        }
        if (argument == "--overwrite") {
            options.overwrite = true;
            continue;
        }
        if (argument == "--quiet" || argument == "-q") {
            options.quiet = true;
            continue;
        }
        // The options that take a value: "--name value" or "--name=value";
        // "-jN" and "-oDIR" too, as short options go.
        std::string name = argument;
        std::optional<std::string> value;
        // Only long options split at '=': "--white=2255" gives "--white" and "2255". A short
        // option takes the rest of its argument, so "-j4" gives "-j" and "4".
        if (const size_t equals = argument.find('=');
            argument[1] == '-' && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        } else if (argument[1] != '-' && argument.size() > 2) {
            name = argument.substr(0, 2);
            value = argument.substr(2);
        }
        // With no attached value, the next argument is consumed and i is advanced past it, even if
        // it begins with '-': "-o -x" names the folder "-x".
        const auto take_value = [&](const std::string& what) {
            if (value)
                return *value;
            if (i + 1 >= arguments.size())
                throw Misuse{name + " needs a value: " + what};
            return arguments[++i];
        };
        if (name == "--white") {
            options.settings.white =
                number_in_range(name, take_value(range_text(guide_range)), guide_range);
        } else if (name == "--black") {
            options.settings.black =
                number_in_range(name, take_value(range_text(guide_range)), guide_range);
        } else if (name == "--darken") {
            // Stored as a slider position: "--darken 0" gives neutral_darken_position.
            options.settings.darken =
                neutral_darken_position +
                number_in_range(name, take_value(range_text(darken_range)), darken_range);
        } else if (name == "--colour" || name == "--color") {
            options.settings.colour =
                neutral_colour_position +
                number_in_range(name, take_value(range_text(colour_range)), colour_range);
        } else if (name == "-j" || name == "--jobs") {
            options.jobs = number_in_range(name, take_value(range_text(jobs_range)), jobs_range);
        } else if (name == "--quality") {
            options.quality =
                number_in_range(name, take_value(range_text(quality_range)), quality_range);
        } else if (name == "-o" || name == "--output") {
            options.out_dir = take_value("a folder");
            // "--output=" attaches an empty value, which is refused here.
            if (options.out_dir->empty())
                throw Misuse{name + " needs a folder, not ''"};
        } else if (name == "--format") {
            const std::string format = take_value("png or jpeg");
            if (format == "png")
                options.format = platform::SavedFormat::png;
            else if (format == "jpeg" || format == "jpg")
                options.format = platform::SavedFormat::jpeg;
            else
                throw Misuse{name + " takes png or jpeg, not '" + format + "'"};
        } else {
            // The message shows the argument as typed, attached value included, so "-qj" is
            // reported whole since short flags do not combine.
            throw Misuse{"unknown option '" + argument + "'"};
        }
    }
    if (options.inputs.empty())
        throw Misuse{"no FILE or FOLDER named"};
    // Equal lines are allowed. The check also covers the RunSettings defaults when only one of the
    // two lines is given.
    if (options.settings.white > options.settings.black)
        throw Misuse{"the white line is below the black line (--white " +
                     std::to_string(options.settings.white) + ", --black " +
                     std::to_string(options.settings.black) + ")"};
    // Neutral values count here whether they were typed or left at their defaults.
    if (options.settings.darken == neutral_darken_position &&
        options.settings.colour == neutral_colour_position)
        throw Misuse{"--darken and --colour are both 0: the pictures would not change"};
    return options;
}

} // namespace

ParsedArguments parse_cli_arguments(const std::vector<std::string>& arguments) {
    ParsedArguments parsed;
    try {
        // Options are assigned only when options_from returns normally, so a misuse leaves
        // parsed.options at its defaults.
        parsed.options = options_from(arguments, parsed.action);
    } catch (const Misuse& misuse) {
        parsed.action = ParsedArguments::Action::misuse;
        parsed.problem = misuse.message;
    }
    return parsed;
}

std::string cli_help_text() {
    return "Usage: duskline-cli [OPTION]... FILE|FOLDER...\n"
           "Darken the foreground of photographs with a ramp between two guide lines,\n"
           "exactly as the duskline window does, many at once.\n"
           "\n"
           "Each FILE's result goes to NAME-darkened.EXT beside it, or in the folder -o\n"
           "names; a FOLDER gives the pictures directly inside it (JPEG, PNG, BMP).\n"
           "\n"
           "  --white N       where the effect begins, 0 to 5000 of the height (2255)\n"
           "  --black N       where it reaches full strength, 0 to 5000 (3700)\n"
           "  --darken N      strength, -20 to +20 (+10)\n"
           "  --colour N      colour change, -15 to +15 (+5)\n"
           "  -o DIR          write the results in DIR (made if missing)\n"
           "  -j N            N pictures at once (one a core)\n"
           "  --format F      png or jpeg (the input's: JPEG stays JPEG, others PNG)\n"
           "  --quality Q     JPEG quality, 1 to 100 (95)\n"
           "  --overwrite     replace results that exist (never an input)\n"
           "  -q, --quiet     print only errors\n"
           "  -h, --help      show this help and exit\n"
           "      --version   show the version and exit\n"
           "  --              end of options: a FILE after it may begin with '-'\n"
           "\n"
           "Exit status: 0 when every result was written, 1 when any failed, 2 for\n"
           "arguments that cannot be followed, 130 when stopped by Ctrl+C.\n";
}

std::string cli_version_text() {
    // Built by joining string literals, so DUSKLINE_VERSION has to expand to a string literal for
    // this to compile.
    return "duskline-cli " DUSKLINE_VERSION "\n";
}

} // namespace duskline::cli
