/*
 * Fills a libjpeg error manager with handlers that jump out on errors and print nothing.
 */
#include "raster/jpeg_quiet_errors.h"

#include <jerror.h>

namespace {

// The cast holds only while `manager` is the first member of JpegFail.
void JpegErrorExit(j_common_ptr codec) { longjmp(reinterpret_cast<JpegFail*>(codec->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}
void JpegEndedEarly(j_common_ptr codec, int level) {
  if (level < 0 && codec->err->msg_code == JWRN_JPEG_EOF) JpegErrorExit(codec);
}

}  // namespace

jpeg_error_mgr* QuietJpegErrors(JpegFail* fail) {
  jpeg_error_mgr* manager = jpeg_std_error(&fail->manager);
  manager->error_exit = JpegErrorExit;
  manager->output_message = JpegQuiet;
  manager->emit_message = JpegEndedEarly;
  return manager;
}
