// The files a batch darkens and the name each result gets, decided before
// any picture is read: FOLDER arguments give the picture files directly
// inside them, each result is NAME-darkened.EXT in the input's folder or in
// the output folder, and the results that may not be written are refused
// with their reason (one that exists, without --overwrite; one that would
// replace an input, or another result).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"
#include "picture_save.h"

namespace duskline::cli {

struct PlannedFile {
    std::string input;
    std::string output;
    platform::SavedFormat format = platform::SavedFormat::png;
    std::string refusal; // why it is not done, when it is not
};

// The plan for the arguments; a FOLDER that cannot be listed, or a file
// that does not exist, is planned with its refusal so that it is reported
// among the others.
std::vector<PlannedFile> plan_batch(const CliOptions& options);

// The name a result gets in out_dir (the input's own folder when empty).
std::string result_path(const std::string& input, const std::string& out_dir,
                        const std::optional<platform::SavedFormat>& format);

} // namespace duskline::cli
