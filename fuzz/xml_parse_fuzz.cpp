// libFuzzer entry for the XML readers (built by scripts/fuzz).
#include "../tests/net/xml_readers_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  net_test::RunXmlReaders(data, size);
  return 0;
}
