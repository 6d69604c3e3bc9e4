#include "off_ui_thread.h"

#include <system_error>

#include "x87_precision.h"

namespace duskline::platform {

std::thread start_off_ui_thread(const std::function<void()>& work, std::exception_ptr& failure,
                                const std::function<void()>& ended) {
    // Windows starts its threads at 53 bits. work and failure are the
    // caller's, who waits for the thread; ended goes with the thread.
    const auto run = [&work, &failure, ended] {
        {
            const ExtendedPrecisionScope extended_precision;
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        ended();
    };
    try {
        return std::thread(run);
    } catch (const std::system_error&) {
        run();
        return {};
    }
}

} // namespace duskline::platform
