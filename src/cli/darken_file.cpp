/*
 * Darkens one planned file and writes its result. darken_file reads the bytes and refuses anything
 * that is not a picture, then picks a path. A JPEG kept as JPEG with orientation 1 is streamed a
 * row at a time between JpegRowReader and JpegRowWriter; everything else is decoded whole and
 * darkened by darken_from_white_line. Both paths compute the same RunRows from the settings and
 * the height, check the stop flag between rows, and end in write_result. A failure during
 * decoding, darkening or writing is rethrown as a Failure that names the input, except
 * ResultNotWritten, which keeps its own message.
 */
#include "darken_file.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "atomic_file.h"
#include "checked_int.h"
#include "copied_pictures.h"
#include "darkening_run.h"
#include "embedded_colour_profile.h"
#include "failure.h"
#include "jpeg_rows.h"
#include "layout.h"
#include "orientation.h"
#include "picture_bytes.h"
#include "picture_file_reading.h"
#include "picture_limits.h"
#include "readouts.h"
#include "row_kernel.h"
#include "strengths.h"
#include "utf8_path.h"
#include "x87_precision.h"

namespace duskline::cli {
namespace {

using platform::copied_file_message;
using platform::CopiedFileProblem;
using platform::FileOrigin;

// The run's rows and strengths for a picture of this height, as GO computes
// them from the sliders.
struct RunRows {
    int32_t start_row;
    int32_t ramp_length;
    long double darken_amount;
    long double colour_factor;
};

RunRows run_rows(const RunSettings& settings, int32_t height) {
    // Both guide positions become rows of this height; the ramp runs from start to finish, so its
    // length is their difference.
    const int32_t start = position_to_row(settings.white, height, guide_slider_max);
    const int32_t finish = position_to_row(settings.black, height, guide_slider_max);
    return {start, sub32(finish, start), darken_amount_from(settings.darken, darken_slider_max),
            colour_factor_from(settings.colour, colour_slider_max)};
}

// The file's bytes, read as the window's open reads a file: refused from its
// size beyond any picture's before a byte is read.
std::vector<uint8_t> file_bytes(const std::string& path) {
    platform::PictureFileBytes read =
        platform::read_picture_file_bytes(utf8_path(path), path, FileOrigin::named);
    // A non-empty problem means the bytes cannot be used; it is thrown with the message
    // read_picture_file_bytes gave.
    if (!read.problem.empty())
        throw Failure(read.problem);
    return std::move(read.bytes);
}

// A picture's own failures (too large, no memory, undecodable) named by its file.
[[noreturn]] void throw_for_file(const std::string& path, const std::string& why) {
    throw Failure(why + " (" + path + ")");
}

// A result that could not be written: its message names it.
struct ResultNotWritten : Failure {
    using Failure::Failure;
};

void write_result(const FileJob& job, const std::vector<uint8_t>& bytes,
                  const std::atomic<bool>& stop) {
    // Checked once more after encoding, so a stop that arrives during the encode writes nothing.
    if (stop)
        throw Stopped{};
    try {
        platform::write_file_atomically(job.output, bytes);
    } catch (const platform::FileNotWritten& error) {
        // Thrown as ResultNotWritten so that darken_file's handlers let it pass with this message,
        // instead of calling the picture unreadable.
        throw ResultNotWritten("error: the result could not be written: " +
                               std::string(error.what()) + " (" + job.output + ")");
    }
}

// Rows handed from the decoding thread to the encoding one, a band at a
// time; at most a few bands wait, so memory stays a few bands.
class BandQueue {
  public:
    explicit BandQueue(size_t band_pixels) : band_pixels_(band_pixels) {}

    // Bands handed back through give_back are reused, so a run allocates only the few bands in
    // flight; each has room for band_rows full rows, even when the last band holds fewer.
    std::vector<uint32_t> empty_band() {
        std::unique_lock lock(mutex_);
        if (!spare_.empty()) {
            std::vector<uint32_t> band = std::move(spare_.back());
            spare_.pop_back();
            return band;
        }
        return std::vector<uint32_t>(band_pixels_);
    }
    // Waits while the queue is full; false when the reader gave up.
    bool put(std::vector<uint32_t> band) {
        std::unique_lock lock(mutex_);
        // Blocks while four bands wait. abandon wakes it so the decoder can return once the
        // encoder has stopped or failed.
        changed_.wait(lock, [&] { return full_.size() < max_waiting || abandoned_; });
        if (abandoned_)
            return false;
        full_.push_back(std::move(band));
        changed_.notify_all();
        return true;
    }
    // The next band; empty when the decoder failed (its error is set).
    std::vector<uint32_t> take() {
        std::unique_lock lock(mutex_);
        // Bands put before a failure are still taken first; an empty band comes back only when
        // none is left and error_ is set.
        changed_.wait(lock, [&] { return !full_.empty() || error_; });
        if (full_.empty())
            return {};
        std::vector<uint32_t> band = std::move(full_.front());
        full_.pop_front();
        changed_.notify_all();
        return band;
    }
    void give_back(std::vector<uint32_t> band) {
        std::unique_lock lock(mutex_);
        // No notify is needed, since empty_band never waits for a spare.
        spare_.push_back(std::move(band));
    }
    void fail(std::exception_ptr error) {
        std::unique_lock lock(mutex_);
        error_ = error;
        changed_.notify_all();
    }
    void abandon() {
        std::unique_lock lock(mutex_);
        abandoned_ = true;
        changed_.notify_all();
    }
    std::exception_ptr error() {
        std::unique_lock lock(mutex_);
        return error_;
    }

  private:
    // With band_rows at 16, at most 64 rows wait in the queue: for a width of 4000 that is 256000
    // pixels of four bytes each.
    static constexpr size_t max_waiting = 4;
    const size_t band_pixels_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<uint32_t>> full_;
    std::vector<std::vector<uint32_t>> spare_;
    std::exception_ptr error_;
    bool abandoned_ = false;
};

constexpr int32_t band_rows = 16;

// A JPEG to a JPEG, a row at a time: decoded (on a thread of its own when
// the job has two), darkened and encoded.
void stream_jpeg(const FileJob& job, const std::vector<uint8_t>& bytes,
                 platform::JpegRowReader& reader, const std::atomic<bool>& stop) {
    const int32_t width = reader.width();
    const int32_t height = reader.height();
    const RunRows run = run_rows(job.settings, height);
    const ColourProfile profile = embedded_colour_profile(bytes.data(), bytes.size());
    const ExifData exif = platform::embedded_exif(bytes.data(), bytes.size());
    const std::vector<uint8_t> upright =
        exif != nullptr ? platform::exif_upright(*exif) : std::vector<uint8_t>();
    platform::JpegRowWriter writer(width, height, job.quality, profile, upright);
    reader.start();

    const ExtendedPrecisionScope extended_precision;
    const auto darken = [&](uint32_t* pixels, int32_t row) {
        // Rows above start_row pass through unchanged; with start_row 100, row 130 gets ramp
        // position 30.
        if (row >= run.start_row)
            darken_row(pixels, width, sub32(row, run.start_row), run.ramp_length, run.darken_amount,
                       run.colour_factor);
    };
    if (job.threads < 2) {
        // With one thread, each row is read, darkened and written in turn, and stop is checked
        // before every row.
        auto row = std::vector<uint32_t>(size_t(width));
        for (int32_t y = 0; y < height; ++y) {
            if (stop)
                throw Stopped{};
            reader.read_row(row.data());
            darken(row.data(), y);
            writer.write_row(row.data());
        }
    } else {
        BandQueue queue(size_t(width) * band_rows);
        std::thread decoder([&] {
            try {
                // The last band can hold fewer rows: a height of 40 gives bands of 16, 16 and 8
                // rows, and the encoder loop uses the same bounds.
                for (int32_t top = 0; top < height; top += band_rows) {
                    std::vector<uint32_t> band = queue.empty_band();
                    for (int32_t y = top; y < std::min(height, top + band_rows); ++y)
                        reader.read_row(band.data() + size_t(y - top) * size_t(width));
                    // put returns false only after abandon; the decoder then returns without
                    // reading further rows.
                    if (!queue.put(std::move(band)))
                        return;
                }
            } catch (...) {
                // The reader's exception is handed to the encoding thread, which rethrows it so
                // darken_file's handlers see it.
                queue.fail(std::current_exception());
            }
        });
        // Whatever ends the loop (finishing, Stopped, or a rethrown error), abandon wakes a
        // decoder blocked in put before the join; a joinable std::thread destroyed without a join
        // would call std::terminate.
        struct JoinOnExit {
            BandQueue& queue;
            std::thread& thread;
            ~JoinOnExit() {
                queue.abandon();
                thread.join();
            }
        } join_on_exit{queue, decoder};
        for (int32_t top = 0; top < height; top += band_rows) {
            if (stop)
                throw Stopped{};
            std::vector<uint32_t> band = queue.take();
            // An empty band comes only after the decoder's failure, so its stored exception is
            // rethrown here.
            if (band.empty())
                std::rethrow_exception(queue.error());
            for (int32_t y = top; y < std::min(height, top + band_rows); ++y) {
                uint32_t* row = band.data() + size_t(y - top) * size_t(width);
                darken(row, y);
                writer.write_row(row);
            }
            queue.give_back(std::move(band));
        }
    }
    // finish is called only after every row has been written, and its bytes go through the same
    // final stop check as the whole-picture path.
    write_result(job, writer.finish(), stop);
}

// Any picture, whole: decoded, darkened by the window's run, encoded as the
// window's save encodes it.
void whole_picture(const FileJob& job, const std::vector<uint8_t>& bytes,
                   const std::atomic<bool>& stop) {
    Picture picture = platform::decode_picture_bytes(bytes.data(), bytes.size());
    const RunRows run = run_rows(job.settings, picture.height());
    // The ramp ends at start_row plus its length, which is the black line's row; the callback
    // returns !stop, so the run stops between rows once stop is set.
    const RunEnd end = darken_from_white_line(
        picture, run.start_row, add32(run.start_row, run.ramp_length), run.darken_amount,
        run.colour_factor, [&](int32_t) { return !stop; });
    if (end == RunEnd::stopped)
        throw Stopped{};
    write_result(job, platform::encoded_for_saving(picture, job.format, job.quality), stop);
}

} // namespace

void darken_file(const FileJob& job, const std::atomic<bool>& stop) {
    const std::vector<uint8_t> bytes = file_bytes(job.input);
    // The kind comes from the bytes, not from the name, so a misnamed file is still judged by what
    // it holds.
    const platform::PictureKind kind = platform::picture_kind(bytes.data(), bytes.size());
    if (kind == platform::PictureKind::other)
        throw Failure(
            copied_file_message(CopiedFileProblem::not_a_picture, job.input, FileOrigin::named));
    try {
        // Only JPEG in, JPEG out and orientation 1 are streamed; any other orientation, or a
        // reader that does not read rows, goes through whole_picture instead.
        if (kind == platform::PictureKind::jpeg && job.format == platform::SavedFormat::jpeg &&
            platform::jpeg_orientation(bytes.data(), bytes.size()) == 1) {
            platform::JpegRowReader reader(bytes.data(), bytes.size());
            // Size is checked from the header before any row is decoded; PictureTooLarge is caught
            // below.
            platform::check_picture_size(reader.width(), reader.height());
            if (reader.reads_rows()) {
                stream_jpeg(job, bytes, reader, stop);
                return;
            }
        }
        whole_picture(job, bytes, stop);
    } catch (const platform::PictureOutOfMemory& error) {
        throw_for_file(job.input, out_of_memory_message("darken", error.width, error.height));
    } catch (const std::bad_alloc&) {
        platform::throw_copied_file_out_of_memory(job.input, FileOrigin::named);
    } catch (const platform::PictureTooLarge& error) {
        platform::throw_copied_picture_too_large(error.width, error.height, job.input,
                                                 FileOrigin::named);
    } catch (const ResultNotWritten&) {
        throw;
    } catch (const Failure&) {
        throw Failure(copied_file_message(CopiedFileProblem::unreadable_picture, job.input,
                                          FileOrigin::named));
    }
}

} // namespace duskline::cli
