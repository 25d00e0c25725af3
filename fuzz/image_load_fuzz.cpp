// libFuzzer entry for the image-file readers (built by scripts/fuzz).
#include "../tests/raster/image_load_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  raster_test::RunImageLoad(data, size);
  return 0;
}
