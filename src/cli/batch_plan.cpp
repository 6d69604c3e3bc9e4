/*
 * Turns the command's FILE and FOLDER arguments into a list of planned files before any picture is
 * read. A folder gives the picture files directly inside it, sorted and without earlier -darkened
 * results. Each entry gets its result path from result_path and its format from that path's
 * extension. A second pass over the whole plan then refuses results that would replace an input,
 * share a name with an earlier result, or already exist without --overwrite. An entry refused in
 * the first pass keeps that reason, and the plan follows the arguments' order.
 */
#include "batch_plan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#include "copied_pictures.h"
#include "utf8_path.h"

namespace duskline::cli {
namespace fs = std::filesystem;
namespace {

// The extensions of the picture files a folder gives.
bool is_picture_name(const fs::path& path) {
    std::string extension = utf8_text(path.extension());
    // Lowercased through unsigned char so that tolower never sees a negative value; "IMG.JPG" then
    // matches ".jpg".
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".jpg" || extension == ".jpeg" || extension == ".jpe" ||
           extension == ".png" || extension == ".bmp";
}

// A result of an earlier batch in the same folder: not darkened again.
bool is_earlier_result(const fs::path& path) {
    const std::string stem = utf8_text(path.stem());
    // For "photo-darkened.jpg" the stem "photo-darkened" ends with the suffix, so the file is
    // skipped; a shorter stem fails on size before compare is reached.
    static const std::string suffix = "-darkened";
    return stem.size() >= suffix.size() &&
           stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The picture files directly inside a folder, by name; a listing that fails
// gives its message.
std::vector<std::string> folder_pictures(const std::string& folder, std::string& problem) {
    std::vector<std::string> files;
    std::error_code error;
    // The loop stops at the first listing error; the files gathered before it are still sorted and
    // returned along with the problem.
    for (fs::directory_iterator it(utf8_path(folder), error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& path = it->path();
        // An entry whose type cannot be read counts as not a regular file and is skipped, without
        // making the listing fail.
        std::error_code kind_error;
        if (it->is_regular_file(kind_error) && is_picture_name(path) && !is_earlier_result(path))
            files.push_back(utf8_text(path));
    }
    if (error)
        problem = "error: the folder could not be read (" + folder + ")";
    // Sorted as UTF-8 strings, so by byte values rather than by any locale.
    std::ranges::sort(files);
    return files;
}

bool same_file(const std::string& a, const std::string& b) {
    std::error_code error;
    // A path that does not exist reports an error and so gives false; two different spellings of
    // one file give true.
    return fs::equivalent(utf8_path(a), utf8_path(b), error) && !error;
}

} // namespace

std::string result_path(const std::string& input, const std::string& out_dir,
                        const std::optional<platform::SavedFormat>& format) {
    std::string named = platform::darkened_file_name(input);
    if (format) {
        const bool jpeg_name = platform::saved_format_for(named) == platform::SavedFormat::jpeg;
        const bool wants_jpeg = *format == platform::SavedFormat::jpeg;
        // The extension changes only when the result's JPEG-ness differs from --format:
        // "a-darkened.png" with jpeg becomes "a-darkened.jpg", while "a-darkened.jpeg" with jpeg
        // stays as it is.
        if (jpeg_name != wants_jpeg)
            named = named.substr(0, named.rfind('.')) + (wants_jpeg ? ".jpg" : ".png");
    }
    if (out_dir.empty())
        return named;
    // Only the result's file name is kept under out_dir: "pics/a-darkened.jpg" with -o out gives
    // "out/a-darkened.jpg".
    return utf8_text(utf8_path(out_dir) / utf8_path(named).filename());
}

std::vector<PlannedFile> plan_batch(const CliOptions& options) {
    std::vector<PlannedFile> plan;
    const std::string out_dir = options.out_dir.value_or("");
    const auto add = [&](const std::string& input, std::string refusal) {
        PlannedFile file;
        file.input = input;
        file.output = result_path(input, out_dir, options.format);
        // A name whose extension saved_format_for does not give a format for is saved as PNG.
        file.format = platform::saved_format_for(file.output).value_or(platform::SavedFormat::png);
        file.refusal = std::move(refusal);
        plan.push_back(std::move(file));
    };
    for (const std::string& argument : options.inputs) {
        std::error_code error;
        // The error_code overloads turn a missing or unreadable argument into false, so it falls
        // through to the regular-file check and is refused there.
        if (fs::is_directory(utf8_path(argument), error)) {
            std::string problem;
            for (const std::string& file : folder_pictures(argument, problem))
                add(file, "");
            if (!problem.empty()) {
                // A folder that could not be listed gets an entry of its own with no output,
                // placed after whatever files it did give.
                PlannedFile failed;
                failed.input = argument;
                failed.refusal = problem;
                plan.push_back(std::move(failed));
            }
        } else if (!fs::is_regular_file(utf8_path(argument), error)) {
            add(argument, platform::copied_file_message(platform::CopiedFileProblem::unopenable,
                                                        argument, platform::FileOrigin::named));
        } else {
            add(argument, "");
        }
    }

    // Refusals that need the whole plan: an input never replaced, two
    // results never under one name, an existing result only with --overwrite.
    std::set<std::string> outputs;
    for (PlannedFile& file : plan) {
        if (!file.refusal.empty())
            continue;
        // Every entry is checked, refused ones and this one included, so a result named like its
        // own input is refused too.
        const bool replaces_input = std::ranges::any_of(plan, [&](const PlannedFile& other) {
            return other.input == file.output || same_file(other.input, file.output);
        });
        std::error_code error;
        if (replaces_input)
            file.refusal = "error: the result would replace an input, which is never done (" +
                           file.output + ")";
        else if (!outputs.insert(utf8_text(fs::weakly_canonical(utf8_path(file.output), error)))
                      .second)
            file.refusal = "error: another input's result has the same name (" + file.output + ")";
        else if (!options.overwrite &&
                 fs::exists(fs::symlink_status(utf8_path(file.output), error)))
            file.refusal =
                "error: the result exists; --overwrite replaces it (" + file.output + ")";
    }
    return plan;
}

} // namespace duskline::cli
