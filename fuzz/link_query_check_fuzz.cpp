// libFuzzer entry for the tests of a database link's SQL text (built by
// scripts/fuzz).
#include "../tests/platform/link_query_check_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform_test::RunLinkQueryCheck(data, size);
  return 0;
}
