// libFuzzer entry for the PDF registration and information reader (built by
// scripts/fuzz).
#include "../tests/raster/pdf_info_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  raster_test::RunPdfInfo(data, size);
  return 0;
}
