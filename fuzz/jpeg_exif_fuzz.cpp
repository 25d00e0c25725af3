// libFuzzer entry for the JPEG and EXIF readers (built by scripts/fuzz).
#include "../tests/media/jpeg_exif_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  media_test::RunJpegExif(data, size);
  return 0;
}
