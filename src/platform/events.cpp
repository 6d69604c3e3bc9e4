#include "events.h"

#include <new>
#include <utility>

#include "failure.h"
#include "message_box.h"

namespace duskline::platform {

namespace {

// True from the start of a call_directly() platform call until a handler
// raised by it starts: that handler was called by the program, not by the
// event loop. Each handler clears it for whatever it runs itself.
bool direct_call = false;

// The first failure of a directly called handler, waiting to be thrown again
// by the innermost call_directly().
std::exception_ptr pending;

// Restores a value when the scope ends, also when it ends by an exception.
template <typename T> class Restore {
  public:
    Restore(T& variable, T value) : variable_(variable), saved_(std::exchange(variable, value)) {}
    ~Restore() { variable_ = std::move(saved_); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

  private:
    T& variable_;
    T saved_;
};

} // namespace

void dispatch(const std::function<void()>& handler) noexcept {
    const bool direct = std::exchange(direct_call, false);
    try {
        if (handler)
            handler();
    } catch (...) {
        if (!direct)
            report_failure(std::current_exception());
        else if (!pending)
            pending = std::current_exception();
    }
    direct_call = direct;
}

void call_directly(const std::function<void()>& platform_call) {
    std::exception_ptr failure;
    {
        Restore<bool> direct(direct_call, true);
        Restore<std::exception_ptr> outer_pending(pending, nullptr);
        platform_call();
        failure = std::exchange(pending, nullptr);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void run_event_loop(const std::function<void()>& loop) {
    Restore<bool> not_direct(direct_call, false);
    loop();
}

std::string failure_message(std::exception_ptr failure) {
    if (!failure)
        return "Unknown failure";
    try {
        std::rethrow_exception(failure);
    } catch (const Failure& f) {
        return f.what();
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown failure";
    }
}

void report_failure(std::exception_ptr failure) noexcept {
    try {
        show_error_box(error_box_text(failure_message(failure)));
    } catch (...) {
        // Nothing is left to tell the user with; the program goes on.
    }
}

} // namespace duskline::platform
