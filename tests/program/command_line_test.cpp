// The arguments: which file is opened, and what is answered without a window.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command_line.h"

namespace {

using Action = CommandLine::Action;

// An answer option such as -h or --help empties the file even after a file name. Given --version
// and --help together, the action is version. An unknown option gives misuse and is reported as it
// stands, whether it comes before the file or after it.
TEST(CommandLineTest, ArgumentsGiveTheActionAndTheFirstFile) {
    const struct {
        std::vector<std::string> arguments;
        Action action;
        std::string file; // empty: none
        std::string unknown_option;
    } cases[] = {
        {{}, Action::start, "", ""},
        {{"photo.jpg"}, Action::start, "photo.jpg", ""},
        // "Open with" of several files: the first.
        {{"a.png", "b.png"}, Action::start, "a.png", ""},
        // After "--" nothing is an option, not even "--" again.
        {{"--", "-odd name.png"}, Action::start, "-odd name.png", ""},
        {{"--", "--", "x"}, Action::start, "--", ""},
        {{"-"}, Action::start, "-", ""},
        {{"--help"}, Action::help, "", ""},
        {{"a.png", "-h"}, Action::help, "", ""},
        {{"--version", "--help"}, Action::version, "", ""},
        {{"--", "--help"}, Action::start, "--help", ""},
        {{"-x", "a.png"}, Action::misuse, "", "-x"},
        {{"a.png", "--open=b.png"}, Action::misuse, "", "--open=b.png"},
    };
    for (const auto& c : cases) {
        // Bracketing each argument makes empty and space-holding arguments visible in the trace,
        // for example [--][-odd name.png].
        std::string joined;
        for (const std::string& a : c.arguments)
            joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        const CommandLine parsed = parse_command_line(c.arguments);
        EXPECT_EQ(parsed.action, c.action);
        // value_or("") turns no file into the empty string, so an expected "" means no file was
        // chosen.
        EXPECT_EQ(parsed.file.value_or(""), c.file);
        EXPECT_EQ(parsed.unknown_option, c.unknown_option);
    }
}

TEST(CommandLineTest, AnswersNameTheProgramAndItsVersion) {
    // The version macro is a string literal, so it joins the neighbouring literals into one
    // expected text.
    EXPECT_EQ(version_text(), "duskline " DUSKLINE_TEST_VERSION "\n");
    EXPECT_NE(help_text().find("Usage: duskline [OPTION]... [FILE]..."), std::string::npos);
    EXPECT_NE(help_text().find("the first"), std::string::npos);
    // rfind with position 0 matches only at the start, so this checks that the message begins with
    // this line; more text may follow it.
    EXPECT_EQ(usage_message("-x").rfind("duskline: unknown option '-x'\n", 0), 0u);
}

} // namespace
