// The hyperlink button: its address and tooltip from SetLinkText, its link
// mode when no text is given, and a click that opens the address with the
// desktop's opener (a stand-in on PATH that writes its arguments to a FIFO).
#include "ui/gui/qy_url_link_button.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/fake_opener.h"
#include "platform/gui/plat_controls.h"
#include "platform/gui/plat_window.h"

namespace {

TEST(QyURLLinkButton, TextsSetTheAddressAndTooltipAndNoTextSetsTheLinkMode) {
  QyURLLinkButton button;
  EXPECT_EQ(button.LinkMode(), 273);  // a command until an address is set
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

// A window of the program that notes the messages it receives.
class CommandSink : public QWidget, public plat::Window {
 public:
  CommandSink() : plat::Window(this) {}
  std::vector<std::pair<plat::UINT, plat::WPARAM>> received;

 protected:
  plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM) override {
    received.emplace_back(message, wParam);
    return 0;
  }
};

TEST(QyURLLinkButton, WithoutAnAddressAClickPostsACommandToTheWindowAbove) {
  FakeOpener opener;
  CommandSink sink;
  QWidget* holder = new QWidget(&sink);  // the button sits in a plain widget of the window
  auto* button = new QyURLLinkButton(holder);
  plat::SetControlId(button, 3301);
  button->setText(QStringLiteral("使い方"));
  sink.show();
  button->click();
  EXPECT_TRUE(sink.received.empty()) << "posted, not sent";
  QCoreApplication::processEvents();
  ASSERT_EQ(sink.received.size(), 1u);
  EXPECT_EQ(sink.received[0].first, 273u);
  EXPECT_EQ(sink.received[0].second, 3301u);
  // With an address it opens it; set back to none it posts again.
  button->SetLinkText(u"https://example.org/");
  button->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(sink.received.size(), 1u);
  EXPECT_EQ(opener.ReadArguments(), "xdg-open|https://example.org/|");
  button->SetLinkText(nullptr);
  button->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(sink.received.size(), 2u);
  // A disabled button ignores clicks.
  button->setEnabled(false);
  button->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(sink.received.size(), 2u);
}

// Pixels of the button's picture near each of the three text colours, and
// the longest run of the hover colour along one row (the underline).
struct LinkPixels {
  int blue = 0, red = 0, grey = 0, longestRedRun = 0;
};
LinkPixels CountLinkPixels(const QImage& image) {
  LinkPixels count;
  for (int y = 0; y < image.height(); ++y) {
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const bool red = c.red() > 150 && c.green() < 80 && c.blue() < 80;
      if (c.blue() > 140 && c.red() < 70 && c.green() < 70) ++count.blue;
      if (red) ++count.red;
      if (std::abs(c.red() - c.green()) < 12 && std::abs(c.green() - c.blue()) < 12 && c.red() > 100 && c.red() < 170)
        ++count.grey;
      run = red ? run + 1 : 0;
      count.longestRedRun = std::max(count.longestRedRun, run);
    }
  }
  return count;
}

TEST(QyURLLinkButton, TheTextIsBlueRedAndUnderlinedUnderTheMouseAndGreyWhenDisabled) {
  QWidget parent;
  parent.setStyleSheet(QStringLiteral("background: white"));
  auto* button = new QyURLLinkButton(&parent);
  QFont face = button->font();
  face.setPixelSize(20);
  button->setFont(face);
  button->setText(QStringLiteral("HHHH"));
  button->setGeometry(0, 0, 200, 40);
  parent.resize(200, 40);
  parent.show();
  const int textWidth = button->fontMetrics().horizontalAdvance(button->text());

  const LinkPixels normal = CountLinkPixels(button->grab().toImage());
  EXPECT_GT(normal.blue, 0);
  EXPECT_EQ(normal.red, 0);

  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(button, &enter);
  const LinkPixels hover = CountLinkPixels(button->grab().toImage());
  EXPECT_GT(hover.red, 0);
  EXPECT_EQ(hover.blue, 0);
  EXPECT_GE(hover.longestRedRun, textWidth * 9 / 10) << "no underline under the mouse";

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  EXPECT_LT(CountLinkPixels(button->grab().toImage()).longestRedRun, 1);

  button->setEnabled(false);
  QApplication::sendEvent(button, &enter);
  const LinkPixels disabled = CountLinkPixels(button->grab().toImage());
  EXPECT_GT(disabled.grey, 0);
  EXPECT_EQ(disabled.blue, 0);
  EXPECT_EQ(disabled.red, 0) << "a disabled button is drawn grey, without underline";
}

TEST(QyURLLinkButton, SizeToContentFitsTheTextWithThreePixelsAround) {
  QWidget parent;
  auto* button = new QyURLLinkButton(&parent);
  button->setText(QStringLiteral("国土地理院の使い方"));
  const QSize text = button->fontMetrics().boundingRect(QRect(0, 0, 400, 100), Qt::TextSingleLine, button->text()).size();
  struct Case { bool vertical, horizontal; };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    button->setGeometry(20, 30, 400, 100);
    const QSize size = button->SizeToContent(c.vertical, c.horizontal);
    EXPECT_EQ(size, QSize(text.width() + 6, text.height() + 6));
    EXPECT_EQ(button->size(), size);
    EXPECT_EQ(button->x(), c.horizontal ? 20 + (400 - size.width()) / 2 : 20);
    EXPECT_EQ(button->y(), c.vertical ? 30 + (100 - size.height()) / 2 : 30);
  }
}

}  // namespace
