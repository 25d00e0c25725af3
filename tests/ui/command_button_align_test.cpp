// Where a command button's picture stands to its text: the four alignments
// read from the painted button (a red picture, black text on white).
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include "ui/gui/command_button.h"

namespace {

struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  void Add(int x, int y) {
    left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
  }
  bool Empty() const { return right < 0; }
};

// A 140 x 80 button, white with a grey border, of the text "WWWW" in black
// and a red 16 x 16 picture.
void Dress(QPushButton& button) {
  button.setStyleSheet("QPushButton { background-color: white; color: black; border: 1px solid #a0a0a0; }");
  button.setText("WWWW");
  QPixmap red(16, 16);
  red.fill(Qt::red);
  button.setIcon(QIcon(red));
  button.resize(140, 80);
}

// The red picture's pixels and the dark text's pixels of the painted button.
void Measure(QPushButton& button, Box* picture, Box* text) {
  const QImage image = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) picture->Add(x, y);
      else if (qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90) text->Add(x, y);
    }
}

TEST(CommandButtonAlign, ThePictureStandsWhereTheAlignmentSays) {
  enum Where { kLeft, kAbove, kRight, kUnder };
  const struct {
    int align;
    Where where;
  } cases[] = {{0, kLeft}, {1, kAbove}, {2, kRight}, {3, kUnder}, {7, kLeft}, {-1, kLeft}};
  for (const auto& c : cases) {
    QPushButton button;
    Dress(button);
    button.setIconSize(QSize(16, 16));
    SetCommandButtonAlign(&button, c.align);
    Box picture, text;
    Measure(button, &picture, &text);
    ASSERT_FALSE(picture.Empty()) << c.align;
    ASSERT_FALSE(text.Empty()) << c.align;
    switch (c.where) {
      case kLeft: EXPECT_LT(picture.right, text.left) << c.align; break;
      case kRight: EXPECT_GT(picture.left, text.right) << c.align; break;
      case kAbove:
        EXPECT_LT(picture.bottom, text.top) << c.align;
        // Both centred across the button.
        EXPECT_NEAR((picture.left + picture.right) / 2, (text.left + text.right) / 2, 3) << c.align;
        break;
      case kUnder:
        // The text is drawn over the picture: both share the middle.
        EXPECT_LE(text.left, picture.left) << c.align;
        EXPECT_GE(text.right, picture.right) << c.align;
        EXPECT_LT(text.top, picture.bottom) << c.align;
        EXPECT_GT(text.bottom, picture.top) << c.align;
        break;
    }
  }
}

// A later alignment replaces an earlier one.
TEST(CommandButtonAlign, ASecondAlignmentReplacesTheFirst) {
  QPushButton button;
  Dress(button);
  SetCommandButtonAlign(&button, 1);
  SetCommandButtonAlign(&button, 2);
  Box picture, text;
  Measure(button, &picture, &text);
  EXPECT_GT(picture.left, text.right);
  EXPECT_TRUE(button.children().isEmpty());
}

}  // namespace
