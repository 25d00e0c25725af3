// libFuzzer entry for the street-map service's login reply (built by
// scripts/fuzz).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "webmap/zenrin_login_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZenrinLoginReply reply;
  ReadZenrinLoginReply(std::string_view(reinterpret_cast<const char*>(data), size), &reply);
  return 0;
}
