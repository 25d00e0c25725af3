// The static text (its own text, font, colour and fill) and the image
// static's strip, in-memory image modes and icon.
#include "ui/gui/qy_static_controls.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstdlib>
#include <cstring>

namespace {

TEST(QyStaticText, TextFontColourAndFill) {
  QyStaticText text;
  text.resize(200, 40);
  text.SetText(QStringLiteral("abcdef"));
  char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(text.GetText(buffer, 4), 3);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  EXPECT_EQ(text.GetText(buffer, 0), 0);
  EXPECT_EQ(text.Format(), kDtVCenter | kDtSingleLine);  // 36

  LOGFONTW font = text.GetLogFont();
  font.lfHeight = -12;
  text.SetFontEx(font, 0x0000FF);  // red
  EXPECT_EQ(text.font().pixelSize(), 12);
  EXPECT_EQ(text.GetLogFont().lfHeight, -12);
  EXPECT_EQ(text.TextColour(), 0x0000FFu);
  text.ScaleFont(1.5);
  EXPECT_EQ(text.font().pixelSize(), 18);
  EXPECT_EQ(text.GetLogFont().lfHeight, -18);
  EXPECT_EQ(text.TextColour(), 0x0000FFu) << "the colour stays";
  text.ScaleFont(0);
  EXPECT_EQ(text.font().pixelSize(), 18);
  text.SetTextColor(-1);
  EXPECT_EQ(text.TextColour(), 0x0000FFu);
  text.SetTextColor(0x00FF00);
  EXPECT_EQ(text.TextColour(), 0x00FF00u);

  // Fill paints the whole control; the text is drawn in its colour.
  text.SetFill(1, 0xFF0000);  // blue
  text.SetTextColor(0x0000FF);
  text.SetText(QStringLiteral("WWWW"));
  const QImage image = text.grab().toImage();
  EXPECT_EQ(image.pixelColor(195, 2), QColor(0, 0, 255));
  bool red = false;
  for (int x = 0; x < 80 && !red; ++x)
    for (int y = 0; y < 40 && !red; ++y) red = image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).blue() < 80;
  EXPECT_TRUE(red) << "the text in red on the blue fill";
}

TEST(QyStaticText, APathThatDoesNotFitKeepsItsFileNameOnOneLine) {
  QyStaticText text;
  text.resize(160, 30);
  text.SetFormat(kDtSingleLine | kDtVCenter | kDtPathEllipsis);
  text.SetText(QStringLiteral("/home/surveyor/調査/二〇二六年度/現地調査/街区.orv"));
  const QImage image = text.grab().toImage();
  EXPECT_FALSE(text.wordWrap());
  // The right end of the control holds the drawn file name (dark pixels
  // near the right edge), not a cut-off middle of the path.
  bool dark = false;
  for (int x = 100; x < 160 && !dark; ++x)
    for (int y = 0; y < 30 && !dark; ++y) dark = qGray(image.pixel(x, y)) < 100;
  EXPECT_TRUE(dark);
  if (const char* folder = std::getenv("VELUNOR_UI_SHOTS")) image.save(QString::fromUtf8(folder) + "/static-path.png");
}

QImage Solid(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(QyImageStatic, TheFourModesOfAnInMemoryImage) {
  struct Case { QSize image; int mode; QRect drawn; };
  const Case cases[] = {
      {{400, 200}, 2, {2, 52, 200, 100}},   // fitted with its aspect and 2 pixels of margin
      {{400, 200}, 1, {0, 0, 204, 204}},    // stretched
      {{400, 200}, 0, {-98, 2, 400, 200}},  // at its size, centred
      {{400, 200}, 3, {2, 52, 200, 100}},   // too large: as 2
      {{100, 50}, 3, {52, 77, 100, 50}},    // fits: as 0
      {{100, 50}, 9, {52, 77, 100, 50}},    // any other mode: as 0
      {{100, 400}, 2, {77, 2, 50, 200}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QyImageStatic::ImageRect(c.image, QSize(204, 204), c.mode), c.drawn) << c.mode;
    QyImageStatic control;
    control.resize(204, 204);
    {
      const QImage red = Solid(c.image.width(), c.image.height(), Qt::red);
      control.SetImage(red, c.mode);
    }  // the caller's image is gone: the control keeps its own copy
    const QImage shown = control.grab().toImage();
    const QRect inside = c.drawn.intersected(QRect(0, 0, 203, 203));
    EXPECT_EQ(shown.pixelColor(inside.center()), QColor(Qt::red)) << c.mode;
    if (c.drawn.left() > 0) EXPECT_EQ(shown.pixelColor(c.drawn.left() - 1, inside.center().y()), QColor(240, 240, 240));
  }
}

TEST(QyImageStatic, ImageListIconAndClear) {
  QyImageStatic control;
  control.resize(40, 40);
  QImage strip(48, 16, QImage::Format_RGB32);
  strip.fill(QColor(255, 0, 255));
  QPainter(&strip).fillRect(QRect(16, 0, 16, 16), Qt::blue);
  QPixmap icon(16, 16);
  icon.fill(Qt::green);
  control.SetIcon(QIcon(icon));
  EXPECT_EQ(control.grab().toImage().pixelColor(8, 8), QColor(Qt::green));
  control.SetImageList(QImage(), 16, 1, 0xFF00FF);  // a null bitmap changes nothing
  EXPECT_EQ(control.grab().toImage().pixelColor(8, 8), QColor(Qt::green));
  control.SetImageList(strip, 16, 1, 0xFF00FF);  // the icon goes; image 1 is centred
  QImage shown = control.grab().toImage();
  EXPECT_EQ(shown.pixelColor(20, 20), QColor(Qt::blue));
  EXPECT_EQ(shown.pixelColor(2, 2), QColor(240, 240, 240));
  control.SetImageList(strip, 16, 0, 0xFF00FF);  // image 0 is all mask colour: transparent
  EXPECT_EQ(control.grab().toImage().pixelColor(20, 20), QColor(240, 240, 240));
  control.Clear();
  EXPECT_EQ(control.grab().toImage().pixelColor(20, 20), QColor(240, 240, 240));
}

}  // namespace
