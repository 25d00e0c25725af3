// The colour history and the custom colours of "ColorCustom": a colour
// chosen again moves to the front, the list keeps its length, the custom
// colours skip early gaps and stop at a late one, and the caption joins the
// title and the history's name.
#include <gtest/gtest.h>

#include <QFile>

#include "foundation/qy_profile_values.h"
#include "ui/qy_color_history.h"
#include "ui_test_dialog.h"

namespace {

using namespace ui_test;

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kBlack = 0;

class ColorHistoryTest : public ::testing::Test, public DialogFixtureBase {
 protected:
  void SetHistory(int length, std::initializer_list<uint32_t> colours) {
    QyWriteProfileInt(u"ColorCustom", u"AutoHistory", length);
    int k = 1;
    for (uint32_t c : colours) QyWriteProfileColor(u"ColorCustom", (u"History" + Number(k++)).c_str(), c);
  }
  static std::u16string Number(int n) { return QString::number(n).toStdU16String(); }
  static uint32_t History(int k) { return QyGetProfileColor(u"ColorCustom", (u"History" + Number(k)).c_str(), ~0u); }
  QString File() {
    QFile file(QString::fromStdU16String(scratch.Wide("velunor.ini")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xFF\xFE"))
      return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    return QString::fromUtf8(bytes);
  }
};

TEST_F(ColorHistoryTest, AChosenColourGoesToTheFrontAndTheListKeepsItsLength) {
  const struct {
    uint32_t chosen;
    uint32_t first, second, third;
  } cases[] = {{kGreen, kGreen, kRed, kBlue}, {kBlack, kBlack, kRed, kGreen}, {kRed, kRed, kGreen, kBlue}};
  for (const auto& c : cases) {
    SetHistory(3, {kRed, kGreen, kBlue});
    QyAddColorHistory(c.chosen);
    EXPECT_EQ(History(1), c.first) << c.chosen;
    EXPECT_EQ(History(2), c.second);
    EXPECT_EQ(History(3), c.third);
    EXPECT_EQ(History(4), ~0u);
  }
  // Written as colour settings in the file.
  EXPECT_TRUE(File().contains(QStringLiteral("History1=RGB(255,0,0)"))) << File().toStdString();

  // A shorter history: the keys beyond it are not read, those within it
  // without a colour are deleted.
  QyWriteProfileInt(u"ColorCustom", u"AutoHistory", 2);
  QyAddColorHistory(kBlue);
  EXPECT_EQ(History(1), kBlue);
  EXPECT_EQ(History(2), kRed);
  EXPECT_EQ(History(3), kBlue) << "beyond the length nothing is written";
  QyWriteProfileInt(u"ColorCustom", u"AutoHistory", 0);
  QyAddColorHistory(kBlack);
  EXPECT_EQ(History(1), kBlue) << "no history is kept at length 0";
}

TEST_F(ColorHistoryTest, AnEmptyHistoryStartsWithTheDefaultLength) {
  for (int i = 0; i < 25; ++i) QyAddColorHistory(static_cast<uint32_t>(i));
  EXPECT_EQ(History(1), 24u);
  EXPECT_EQ(History(20), 5u);
  EXPECT_EQ(History(21), ~0u);
  QyAddColorHistory(10);
  EXPECT_EQ(History(1), 10u);
  EXPECT_EQ(History(15), 11u);
  EXPECT_EQ(History(16), 9u) << "the list closed up over the old place";
  EXPECT_EQ(History(20), 5u);
}

TEST_F(ColorHistoryTest, CustomColoursAndTheHistoryUnderOneCaption) {
  std::u16string caption;
  std::vector<uint32_t> list;
  EXPECT_EQ(QyLoadCustomColors(caption, list), 0);
  EXPECT_TRUE(caption.empty());

  SetHistory(20, {kBlue});
  caption.clear();
  list.clear();
  EXPECT_EQ(QyLoadCustomColors(caption, list), 1);
  EXPECT_EQ(caption, u"最近使ったカラー");
  EXPECT_EQ(list, std::vector<uint32_t>{kBlue});

  QyWriteProfileColor(u"ColorCustom", u"Color1", kRed);
  QyWriteProfileString(u"ColorCustom", u"Color3", u"65280");  // as the colour selection stores them
  QyWriteProfileColor(u"ColorCustom", u"Color101", kBlack);
  QyWriteProfileColor(u"ColorCustom", u"Color150", 0x123456);
  QyWriteProfileString(u"ColorCustom", u"Title", u"Project");
  caption.clear();
  list.clear();
  EXPECT_EQ(QyLoadCustomColors(caption, list), 1);
  EXPECT_EQ(caption, u"Project と 最近使ったカラー");
  EXPECT_EQ(list, (std::vector<uint32_t>{kRed, kGreen, kBlack, kBlue})) << "Color150 follows a gap after Color101";

  QyWriteProfileInt(u"ColorCustom", u"AutoHistory", 0);
  caption.clear();
  list.clear();
  EXPECT_EQ(QyLoadCustomColors(caption, list), 1);
  EXPECT_EQ(caption, u"Project");
  EXPECT_EQ(list, (std::vector<uint32_t>{kRed, kGreen, kBlack}));
}

}  // namespace
