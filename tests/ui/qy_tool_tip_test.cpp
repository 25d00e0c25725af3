// The HTML tooltip: shown only at a point on a screen, shown again from its
// stored text, hidden with its temporary files deleted, a new file list
// deleting the old files first, links handed to the owner.
#include "ui/gui/qy_tool_tip.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

fs::path Scratch(const char* name) {
  const fs::path path = fs::temp_directory_path() / (std::string("qy_tool_tip_") + std::to_string(::getpid()) + name);
  std::ofstream(path) << "x";
  return path;
}

TEST(QyToolTip, ShowsOnlyOnAScreenAndAgainFromItsText) {
  QyToolTip tip;
  const QPoint on = QGuiApplication::primaryScreen()->geometry().center();
  EXPECT_FALSE(tip.ShowAt(on, u""));
  EXPECT_FALSE(tip.IsShowing());
  ASSERT_TRUE(tip.ShowAt(on, u"<table border=1><tr><td>杭</td><td>12.5</td></tr></table>"));
  EXPECT_TRUE(tip.IsShowing());
  // A point on no screen shows nothing and keeps the stored text.
  EXPECT_FALSE(tip.ShowAt(QPoint(-100000, -100000), u"<b>other</b>"));
  EXPECT_EQ(tip.Text(), u"<table border=1><tr><td>杭</td><td>12.5</td></tr></table>");
  EXPECT_EQ(tip.Point(), on);
  // Raw line breaks are white space; the closing form of a break breaks.
  ASSERT_TRUE(tip.ShowAt(on, u"a\nb</br>c"));
  auto* label = tip.Popup()->findChild<QLabel*>("QyToolTipText");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("a b<br>c"));
  EXPECT_TRUE(tip.ShowAgain());
  tip.HideTip();
  EXPECT_FALSE(tip.IsShowing());
  EXPECT_TRUE(tip.Text().empty());
  EXPECT_FALSE(tip.ShowAgain());
}

TEST(QyToolTip, TemporaryFilesGoWithTheTip) {
  const fs::path a = Scratch("a.bmp"), b = Scratch("b.bmp");
  {
    QyToolTip tip;
    tip.SetTempFiles({U16(a.string())});
    EXPECT_TRUE(fs::exists(a));
    // A new list deletes the old files first, even one it names again.
    tip.SetTempFiles({U16(a.string()), U16(b.string())});
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    tip.ShowAt(QGuiApplication::primaryScreen()->geometry().center(), u"<img src=x>");
    tip.HideTip();
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(tip.TempFiles().empty());
    // The tooltip's end deletes what it still holds.
    std::ofstream(b) << "x";
    tip.SetTempFiles({U16(b.string())});
  }
  EXPECT_FALSE(fs::exists(b));
}

TEST(QyToolTip, LinksGoToTheOwner) {
  QyToolTip tip;
  std::u16string clicked;
  tip.SetLinkHandler([&](const std::u16string& link) {
    clicked = link;
    return true;
  });
  ASSERT_TRUE(tip.ShowAt(QGuiApplication::primaryScreen()->geometry().center(), u"<a href=http://h/P?q=A>x</a>"));
  auto* label = tip.Popup()->findChild<QLabel*>("QyToolTipText");
  ASSERT_NE(label, nullptr);
  emit label->linkActivated(QStringLiteral("http://h/P?q=A"));
  EXPECT_EQ(clicked, u"http://h/P?q=A");
}

}  // namespace
