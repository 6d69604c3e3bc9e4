/*
 * Reports each finished file on the given stream, holding the mutex in every public call so that
 * worker threads may report at once. On a terminal, one status line is redrawn in place with a
 * carriage return and the erase-line escape; elsewhere each written file gets its own line. Errors
 * always print, even when quiet.
 */
#include "progress.h"

#include <cmath>

namespace duskline::cli {

Progress::Progress(std::FILE* stream, size_t total, bool terminal, bool quiet)
    : stream_(stream), total_(total), terminal_(terminal), quiet_(quiet) {}

void Progress::written(const std::string& output) {
    const std::lock_guard lock(mutex_);
    ++done_;
    // A quiet run still counts the file, so the rate and the count stay right for any later status
    // line.
    if (quiet_)
        return;
    if (terminal_)
        status_line();
    else
        std::fprintf(stream_, "%zu/%zu %s\n", done_, total_, output.c_str());
    std::fflush(stream_);
}

void Progress::failed(const std::string& message) {
    const std::lock_guard lock(mutex_);
    ++done_;
    // Erases the status line first so the error does not run into it; the status line is drawn
    // again below the error.
    if (terminal_ && line_shown_)
        std::fputs("\r\033[K", stream_);
    std::fprintf(stream_, "%s\n", message.c_str());
    if (terminal_ && !quiet_)
        status_line();
    std::fflush(stream_);
}

void Progress::finish(const std::string& closing) {
    const std::lock_guard lock(mutex_);
    if (terminal_ && line_shown_)
        std::fputs("\n", stream_);
    if (!closing.empty())
        std::fprintf(stream_, "%s\n", closing.c_str());
    std::fflush(stream_);
}

void Progress::status_line() {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // For example, 10 done in 4 s gives 2.5 photos a second; with 30 in all, 20 are left, so
    // ceil(20 / 2.5) shows 8 s left.
    const double rate = seconds > 0 ? double(done_) / seconds : 0;
    std::fprintf(stream_, "\r\033[K%zu of %zu done, %.1f photos a second", done_, total_, rate);
    if (rate > 0 && done_ < total_)
        std::fprintf(stream_, ", %.0f s left", std::ceil(double(total_ - done_) / rate));
    line_shown_ = true;
}

} // namespace duskline::cli
