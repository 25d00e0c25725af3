// libFuzzer entry for the Shapefile reader (built by scripts/fuzz): one
// input is a whole set, main file, index, attribute file and projection.
#include "../tests/exchange/shp_import_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  exchange_test::RunShpImport(data, size);
  return 0;
}
