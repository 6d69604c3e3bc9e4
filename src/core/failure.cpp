/*
 * Adds a full stop to a failure message for the error box.
 */
#include "failure.h"

namespace duskline {

std::string error_box_text(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

} // namespace duskline
