#include "off_ui_thread.h"

#include <windows.h>

#include "events.h"

namespace duskline::platform {

void run_off_ui_thread(const std::function<void()>& work) {
    // COM is the decoders' own business (com_scope.h).
    const HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ended == nullptr) {
        work(); // slower to answer, but done
        return;
    }
    std::exception_ptr failure;
    std::thread worker = start_off_ui_thread(work, failure, [ended] { SetEvent(ended); });
    // What was pending goes through first, then whatever comes, until the
    // work has ended. Once the program is to end (WM_QUIT, which a message
    // pass leaves queued for the event loop), only the work is waited for.
    do {
        process_messages();
        MSG quit;
        if (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
            WaitForSingleObject(ended, INFINITE);
            break;
        }
    } while (MsgWaitForMultipleObjectsEx(1, &ended, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) !=
             WAIT_OBJECT_0);
    if (worker.joinable())
        worker.join();
    CloseHandle(ended);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace duskline::platform
