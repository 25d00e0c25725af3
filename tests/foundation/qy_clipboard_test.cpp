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

TEST(QySetDataSourceText, CachesUnicodeAndAnsiBlocks) {
  plat::OleDataSource source;
  ASSERT_EQ(QySetDataSourceText(&source, u"aア"), 1);
  const plat::ClipboardBlock* unicode = source.CachedData(plat::kCfUnicodeText);
  ASSERT_NE(unicode, nullptr);
  EXPECT_EQ(*unicode, (plat::ClipboardBlock{'a', 0, 0xA2, 0x30, 0, 0}));
  const plat::ClipboardBlock* ansi = source.CachedData(plat::kCfText);
  ASSERT_NE(ansi, nullptr);
  EXPECT_EQ(*ansi, (plat::ClipboardBlock{'a', 0x83, 0x41, 0}));
  EXPECT_EQ(QySetDataSourceText(nullptr, u"x"), 0);
  EXPECT_EQ(QySetDataSourceText(&source, nullptr), 0);
}

}  // namespace
