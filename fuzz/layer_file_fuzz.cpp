// libFuzzer entry for the layer block-file reader (built by scripts/fuzz).
#include "../tests/layers/layer_file_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  layers_test::RunLayerFileReader(data, size);
  return 0;
}
