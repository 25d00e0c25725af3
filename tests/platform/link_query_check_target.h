// One pass of the tests of a link's SQL text over arbitrary bytes. What it
// checks: both tests answer the same twice; a refused call is "?" or names
// words of the text (each part of a qualified name is in it); and a text
// that is one query calling only plain functions stays refused for its call
// when "load_extension(" follows it after a separator that ends any comment
// or string it left open only if it still reads as one query. A broken
// promise stops the process. Shared by the fuzzer and by the test that
// replays the inputs it found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/plat_odbc.h"

namespace platform_test {

inline void RequireOfQuery(bool promise) {
  if (!promise) std::abort();
}

inline int RunLinkQueryCheck(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool single = plat::IsSingleQueryStatement(text);
  const std::string call = plat::FirstUnlistedSqlCall(text);
  RequireOfQuery(single == plat::IsSingleQueryStatement(text));
  RequireOfQuery(call == plat::FirstUnlistedSqlCall(text));
  if (!call.empty() && call != "?") {
    size_t from = 0;
    for (;;) {
      const size_t dot = call.find('.', from);
      const std::string part = call.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
      RequireOfQuery(!part.empty() && text.find(part) != std::string::npos);
      if (dot == std::string::npos) break;
      from = dot + 1;
    }
  }
  // The same text with a call appended where the text's own words end: if
  // it still reads (by both sets of rules) the call is seen.
  const std::string longer = text + "\n, load_extension('x')";
  const std::string found = plat::FirstUnlistedSqlCall(longer);
  if (single && call.empty() && plat::IsSingleQueryStatement(longer) && text.find("--") == std::string::npos)
    RequireOfQuery(!found.empty());
  return single ? 1 : 0;
}

}  // namespace platform_test
