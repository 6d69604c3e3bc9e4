/*
 * Gives the command its POSIX console: the arguments as given, SIGINT and SIGTERM turned into a
 * stop request, and a terminal check on stderr.
 */
#include <unistd.h>

#include <csignal>

#include "console.h"

namespace duskline::cli {
namespace {

std::atomic<bool>* stop_flag = nullptr;

extern "C" void request_stop(int) {
    *stop_flag = true;
}

} // namespace

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

void stop_on_interrupt(std::atomic<bool>& stop) {
    // Set before either handler is installed, so request_stop never finds the pointer null.
    stop_flag = &stop;
    struct sigaction action {};
    action.sa_handler = request_stop;
    // SA_RESTART lets system calls interrupted by the signal carry on, so reading and writing are
    // not cut short.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool errors_on_terminal() {
    return isatty(STDERR_FILENO) == 1;
}

} // namespace duskline::cli
