// The library's static controls: a text with its own font, colour, fill and
// drawing format (QyStaticText), and an image static (QyImageStatic) that
// shows one image of an image strip, an in-memory image in one of four
// fitting modes, or an icon.
#pragma once
#include <QIcon>
#include <QImage>
#include <QLabel>

#include <cstdint>

#include "platform/plat_logfont.h"

// Drawing-format bits of a static text.
constexpr int kDtLeft = 0x0000;
constexpr int kDtCenter = 0x0001;
constexpr int kDtRight = 0x0002;
constexpr int kDtVCenter = 0x0004;
constexpr int kDtBottom = 0x0008;
constexpr int kDtWordBreak = 0x0010;
constexpr int kDtSingleLine = 0x0020;
constexpr int kDtPathEllipsis = 0x4000;  // a path that does not fit keeps its start and file name
constexpr int kDtEndEllipsis = 0x8000;

class QyStaticText : public QLabel {
 public:
  explicit QyStaticText(QWidget* parent = nullptr);
  void SetText(const QString& text);
  // Copies the font; a colour other than -1 (0x00BBGGRR) becomes the text colour.
  void SetFontEx(const LOGFONTW& font, int64_t textColour = -1);
  LOGFONTW GetLogFont() const { return logFont_; }
  // Multiplies the font's height and width by the factor, rounded, keeping
  // the text colour; factors of 0 or below are ignored.
  void ScaleFont(double factor);
  // -1 is ignored.
  void SetFormat(int format);
  int Format() const { return format_; }
  // With the flag set the whole control is painted in the colour first.
  void SetFill(int fill, uint32_t colour);
  // -1 leaves the colour as it is.
  void SetTextColor(int64_t colour);
  uint32_t TextColour() const { return textColour_; }
  int Fill() const { return fill_; }
  // At most size - 1 characters of the text and a terminator; answers the
  // characters copied.
  int GetText(char16_t* buffer, int size) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int format_ = kDtVCenter | kDtSingleLine;
  int fill_ = 0;
  uint32_t fillColour_ = 0;
  uint32_t textColour_ = 0;
  LOGFONTW logFont_{};
};

class QyImageStatic : public QLabel {
 public:
  explicit QyImageStatic(QWidget* parent = nullptr);
  // The image `imageIndex` of the strip cut into `imageWidth` pixels (0 = the
  // whole width); maskColour -1 = no transparent colour (else 0x00BBGGRR). A
  // null bitmap changes nothing; otherwise the control is cleared first.
  void SetImageList(const QImage& bitmap, int imageWidth, int imageIndex, int maskColour);
  // An in-memory image (the control keeps its own shared copy) and its mode:
  // 1 stretched, 2 fitted with its aspect and 2 pixels of margin, 3 as 0 when
  // it fits and else as 2, any other value at its size, centred.
  void SetImage(const QImage& image, int mode);
  void SetIcon(const QIcon& icon);
  // Forgets the image, the icon and the image list.
  void Clear();
  // Where an in-memory image of this size is drawn in a client area of this size.
  static QRect ImageRect(QSize image, QSize client, int mode);

  int useGdiPlus = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage list_;
  int listWidth_ = 0, listIndex_ = 0;
  QImage image_;
  int mode_ = 0;
  QIcon icon_;
};
