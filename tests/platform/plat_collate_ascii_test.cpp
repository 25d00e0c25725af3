// The keys of our own for ASCII texts order them as ICU's collator does:
// over every ASCII character (controls, punctuation, digits, both cases),
// in pairs that differ early, late, only in letter case or only by
// completely ignorable characters, for each locale whose collation has such
// keys; and the locales whose rules take ASCII characters (contractions,
// upper case first) have none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/plat_collate.h"
#include "../support/scoped_collation_locale.h"

namespace {

std::vector<uint8_t> KeyOf(const std::u16string& text) {
  std::vector<uint8_t> key(plat::CollationAsciiKey(text.c_str(), nullptr, 0));
  EXPECT_FALSE(key.empty());
  plat::CollationAsciiKey(text.c_str(), key.data(), key.size());
  return key;
}

int KeyOrder(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const int c = std::strcmp(reinterpret_cast<const char*>(a.data()), reinterpret_cast<const char*>(b.data()));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// A text over all of ASCII but NUL, letters and digits most often.
std::u16string RandomText(std::mt19937& random) {
  std::uniform_int_distribution<int> length(0, 16), kind(0, 9), any(1, 127), letter(0, 25), digit(0, 9);
  std::u16string text;
  for (int n = length(random); n > 0; --n) {
    const int k = kind(random);
    if (k < 3) text += static_cast<char16_t>(u'a' + letter(random));
    else if (k < 5) text += static_cast<char16_t>(u'A' + letter(random));
    else if (k < 7) text += static_cast<char16_t>(u'0' + digit(random));
    else text += static_cast<char16_t>(any(random));
  }
  return text;
}

// A neighbour of a text: letters of the other case, a control or space put
// in, one character changed, or the text cut or lengthened.
std::u16string Neighbour(std::u16string text, std::mt19937& random) {
  std::uniform_int_distribution<int> change(0, 4), any(1, 127);
  const auto at = [&](size_t size) { return std::uniform_int_distribution<size_t>(0, size)(random); };
  switch (change(random)) {
    case 0:
      for (char16_t& c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
          if (random() & 1) c = static_cast<char16_t>(c ^ 0x20);
      break;
    case 1: {
      const char16_t inserted[] = {1, 7, 0x1F, 0x7F, u' ', u'\t', u'-'};
      text.insert(at(text.size()), 1, inserted[random() % 7]);
      break;
    }
    case 2:
      if (!text.empty()) text[at(text.size() - 1)] = static_cast<char16_t>(any(random));
      break;
    case 3: text.resize(at(text.size())); break;
    default: text += static_cast<char16_t>(any(random)); break;
  }
  return text;
}

TEST(PlatCollateAscii, KeysOrderAsTheCollatorInEveryLocaleThatHasThem) {
  struct Case {
    const char* locale;
    bool keys;  // whether the collation has keys of our own
  };
  const Case cases[] = {
      {"C", true},           {"en_US.UTF-8", true}, {"ja_JP.UTF-8", true}, {"de_DE.UTF-8", true},
      {"fr_FR.UTF-8", true}, {"sv_SE.UTF-8", true}, {"da_DK.UTF-8", false}, {"cs_CZ.UTF-8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ScopedCollationLocale locale(c.locale);
    ASSERT_EQ(plat::CollationHasAsciiKeys(), c.keys);
    if (!c.keys) {
      EXPECT_EQ(plat::CollationAsciiKey(u"abc", nullptr, 0), 0u);
      continue;
    }
    std::mt19937 random(2027);
    int wrong = 0, equalTexts = 0;
    for (int i = 0; i < 60000; ++i) {
      const std::u16string a = RandomText(random);
      const std::u16string b = (i & 1) ? Neighbour(a, random) : RandomText(random);
      const int expected = plat::CollateCompare(a.c_str(), b.c_str());
      if (expected == 0) ++equalTexts;
      if (KeyOrder(KeyOf(a), KeyOf(b)) != expected && ++wrong <= 5)
        ADD_FAILURE() << "texts of " << a.size() << " and " << b.size() << " units order apart from the collator";
    }
    EXPECT_EQ(wrong, 0);
    // Pairs the collator holds equal (texts apart only by ignorable
    // characters) were among them.
    EXPECT_GT(equalTexts, 0);
  }
}

TEST(PlatCollateAscii, APrefixIsTheKeysFirstBytesAndOtherTextsHaveNone) {
  ScopedCollationLocale locale("ja_JP.UTF-8");
  ASSERT_TRUE(plat::CollationHasAsciiKeys());
  const std::u16string text = u"Survey point 12-b";
  const std::vector<uint8_t> whole = KeyOf(text);
  EXPECT_EQ(whole.back(), 0);
  for (size_t k = 0; k + 1 < whole.size(); ++k) EXPECT_NE(whole[k], 0) << k;
  uint8_t prefix[24];
  std::memset(prefix, 0xEE, sizeof prefix);
  EXPECT_EQ(plat::CollationAsciiKey(text.c_str(), prefix, 8), whole.size());
  EXPECT_EQ(std::memcmp(prefix, whole.data(), 8), 0);
  EXPECT_EQ(prefix[8], 0xEE);  // nothing past the size given
  uint8_t roomy[64];
  ASSERT_LT(whole.size(), sizeof roomy);
  plat::CollationAsciiKey(text.c_str(), roomy, sizeof roomy);
  for (size_t k = whole.size(); k < sizeof roomy; ++k) EXPECT_EQ(roomy[k], 0);
  EXPECT_EQ(plat::CollationAsciiKey(u"測点1", roomy, sizeof roomy), 0u);
  EXPECT_EQ(plat::CollationAsciiKey(u"caf\u00e9", roomy, sizeof roomy), 0u);
}

}  // namespace
