// LogFontValue: a LOGFONTW kept by value (the same 92 bytes, the same
// alignment) by a class or record whose header need not see the font
// record's fields. The holder's includers recompile only when this holder
// changes, not when plat_logfont.h does; code that reads or writes the
// fields includes plat_logfont.h and reaches the record through -> or *.
//
// The holder is trivial like the record it holds: `LogFontValue f{};` is all
// zero bytes, `LogFontValue f;` leaves them unset, and copies copy the bytes.
#pragma once
#include <cstring>

namespace plat {

struct LOGFONTW;

// sizeof(LOGFONTW); plat_logfont.h checks that both agree.
constexpr int kLogFontWBytes = 92;

class LogFontValue {
 public:
  LogFontValue() = default;
  LogFontValue(const LOGFONTW& font) { std::memcpy(bytes_, &font, sizeof bytes_); }  // NOLINT: a font converts
  LogFontValue& operator=(const LOGFONTW& font) {
    std::memcpy(bytes_, &font, sizeof bytes_);
    return *this;
  }

  LOGFONTW* get() { return reinterpret_cast<LOGFONTW*>(bytes_); }
  const LOGFONTW* get() const { return reinterpret_cast<const LOGFONTW*>(bytes_); }
  LOGFONTW* operator->() { return get(); }
  const LOGFONTW* operator->() const { return get(); }
  LOGFONTW& operator*() { return *get(); }
  const LOGFONTW& operator*() const { return *get(); }
  // Passes for the record wherever a LOGFONTW& or a const LOGFONTW& is taken.
  operator LOGFONTW&() { return *get(); }              // NOLINT
  operator const LOGFONTW&() const { return *get(); }  // NOLINT

 private:
  alignas(4) unsigned char bytes_[kLogFontWBytes];
};

}  // namespace plat

using plat::LogFontValue;
