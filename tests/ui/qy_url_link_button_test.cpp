// The hyperlink button: its address and tooltip from SetLinkText, its link
// mode when no text is given, and a click that opens the address with the
// desktop's opener (a stand-in on PATH that writes its arguments to a FIFO).
#include "ui/gui/qy_url_link_button.h"

#include <gtest/gtest.h>

#include "../support/fake_opener.h"

namespace {

TEST(QyURLLinkButton, TextsSetTheAddressAndTooltipAndNoTextSetsTheLinkMode) {
  QyURLLinkButton button;
  EXPECT_EQ(button.LinkMode(), 0);
  button.SetLinkText(nullptr);
  EXPECT_EQ(button.LinkMode(), 273);
  button.SetLinkText(nullptr);
  EXPECT_EQ(button.LinkMode(), 273) << "a second call without text leaves it";
  EXPECT_TRUE(button.toolTip().isEmpty());

  button.SetLinkText(u"https://maps.gsi.go.jp/help/use.html");
  EXPECT_EQ(button.LinkMode(), 0);
  EXPECT_EQ(button.Address(), u"https://maps.gsi.go.jp/help/use.html");
  EXPECT_EQ(button.toolTip(), QStringLiteral("https://maps.gsi.go.jp/help/use.html"));
  button.SetLinkText(nullptr);
  EXPECT_EQ(button.Address(), u"https://maps.gsi.go.jp/help/use.html") << "the address stays";
  EXPECT_EQ(button.LinkMode(), 273);
  EXPECT_TRUE(button.toolTip().isEmpty()) << "the tooltip goes";
}

TEST(QyURLLinkButton, AClickOpensTheAddressAsOneArgument) {
  FakeOpener opener;
  QyURLLinkButton button;
  button.SetLinkText(u"https://example.org/a b?c=1&d='2'");
  button.resize(120, 24);
  button.show();
  button.click();
  EXPECT_EQ(opener.ReadArguments(), "xdg-open|https://example.org/a b?c=1&d='2'|");
}

}  // namespace
