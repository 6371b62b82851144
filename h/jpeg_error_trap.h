// libjpeg ends the program on an error (a full disk while writing) unless
// its error handler returns elsewhere: this one jumps back to the caller's
// setjmp, so a failed compression is an answer, not an exit.
//
//     JpegErrorTrap trap;
//     JpegTrapErrors(&cinfo, &trap);
//     if (setjmp(trap.back)) { jpeg_destroy_compress(&cinfo); return false; }
//
// Nothing with a destructor may be created between the setjmp and the
// library calls that can fail.
#pragma once

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>

struct JpegErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] inline void JpegTrapJump(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrorTrap *>(info->err)->back, 1);
}

inline void JpegTrapErrors(jpeg_compress_struct *cinfo, JpegErrorTrap *trap) {
    cinfo->err = jpeg_std_error(&trap->manager);
    trap->manager.error_exit = JpegTrapJump;
}
