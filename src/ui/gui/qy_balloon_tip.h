// QyBalloonTip: a short text of one or several lines in a small light-yellow
// box beside a screen point, in a pop-up of its own that never takes the
// focus. A hidden tip is fully transparent and off the screen.
#pragma once
#include <QColor>
#include <QFont>
#include <QString>

#include <memory>

#include "platform/plat_logfont_fwd.h"
#include "ui/qy_balloon_layout.h"

class QWidget;
class QyBalloonPopup;

class QyBalloonTip {
 public:
  QyBalloonTip();
  ~QyBalloonTip();
  QyBalloonTip(const QyBalloonTip&) = delete;
  QyBalloonTip& operator=(const QyBalloonTip&) = delete;

  // Shows the text for the screen point; nonzero. A null text does nothing
  // and answers 0. The owner does not change where or how the tip shows.
  int Show(int x, int y, const char16_t* text, QWidget* owner = nullptr);
  void Hide();
  void SetFont(const LOGFONTW& font);
  // Colours as 0x00BBGGRR; they take effect at the next Show.
  void SetTextColor(unsigned colour) { textColour_ = colour; }
  void SetBkColor(unsigned colour) { backColour_ = colour; }

  const QString& Text() const { return text_; }
  // The pop-up window (null before the first Show).
  QWidget* Popup() const;
  const QyBalloonLayout& Layout() const { return layout_; }
  const QFont& Font() const { return font_; }

 private:
  std::unique_ptr<QyBalloonPopup> popup_;
  QString text_;
  QFont font_;
  unsigned textColour_ = 0x000000;
  unsigned backColour_ = 0x00C0FFFF;
  QyBalloonLayout layout_;
};
