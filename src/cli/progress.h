// What a batch tells the user on stderr as it goes. On a terminal, one status
// line rewritten in place: files done of the total, photos a second, time
// left. Elsewhere (a log, a pipe), one line a file. Errors always get a line
// of their own; --quiet leaves only them.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace duskline::cli {

class Progress {
  public:
    Progress(std::FILE* stream, size_t total, bool terminal, bool quiet);

    // A result written (the output's name) or a file that failed (the
    // message); either counts as done.
    void written(const std::string& output);
    void failed(const std::string& message);
    // The last word: a terminal's status line is ended.
    void finish(const std::string& closing);

  private:
    void status_line();

    std::mutex mutex_;
    std::FILE* stream_;
    const size_t total_;
    const bool terminal_;
    const bool quiet_;
    size_t done_ = 0;
    bool line_shown_ = false;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace duskline::cli
