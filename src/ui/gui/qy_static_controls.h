// The library's static controls: a text with a drawing format and a
// scalable font (QyStaticText), and an image static (QyImageStatic).
#pragma once
#include <QLabel>

// Drawing-format bits of a static text.
constexpr int kDtLeft = 0x0000;
constexpr int kDtCenter = 0x0001;
constexpr int kDtRight = 0x0002;
constexpr int kDtVCenter = 0x0004;
constexpr int kDtBottom = 0x0008;
constexpr int kDtWordBreak = 0x0010;
constexpr int kDtSingleLine = 0x0020;

class QyStaticText : public QLabel {
 public:
  explicit QyStaticText(QWidget* parent = nullptr);
  void SetText(const QString& text);
  // Multiplies the font's size by the factor; factors of 0 or below are ignored.
  void ScaleFont(double factor);
  // -1 is ignored.
  void SetFormat(int format);
  int Format() const { return format_; }

 private:
  int format_ = kDtLeft | kDtWordBreak;
};

class QyImageStatic : public QLabel {
 public:
  explicit QyImageStatic(QWidget* parent = nullptr);
  // The image `imageIndex` of the strip cut into `imageWidth` pixels (0 = the
  // whole width); maskColour -1 = no transparent colour (else 0x00BBGGRR).
  void SetBitmap(const QImage& bitmap, int imageWidth, int imageIndex, int maskColour);
  void SetIcon(const QIcon& icon);
};
