#include "platform/plat_wformat.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(PlatWFormat, TextsAndCharacters) {
  EXPECT_EQ(plat::Format(u"[%s]", u"地図"), u"[地図]");
  EXPECT_EQ(plat::Format(u"[%ls|%hs|%S]", u"a", "b", "\xE6\x97\xA5"), u"[a|b|日]");
  EXPECT_EQ(plat::Format(u"[%5s][%-5s][%.2s]", u"ab", u"ab", u"abcd"), u"[   ab][ab   ][ab]");
  EXPECT_EQ(plat::Format(u"%c%C%c", u'漢', 'x', u'!'), u"漢x!");
  EXPECT_EQ(plat::Format(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
  EXPECT_EQ(plat::Format(u"100%%"), u"100%");
}

TEST(PlatWFormat, Numbers) {
  EXPECT_EQ(plat::Format(u"%05d|%d|%u|%x|%X", 42, -7, 4000000000u, 255, 255), u"00042|-7|4000000000|ff|FF");
  EXPECT_EQ(plat::Format(u"%I64d|%lld|%I64u", INT64_C(-9000000000), INT64_C(9000000000),
                         UINT64_C(18446744073709551615)),
            u"-9000000000|9000000000|18446744073709551615");
  EXPECT_EQ(plat::Format(u"%ld|%hd|%*d|%-4d|", 5, 70000, 4, 3, 9), u"5|4464|   3|9   |");
  EXPECT_EQ(plat::Format(u"%.3f|%g|%e", 1.5, 0.25, 1000.0), u"1.500|0.25|1.000000e+03");
  EXPECT_EQ(plat::Format(u"%10d %6d   %s\r\n", 12, 3, u"x"), u"        12      3   x\r\n");
}

TEST(PlatWFormat, NullAndUnknown) {
  EXPECT_EQ(plat::Format(nullptr), u"");
  EXPECT_EQ(plat::Format(u"a%qb"), u"a%qb");
  EXPECT_EQ(plat::Format(u"end%"), u"end%");
}

}  // namespace
