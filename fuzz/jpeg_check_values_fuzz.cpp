// libFuzzer entry for the check-value stamp of photos (built by scripts/fuzz).
#include "../tests/media/jpeg_check_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  media_test::RunJpegCheck(data, size);
  return 0;
}
