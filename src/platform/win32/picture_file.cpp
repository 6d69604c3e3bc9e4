/*
 * Gives the Win32 program its command-line arguments from the wide command line, and reads a named
 * picture file the same way as one dropped on a window.
 */
#include "picture_file.h"

#include <windows.h>

#include <shellapi.h>

#include "dropped_files.h"
#include "native.h"

namespace duskline::platform {

// The narrow argv holds names outside the code page as question marks.
std::vector<std::string> program_arguments(int, char**) {
    int count = 0;
    LPWSTR* wide_arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide_arguments == nullptr)
        return arguments;
    // Entry 0 is the program itself, so the arguments begin at 1; an empty list comes back when
    // the command line cannot be split.
    for (int i = 1; i < count; ++i)
        arguments.push_back(win32::narrow(wide_arguments[i]));
    LocalFree(wide_arguments);
    return arguments;
}

Picture read_picture_file(const std::string& path) {
    return win32::read_dropped_picture({win32::wide(path)}, FileOrigin::named);
}

} // namespace duskline::platform
