/*
 * Collapses each run of spaces in a title into one and drops leading and trailing spaces: "  a   b
 * " becomes "a b".
 */
#include "control.h"

namespace duskline::platform {

std::string spoken_title(const std::string& title) {
    std::string spoken;
    bool space = false;
    for (const char c : title) {
        if (c == ' ') {
            space = !spoken.empty();
            continue;
        }
        if (space)
            spoken += ' ';
        space = false;
        spoken += c;
    }
    return spoken;
}

} // namespace duskline::platform
