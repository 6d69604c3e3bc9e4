// One file of a batch: read as the window's open reads it, darkened by the
// window's run, written as the window's save writes it (atomically, the
// colour profile and the EXIF data kept with the orientation set upright).
//
// A JPEG that stays a JPEG and needs no turning goes a row at a time:
// decoded, darkened and encoded on two threads, so that memory holds the
// file's bytes, the result's bytes and a few rows, whatever the picture's
// height. Every other file is decoded whole, darkened and encoded.
#pragma once

#include <atomic>
#include <string>

#include "picture_save.h"
#include "run_settings.h"

namespace duskline::cli {

struct FileJob {
    std::string input;
    std::string output;
    platform::SavedFormat format = platform::SavedFormat::png;
    int quality = platform::saved_jpeg_quality;
    RunSettings settings;
    // More than one: a streamed JPEG decodes on a thread of its own.
    int threads = 1;
};

// Thrown when stop was set: nothing was written.
struct Stopped {};

// Writes the result, or throws a Failure whose message names the input and
// says why (its output unchanged), or Stopped. stop is looked at between
// rows.
void darken_file(const FileJob& job, const std::atomic<bool>& stop);

} // namespace duskline::cli
