// libjpeg's error handling as the program's decoders use it: an error jumps
// back into the function that set the handler up (whose frame therefore
// holds plain data only), messages are dropped, and the data ending before
// the picture is whole counts as an error, so that a cut file is damaged
// rather than a picture with a grey rest.
#pragma once
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

struct JpegFail {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

jpeg_error_mgr* QuietJpegErrors(JpegFail* fail);
