// libFuzzer entry for the picture disk-cache reader (built by scripts/fuzz).
#include "../tests/raster/picture_cache_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  raster_test::RunPictureCacheRead(data, size);
  return 0;
}
