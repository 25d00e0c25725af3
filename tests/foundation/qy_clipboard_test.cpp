#include "foundation/qy_clipboard.h"

#include <gtest/gtest.h>

#include "platform/plat_clipboard.h"

namespace {

TEST(QyClipboard, RoundTripsUnicodeText) {
  ASSERT_EQ(QySetClipboardText(u"東京\U00020B9F\r\nline"), 1);
  std::u16string text = u"old";
  ASSERT_EQ(QyGetClipboardText(text), 1);
  EXPECT_EQ(text, u"東京\U00020B9F\r\nline");
  EXPECT_EQ(QySetClipboardText(nullptr), 0);
}

TEST(QyClipboard, ReportsNoTextAndABusyClipboard) {
  ASSERT_TRUE(plat::OpenClipboard());
  plat::EmptyClipboard();
  EXPECT_EQ(QySetClipboardText(u"x"), 0);   // open elsewhere
  plat::CloseClipboard();
  std::u16string text = u"kept";
  EXPECT_EQ(QyGetClipboardText(text), 0);
  EXPECT_EQ(text, u"kept");
}

}  // namespace
