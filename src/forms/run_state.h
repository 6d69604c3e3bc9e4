// The state of the darkening run behind GO, apart from its pixels: its
// phase, the snapshot that cancel and undo go back to, the cancel request,
// the pace at which it shows its progress; and the one rule that the main
// window's handlers go by while a run is under way.
#pragma once

#include <chrono>
#include <cstdint>

#include "picture.h"

enum class RunPhase {
    idle,     // no run
    running,  // rows are written; pending messages go through between rows
    asking,   // every row is done: the result dialog asks "good result?"
    answered, // the answer is carried out: kept, undone, or kept and copied
    loading,  // no run, but a picture is being read and decoded off the
              // user-interface thread, which lets events through meanwhile
};

// The main window's panels that show in each phase: the progress panel with
// its bar and cancel button while rows are written; the guide lines except
// while the result is judged and the answer carried out, so that they cover
// none of it.
struct PanelsShown {
    bool progress;
    bool guide_lines;
};
PanelsShown panels_shown(RunPhase phase);

// Brings a run's progress to the screen at most once a frame, and after the
// last row.
class FramePacing {
  public:
    using Clock = std::chrono::steady_clock;

    FramePacing() = default;
    FramePacing(Clock::duration frame, Clock::time_point start)
        : frame_(frame), next_(start + frame) {}

    // Whether the progress after rows_done of rows is to be shown at now;
    // when it is, the next frame is counted from now.
    bool due(int32_t rows_done, int32_t rows, Clock::time_point now);

  private:
    Clock::duration frame_{};
    Clock::time_point next_{};
};

class RunState {
  public:
    RunPhase phase() const { return phase_; }

    // The busy rule: while a run writes its rows or waits for its answer,
    // or a picture is being loaded, the handlers that read or replace the
    // picture (GO, paste, open, a drop, restore, copy, save) do nothing.
    // Everything else goes on: the sliders and the check box (the run read
    // the sliders when it began), help, the window's size, closing the
    // window (which cancels the run, or drops the picture being loaded) and
    // cancel itself.
    bool busy() const {
        return phase_ == RunPhase::running || phase_ == RunPhase::asking ||
               phase_ == RunPhase::loading;
    }

    // A run begins: it is running, nothing has asked it to cancel, and
    // working as it is now is the snapshot for cancel and undo (sharing its
    // pixels until the run writes the first row). frame is the screen's.
    void begin(const duskline::Picture& working, FramePacing::Clock::duration frame);
    void enter(RunPhase phase) { phase_ = phase; }
    // A picture begins to load: nothing has asked it to be dropped yet.
    void begin_loading();
    // The run (or the load) has ended, however it ended: idle, its snapshot
    // let go.
    void end();

    const duskline::Picture& undo_bitmap() const { return undo_bitmap_; }
    // The result is kept: there is nothing to undo, and the snapshot's
    // buffer can serve the next run.
    void forget_undo() { undo_bitmap_ = duskline::Picture(); }
    FramePacing& pacing() { return pacing_; }

    // Set by the cancel button and by closing the window, tested by the run
    // between rows and by a load once its picture has been read.
    void request_cancel() { cancel_requested_ = true; }
    bool cancel_requested() const { return cancel_requested_; }

  private:
    RunPhase phase_ = RunPhase::idle;
    duskline::Picture undo_bitmap_;
    bool cancel_requested_ = false;
    FramePacing pacing_;
};
