// The error manager of every call into libjpeg, decoding and encoding alike.
// libjpeg reports a fatal error by calling error_exit, which must not return.
// Ours jumps back to the guarded call that entered libjpeg; the error becomes
// an exception only there, so no exception ever crosses libjpeg's C frames.
#pragma once

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

namespace duskline::platform {

struct JumpingErrorManager {
    jpeg_error_mgr base; // first member: libjpeg sees only this part
    std::jmp_buf resume; // set by the guarded call, before it enters libjpeg
    char message[JMSG_LENGTH_MAX] = {};

    // For cinfo.err: libjpeg's own manager, but a fatal error jumps to
    // resume with its text in message, and warnings are not shown (libjpeg
    // goes on after them).
    jpeg_error_mgr* install();
    // Whether the error that jumped was libjpeg running out of memory.
    bool out_of_memory() const;
};

} // namespace duskline::platform
