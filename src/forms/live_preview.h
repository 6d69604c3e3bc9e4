// The live preview's worker: computes frames (preview_frame.h) on a thread of
// its own and hands each finished one to the user-interface thread.
//
// The user-interface thread never waits for a frame: asking for one stores
// the setting and returns. There is no queue: a newer setting replaces the
// one waiting, and the frame under way is given up at its next row, so the
// last setting asked for is always the one computed last. A frame is handed
// over only if nothing was asked since it was begun... or if it is the one
// asked last; a frame of a setting that stop() has dropped is never shown.
//
// Two frame buffers at most: the one the display shows and the one the
// worker writes. The display gives its old one back with each new frame.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "picture.h"
#include "preview_frame.h"

class LivePreview {
  public:
    // show runs on the user-interface thread with each finished frame, and
    // gives back the frame it showed before (empty if none).
    using Show = std::function<duskline::PreviewFrame(duskline::PreviewFrame frame)>;

    explicit LivePreview(Show show);
    // Stops the worker; no frame is shown after this.
    ~LivePreview();
    LivePreview(const LivePreview&) = delete;
    LivePreview& operator=(const LivePreview&) = delete;

    // A frame of picture (not empty; its pixels are shared, never written)
    // with this setting, replacing whatever was asked before.
    void request(const duskline::Picture& picture, const duskline::PreviewSetting& setting);
    // Nothing more to show: the setting waiting and the frame under way are
    // dropped, and so is a finished one not handed over yet. The buffers are
    // kept for the next request unless release_buffers.
    void stop(bool release_buffers = false);
    // A frame the display let go of, for the worker to write the next into
    // (or, unless keep, to let go of too).
    void give_back(duskline::PreviewFrame frame, bool keep = true);

    // Whether no frame is asked for or under way and none waits to be handed
    // over (tests).
    bool idle() const;

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};
