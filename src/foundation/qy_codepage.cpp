#include "foundation/qy_codepage.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "foundation/qy_chars.h"
#include "foundation/qy_encoding_detect.h"
#include "platform/plat_codepage.h"
#include "platform/plat_logfont.h"

namespace {

constexpr unsigned kUtf8 = 65001;
constexpr unsigned kOem = 1;

std::atomic<unsigned> gConsoleCodePage{0};

size_t WideLength(const char16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// Narrow -> wide into buffer[0 .. capacity-1), terminated; 0 on failure.
int ToWide(unsigned codePage, const char* bytes, size_t length, char16_t* buffer, int capacity) {
  if (capacity < 1) return 0;
  int written = 0;
  if (length > 0 && capacity > 1) {
    int n = static_cast<int>(std::min<size_t>(length, INT32_MAX));
    written = plat::MultiByteToWide(codePage, 0, bytes, n, buffer, capacity - 1);
  }
  buffer[written] = 0;
  return written;
}

// Wide -> narrow into buffer[0 .. capacity-1), terminated; 0 on failure.
// Variation selectors go first unless the code page is UTF-8.
int ToNarrow(unsigned codePage, std::u16string_view text, char* buffer, int capacity) {
  if (capacity < 1) return 0;
  std::u16string stripped;
  if (codePage != kUtf8 && QyHasIvs(text, 0)) {
    QyStripIvs(text, stripped);
    text = stripped;
  }
  int written = 0;
  if (!text.empty() && capacity > 1) {
    int n = static_cast<int>(std::min<size_t>(text.size(), INT32_MAX));
    written = plat::WideToMultiByte(codePage, 0, text.data(), n, buffer, capacity - 1);
  }
  buffer[written] = 0;
  return written;
}

// Units needed for the whole text, 0 when refused.
int WideNeeded(unsigned codePage, const char* bytes, size_t length) {
  if (length == 0) return 0;
  return plat::MultiByteToWide(codePage, 0, bytes, static_cast<int>(std::min<size_t>(length, INT32_MAX)),
                               nullptr, 0);
}

std::u16string ToWideString(unsigned codePage, std::string_view text) {
  std::u16string out;
  int needed = WideNeeded(codePage, text.data(), text.size());
  if (needed <= 0) return out;
  out.resize(needed);
  int n = plat::MultiByteToWide(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                needed);
  out.resize(n > 0 ? n : 0);
  return out;
}

}  // namespace

unsigned QyConsoleCodePage() {
  unsigned cp = gConsoleCodePage.load(std::memory_order_relaxed);
  if (cp == 0) {
    cp = plat::GetConsoleCP();
    if (cp != 0) gConsoleCodePage.store(cp, std::memory_order_relaxed);
  }
  return cp;
}

int QyAnsiToWide(const char* text, int length, char16_t* buffer, int capacity) {
  if (!text) {
    if (buffer && capacity > 0) buffer[0] = 0;
    return 0;
  }
  size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  if (!buffer) return WideNeeded(QyConsoleCodePage(), text, n);
  if (capacity <= 0) capacity = static_cast<int>(std::min<size_t>(n + 1, INT32_MAX));
  return ToWide(QyConsoleCodePage(), text, n, buffer, capacity);
}

int QyWideToAnsi(const char16_t* text, int length, char* buffer, int capacity) {
  if (!text) {
    if (buffer && capacity > 0) buffer[0] = 0;
    return 0;
  }
  size_t n = length < 0 ? WideLength(text) : static_cast<size_t>(length);
  std::u16string_view view(text, n);
  if (!buffer) {
    std::u16string stripped;
    if (QyHasIvs(view, 0)) {
      QyStripIvs(view, stripped);
      view = stripped;
    }
    if (view.empty()) return 0;
    return plat::WideToMultiByte(QyConsoleCodePage(), 0, view.data(),
                                 static_cast<int>(std::min<size_t>(view.size(), INT32_MAX)),
                                 nullptr, 0);
  }
  if (capacity <= 0) capacity = static_cast<int>(std::min<size_t>(2 * n + 2, INT32_MAX));
  return ToNarrow(QyConsoleCodePage(), view, buffer, capacity);
}

char16_t* QyAnsiToWideBuf(char16_t* buffer, const char* text, int capacityBytes) {
  int units = capacityBytes / 2;
  if (!buffer || units < 1) return buffer;
  if (!text || !*text) {
    buffer[0] = 0;
    return buffer;
  }
  ToWide(QyConsoleCodePage(), text, std::strlen(text), buffer, units);
  return buffer;
}

char* QyWideToAnsiBuf(const char16_t* text, char* buffer, int capacityBytes) {
  if (!buffer || capacityBytes < 1) return buffer;
  if (!text || !*text) {
    buffer[0] = 0;
    return buffer;
  }
  ToNarrow(QyConsoleCodePage(), std::u16string_view(text, WideLength(text)), buffer,
           capacityBytes);
  return buffer;
}

int QyAnsiToCStringN(const char* text, int length, std::u16string& out) {
  out.clear();
  if (!text) return 0;
  size_t n = length <= 0 ? std::strlen(text) : static_cast<size_t>(length);
  out = ToWideString(QyConsoleCodePage(), std::string_view(text, n));
  return static_cast<int>(out.size());
}

void QyAnsiToCString(std::u16string& out, const char* text) { QyAnsiToCStringN(text, 0, out); }

void QyLogFontAToW(const LOGFONTA* source, LOGFONTW* destination) {
  if (!source || !destination) return;
  destination->lfHeight = source->lfHeight;
  destination->lfWidth = source->lfWidth;
  destination->lfEscapement = source->lfEscapement;
  destination->lfOrientation = source->lfOrientation;
  destination->lfWeight = source->lfWeight;
  destination->lfItalic = source->lfItalic;
  destination->lfUnderline = source->lfUnderline;
  destination->lfStrikeOut = source->lfStrikeOut;
  destination->lfCharSet = source->lfCharSet;
  destination->lfOutPrecision = source->lfOutPrecision;
  destination->lfClipPrecision = source->lfClipPrecision;
  destination->lfQuality = source->lfQuality;
  destination->lfPitchAndFamily = source->lfPitchAndFamily;
  size_t n = strnlen(source->lfFaceName, plat::kLfFaceSize - 1);
  ToWide(QyConsoleCodePage(), source->lfFaceName, n, destination->lfFaceName, plat::kLfFaceSize);
}

void QyCopyLogFont(const LOGFONTW* source, LOGFONTW* destination) {
  if (source && destination && source != destination) {
    std::memcpy(destination, source, sizeof(LOGFONTW));
  }
}

int QyStrCopyAuto(const char16_t* source, char16_t* destination, int length) {
  if (!destination) return 0;
  if (!source || !*source) {
    if (destination[0] == 0) return 0;
    destination[0] = 0;
    return 1;
  }
  size_t n = WideLength(source);
  if (length > 0) n = std::min(n, static_cast<size_t>(length - 1));
  size_t k = 0;
  while (k < n && destination[k] == source[k]) ++k;
  if (k == n && destination[n] == 0) return 0;
  std::memmove(destination, source, n * sizeof(char16_t));
  destination[n] = 0;
  return 1;
}

int QyMultiByteToWide(const char* bytes, int length, char16_t* buffer, int capacity,
                      unsigned codePage) {
  if (!buffer || capacity < 1) return 0;
  if (!bytes) {
    buffer[0] = 0;
    return 0;
  }
  size_t n = length <= 0 ? std::strlen(bytes) : static_cast<size_t>(length);
  return ToWide(codePage, bytes, n, buffer, capacity);
}

int QyWideToMultiByte(const char16_t* text, int length, char* buffer, int capacity,
                      unsigned codePage) {
  if (!buffer || capacity < 1) return 0;
  if (!text) {
    buffer[0] = 0;
    return 0;
  }
  size_t n = length <= 0 ? WideLength(text) : static_cast<size_t>(length);
  return ToNarrow(codePage, std::u16string_view(text, n), buffer, capacity);
}

int QyOemToWide(const char* bytes, int length, char16_t* buffer, int capacity) {
  return QyMultiByteToWide(bytes, length, buffer, capacity, kOem);
}

int QyWideToOem(const char16_t* text, int length, char* buffer, int capacity) {
  return QyWideToMultiByte(text, length, buffer, capacity, kOem);
}

std::u16string QyMultiByteToWideStr(const char* text, int codePage) {
  if (!text) return {};
  return QyMultiByteToWideStr(std::string_view(text), codePage);
}

std::u16string QyMultiByteToWideStr(std::string_view text, int codePage) {
  if (text.empty()) return {};
  unsigned cp = static_cast<unsigned>(codePage);
  if (codePage == -1) {
    int length = static_cast<int>(std::min<size_t>(text.size(), INT32_MAX));
    cp = QySniffUtf8(text.data(), length) == 2 ? kUtf8 : kOem;
  }
  return ToWideString(cp, text);
}

std::string QyWideToMultiByteStr(const char16_t* text, unsigned codePage) {
  if (!text) return {};
  return QyWideToMultiByteStr(std::u16string_view(text, WideLength(text)), codePage);
}

std::string QyWideToMultiByteStr(std::u16string_view text, unsigned codePage) {
  std::string out;
  std::u16string stripped;
  if (codePage != kUtf8 && QyHasIvs(text, 0)) {
    QyStripIvs(text, stripped);
    text = stripped;
  }
  if (text.empty()) return out;
  int n = static_cast<int>(std::min<size_t>(text.size(), INT32_MAX));
  int needed = plat::WideToMultiByte(codePage, 0, text.data(), n, nullptr, 0);
  if (needed <= 0) return out;
  out.resize(needed);
  int written = plat::WideToMultiByte(codePage, 0, text.data(), n, out.data(), needed);
  out.resize(written > 0 ? written : 0);
  return out;
}

int64_t QyMultiByteToWideStrict(const char* bytes, int64_t length, char16_t* buffer,
                                int64_t capacity, unsigned codePage) {
  constexpr int64_t kPiece = 0x10000000;
  constexpr int64_t kMaxUnits = 0x3FFEFFFF;
  bool countOnly = !buffer || capacity <= 0;
  if (!bytes) {
    if (!countOnly) buffer[0] = 0;
    return 0;
  }
  int64_t n = length <= 0 ? static_cast<int64_t>(std::strlen(bytes)) : length;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  int64_t pos = 0, total = 0;
  while (pos < n) {
    int64_t end = n;
    if (n - pos > kPiece) {
      // End the piece on a sequence boundary, stepping by the lead bytes.
      int64_t limit = pos + kPiece, p = pos;
      while (p < limit) {
        unsigned char b = s[p];
        int64_t step = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        if (p + step > limit) break;
        p += step;
      }
      end = std::min(p, n);
    }
    int pieceLength = static_cast<int>(end - pos);
    int produced;
    if (countOnly) {
      produced = plat::MultiByteToWide(codePage, 0, bytes + pos, pieceLength, nullptr, 0);
    } else {
      int64_t room = std::min(capacity - total - 1, kMaxUnits);
      if (room <= 0) break;
      produced = plat::MultiByteToWide(codePage, 0, bytes + pos, pieceLength, buffer + total,
                                       static_cast<int>(room));
    }
    if (produced <= 0) break;
    total += produced;
    pos = end;
  }
  if (!countOnly) buffer[total] = 0;
  return total;
}
