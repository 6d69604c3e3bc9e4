// duskline-cli: darkens many photographs at once with one setting, exactly
// as the window does (batch_plan.h decides the files, darken_file.h does
// each one). Files go to a pool of jobs; a lone file takes the threads the
// others would have had. Ctrl+C stops between rows: no result is left half
// written, and the exit status is 130.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "batch_plan.h"
#include "cli_options.h"
#include "console.h"
#include "darken_file.h"
#include "failure.h"
#include "progress.h"
#include "utf8_path.h"

namespace {

using namespace duskline;
using namespace duskline::cli;

std::atomic<bool> stop_requested{false};

int misuse(const std::string& problem) {
    std::fprintf(stderr, "duskline-cli: %s\nTry 'duskline-cli --help' for more information.\n",
                 problem.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const ParsedArguments parsed = parse_cli_arguments(utf8_arguments(argc, argv));
    switch (parsed.action) {
    case ParsedArguments::Action::help:
        std::fputs(cli_help_text().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case ParsedArguments::Action::version:
        std::fputs(cli_version_text().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case ParsedArguments::Action::misuse:
        return misuse(parsed.problem);
    case ParsedArguments::Action::run:
        break;
    }
    const CliOptions& options = parsed.options;
    stop_on_interrupt(stop_requested);

    if (options.out_dir) {
        std::error_code error;
        const std::filesystem::path out_dir = utf8_path(*options.out_dir);
        std::filesystem::create_directories(out_dir, error);
        if (error || !std::filesystem::is_directory(out_dir, error)) {
            std::fprintf(stderr, "duskline-cli: the folder could not be made (%s)\n",
                         options.out_dir->c_str());
            return 1;
        }
    }
    const std::vector<PlannedFile> plan = plan_batch(options);
    Progress progress(stderr, plan.size(), errors_on_terminal(), options.quiet);

    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int jobs = int(std::min<size_t>(size_t(options.jobs > 0 ? options.jobs : cores),
                                          std::max<size_t>(plan.size(), 1)));
    // A job the pool has room for beside the others gets a second thread.
    const int threads_a_job = std::max(1, (options.jobs > 0 ? options.jobs : cores) / jobs);

    std::atomic<size_t> next{0};
    std::atomic<bool> any_failed{false};
    const auto work = [&] {
        for (size_t i = next++; i < plan.size() && !stop_requested; i = next++) {
            const PlannedFile& file = plan[i];
            if (!file.refusal.empty()) {
                any_failed = true;
                progress.failed(file.refusal);
                continue;
            }
            const FileJob job{file.input,      file.output,      file.format,
                              options.quality, options.settings, threads_a_job};
            try {
                darken_file(job, stop_requested);
                progress.written(file.output);
            } catch (const Stopped&) {
                return;
            } catch (const Failure& error) {
                any_failed = true;
                progress.failed(error.what());
            } catch (const std::exception& error) {
                any_failed = true;
                progress.failed("error: " + std::string(error.what()) + " (" + file.input + ")");
            }
        }
    };
    std::vector<std::thread> pool;
    for (int j = 1; j < jobs; ++j)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();

    if (stop_requested) {
        progress.finish(
            "duskline-cli: stopped; the results written are whole, none is left half-written");
        return 130;
    }
    progress.finish("");
    return any_failed ? 1 : 0;
}
