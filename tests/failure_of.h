// The message of the program failure that f throws, or "" when it throws none.
#pragma once

#include <functional>
#include <string>

#include "failure.h"

inline std::string failure_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const duskline::Failure& e) {
        return e.what();
    }
    return "";
}
