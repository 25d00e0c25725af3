// Random bytes and units through every converter and detector: no crash, no
// write past the given room, always terminated. Each input sits in a heap
// block of exactly its size so that a read past it shows under a sanitizer.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/qy_chars.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_encoding_detect.h"
#include "foundation/qy_utf8.h"

namespace {

constexpr char16_t kGuard = 0xA5A5;

std::vector<std::string> RandomByteTexts() {
  std::mt19937 rng(1234);
  // Bytes drawn from the interesting classes: ASCII, lead and trail bytes of
  // Shift_JIS, UTF-8 leads and continuations, EUC-JP shifts, zero.
  const unsigned char pool[] = {0x00, 0x0A, 0x41, 0x5C, 0x7F, 0x80, 0x81, 0x82, 0x8E, 0x8F,
                                0x9F, 0xA0, 0xA1, 0xB1, 0xBF, 0xC2, 0xC3, 0xDF, 0xE0, 0xE3,
                                0xED, 0xEF, 0xF0, 0xF4, 0xF8, 0xFC, 0xFD, 0xFE, 0xFF};
  std::vector<std::string> texts;
  for (int i = 0; i < 600; ++i) {
    std::string s(rng() % 24, '\0');
    for (auto& c : s) c = static_cast<char>(pool[rng() % sizeof pool]);
    texts.push_back(s);
  }
  return texts;
}

TEST(QyBadInput, NarrowToWideStaysInside) {
  for (const std::string& text : RandomByteTexts()) {
    // Exactly the bytes (a length of 0 means "to the zero": one zero byte then).
    std::unique_ptr<char[]> exact(new char[text.empty() ? 1 : text.size()]);
    std::copy(text.begin(), text.end(), exact.get());
    if (text.empty()) exact[0] = 0;
    const int n = static_cast<int>(text.size());
    for (unsigned cp : {932u, 20932u, 65001u, 1252u}) {
      for (int cap : {1, 2, 3, 8, 64}) {
        std::vector<char16_t> out(cap + 4, kGuard);
        int got = QyMultiByteToWide(exact.get(), n, out.data(), cap, cp);
        ASSERT_GE(got, 0);
        ASSERT_LT(got, cap);
        ASSERT_EQ(out[got], 0);
        ASSERT_EQ(out[cap], kGuard);
      }
    }
    std::vector<char16_t> out(2 * text.size() + 8, kGuard);
    int units = QyUtf8DecodeBmp(exact.get(), n, out.data());
    ASSERT_LE(units, n);
    ASSERT_EQ(out[units], 0);
    QyUtf8Decode(exact.get(), n, out.data());
    ASSERT_EQ(out[n + 1], kGuard);
    int m = QyEucJpToWide(exact.get(), n, out.data());
    ASSERT_LE(m, n);
    ASSERT_EQ(out[n + 1], kGuard);
    std::vector<char> sjis(text.size() + 4, '#');
    ASSERT_LE(QyEucJpToSjis(exact.get(), n, sjis.data()), n);
    ASSERT_EQ(sjis[text.size()], '#');
    QyIsUtf8Text(exact.get(), n);
    QySniffUtf8(exact.get(), n);
    QyLooksUtf8(exact.get(), n);
    QyCountDbcsChars(exact.get(), n);
    QyMultiByteToWideStr(std::string_view(exact.get(), text.size()), -1);
    std::fill(out.begin(), out.end(), kGuard);
    int64_t strict = QyMultiByteToWideStrict(exact.get(), n, out.data(), 4, 65001);
    ASSERT_LT(strict, 4);
    ASSERT_EQ(out[strict], 0);
    ASSERT_EQ(out[4], kGuard);
  }
}

TEST(QyBadInput, WideToNarrowStaysInside) {
  std::mt19937 rng(99);
  const char16_t pool[] = {0x0000, 0x0041, 0x00E9, 0x3042, 0x6F22, 0xFF71, 0xD800, 0xDB40,
                           0xDD00, 0xDC00, 0xDFFF, 0xFFFD, 0xFFFF, 0x20AC, 0x2460};
  for (int i = 0; i < 600; ++i) {
    std::u16string text(rng() % 16, u'\0');
    for (auto& c : text) c = pool[rng() % (sizeof pool / sizeof pool[0])];
    const int n = static_cast<int>(text.size());
    for (unsigned cp : {932u, 20932u, 65001u, 1252u}) {
      for (int cap : {1, 2, 3, 8, 64}) {
        std::vector<char> out(cap + 4, '#');
        int got = QyWideToMultiByte(text.c_str(), n, out.data(), cap, cp);
        ASSERT_GE(got, 0);
        ASSERT_LT(got, cap);
        ASSERT_EQ(out[got], 0);
        ASSERT_EQ(out[cap], '#');
      }
      QyWideToMultiByteStr(text, cp);
    }
    std::vector<char> bytes(3 * text.size() + 4, '#');
    int b = QyUtf8Encode(text.data(), n, bytes.data());
    ASSERT_EQ(bytes[b], 0);
    ASSERT_EQ(bytes[3 * text.size() + 1], '#');
    QyCountChars(text);
    QyMidChars(text, static_cast<int>(rng() % 8) - 2, 1 + static_cast<int>(rng() % 4));
    QyUnescapeUnicode(text);
    std::u16string stripped;
    QyStripIvs(text, stripped);
  }
}

}  // namespace
