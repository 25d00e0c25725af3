// The drawing library's anti-aliased-font switch set for a scope and given
// back as it was at the scope's end, so that the tests after it find the
// library as they would on their own.
#pragma once

#include "graphics/qy_gdi_lib.h"

namespace test_support {

class AntiAliasFontScope {
 public:
  explicit AntiAliasFontScope(int value) : saved_(QyGdiLib::Instance()->AntiAliasFontEnabled()) {
    QyGdiLib::Instance()->SetAntiAliasFont(value);
  }
  ~AntiAliasFontScope() { QyGdiLib::Instance()->SetAntiAliasFont(saved_); }
  AntiAliasFontScope(const AntiAliasFontScope&) = delete;
  AntiAliasFontScope& operator=(const AntiAliasFontScope&) = delete;

 private:
  int saved_;
};

}  // namespace test_support
