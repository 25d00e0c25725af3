// One pass of the tests of a link's SQL text over arbitrary bytes. What it
// checks: both tests answer the same twice; a refused plain name is a word
// of the text; and a text that is one query calling only plain functions,
// with ", load_extension('x')" added on a line of its own, is refused for a
// call whenever it still reads as one query. A broken promise stops the
// process. Shared by the fuzzer and by the test that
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
  // A refused call names a word of the text (a quoted name may hold dots
  // and doubled quotes, so only a plain name is looked for whole).
  if (!call.empty() && call != "?" && call.find_first_of(".\"`[]") == std::string::npos)
    RequireOfQuery(text.find(call) != std::string::npos);
  // The same text with a call appended where the text's own words end: if
  // it still reads (by both sets of rules) the call is seen.
  const std::string longer = text + "\n, load_extension('x')";
  const std::string found = plat::FirstUnlistedSqlCall(longer);
  if (single && call.empty() && plat::IsSingleQueryStatement(longer) && text.find("--") == std::string::npos)
    RequireOfQuery(!found.empty());
  return single ? 1 : 0;
}

}  // namespace platform_test
