/*
 * Sets up JumpingErrorManager on libjpeg's standard manager, with the fatal exit replaced by a
 * jump to resume and warnings silenced.
 */
#include "jpeg_errors.h"

#include <jerror.h>

namespace duskline::platform {
namespace {

void jump_out_of_libjpeg(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JumpingErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->resume, 1);
}

void ignore_message(j_common_ptr, int) {}

} // namespace

jpeg_error_mgr* JumpingErrorManager::install() {
    jpeg_std_error(&base);
    base.error_exit = jump_out_of_libjpeg;
    base.emit_message = ignore_message;
    message[0] = '\0';
    return &base;
}

// ERREXIT stores the code in msg_code before error_exit runs, so it survives the jump.
bool JumpingErrorManager::out_of_memory() const {
    return base.msg_code == JERR_OUT_OF_MEMORY;
}

} // namespace duskline::platform
