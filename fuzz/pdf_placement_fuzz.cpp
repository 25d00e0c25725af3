// libFuzzer entry for the PDF page placement: a registration's text placing
// a page picture (built by scripts/fuzz).
#include "../tests/raster/tin/pdf_placement_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  raster_test::RunPdfPlacement(data, size);
  return 0;
}
