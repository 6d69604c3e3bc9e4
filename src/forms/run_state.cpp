/*
 * Maps each run phase to the panels it shows, paces progress frames, and moves RunState between
 * phases, clearing the cancel request as a run or load starts and letting go of the snapshot when
 * it ends.
 */
#include "run_state.h"

PanelsShown panels_shown(RunPhase phase) {
    switch (phase) {
    case RunPhase::running:
        return {.progress = true, .guide_lines = true};
    case RunPhase::asking:
    case RunPhase::answered:
        return {.progress = false, .guide_lines = false};
    case RunPhase::idle:
    case RunPhase::loading:
        break;
    }
    return {.progress = false, .guide_lines = true};
}

bool FramePacing::due(int32_t rows_done, int32_t rows, Clock::time_point now) {
    // Example: frame 16 ms, 5 of 100 rows at 10 ms after start gives false; 100 of 100 is shown at
    // once.
    if (rows_done <= 0 || (now < next_ && rows_done != rows))
        return false;
    next_ = now + frame_;
    return true;
}

void RunState::begin(const duskline::Picture& working, FramePacing::Clock::duration frame) {
    phase_ = RunPhase::running;
    undo_bitmap_ = working;
    cancel_requested_ = false;
    pacing_ = FramePacing(frame, FramePacing::Clock::now());
}

void RunState::begin_loading() {
    phase_ = RunPhase::loading;
    cancel_requested_ = false;
}

void RunState::end() {
    phase_ = RunPhase::idle;
    undo_bitmap_ = duskline::Picture();
}
