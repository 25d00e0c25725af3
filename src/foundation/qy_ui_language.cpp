#include "foundation/qy_ui_language.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

int DetectJapanese() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::strncmp(value, "ja", 2) == 0 ? 1 : 0;
  }
  return 0;
}

}  // namespace

int QyIsJapaneseUi() {
  static const int japanese = DetectJapanese();
  return japanese;
}
