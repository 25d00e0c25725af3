// QyToolTip: a tooltip window that shows HTML (tables, pictures, links) at
// a screen point, only when the point lies on a screen; it remembers the
// last text so that it can show it again, owns a list of temporary files
// (pictures written for the tip) that it deletes when the tip goes, and
// draws at a pixel density of its own. A click on an href link is handed to
// the owner's link handler; what it leaves opens only when it is a web or
// mail address or a file inside the owner's folder (QyTipLinkTarget). A
// click on a msg or rel link goes to the handler of its kind, and does
// nothing without one. Raw tabs, carriage returns and line feeds in the
// text are white space, only HTML tags break lines.
#pragma once
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QyToolTipPopup;

class QyToolTip {
 public:
  QyToolTip();
  ~QyToolTip();
  QyToolTip(const QyToolTip&) = delete;
  QyToolTip& operator=(const QyToolTip&) = delete;

  // Stores and shows the text at the screen point, with the icon (when it
  // is not null) at its left; false (nothing stored) for an empty text or a
  // point on no screen.
  bool ShowAt(QPoint point, const std::u16string& text, const QImage& icon = QImage());
  // Shows the stored text and icon again; false when the text is empty or
  // its point is on no screen any more.
  bool ShowAgain();
  // Deletes the temporary files, hides the tip and clears the stored text.
  void HideTip();
  bool IsShowing() const;
  // Deletes the files of the current list that the new list does not name,
  // then keeps the new list.
  void SetTempFiles(const std::vector<std::u16string>& files);
  void DeleteTempFiles();
  const std::vector<std::u16string>& TempFiles() const { return tempFiles_; }
  // The pictures written for the tip on show (qrcode symbols, images read
  // from files or web addresses), deleted with the tip.
  const std::vector<std::u16string>& PictureFiles() const { return pictureFiles_; }
  // The density at which sizes written in the HTML are drawn.
  void SetDpi(int dpi) { dpi_ = dpi > 0 ? dpi : 96; }
  int Dpi() const { return dpi_; }

  // The look: rounded corners, margins, colours (0x00BBGGRR), the opacity
  // lost (0 opaque .. 255), a style sheet and a base font.
  void SetRounding(int x, int y) { roundX_ = x, roundY_ = y; }
  void SetMargins(int x, int y) { marginX_ = x, marginY_ = y; }
  void SetColors(unsigned background, unsigned border);
  void SetTransparency(int value) { transparency_ = value & 0xFF; }
  // An empty sheet also resets the base font.
  void SetStyleSheet(const std::u16string& css);
  void SetBaseFont(const std::u16string& face, int points, bool italic, bool bold, unsigned colour);

  // Who handles a clicked href link; it answers whether it did.
  void SetLinkHandler(std::function<bool(const std::u16string&)> handler) { linkHandler_ = std::move(handler); }
  // Who hears a clicked msg link and a clicked rel link.
  void SetMsgLinkHandler(std::function<void(const std::u16string&)> handler) { msgHandler_ = std::move(handler); }
  void SetRelLinkHandler(std::function<void(const std::u16string&)> handler) { relHandler_ = std::move(handler); }
  // The folder whose files a link the handler leaves may open (the folder
  // of the document the tip shows), asked at the click; without it only web
  // and mail addresses open.
  void SetLinkFolder(std::function<std::u16string()> folder) { linkFolder_ = std::move(folder); }
  // What a click on the link opens when the handler leaves it: the target
  // of QyTipLinkTarget, or nothing (false).
  bool OpenLink(const std::u16string& link) const;

  const std::u16string& Text() const { return text_; }
  QPoint Point() const { return point_; }
  // The window (null before the first show).
  QWidget* Popup() const;

 private:
  void Show();
  void DeletePictureFiles();

  std::unique_ptr<QyToolTipPopup> popup_;
  std::u16string text_;
  QPoint point_;
  QImage icon_;
  std::vector<std::u16string> tempFiles_;
  std::vector<std::u16string> pictureFiles_;
  int dpi_ = 96;
  int roundX_ = 16, roundY_ = 16, marginX_ = 12, marginY_ = 12, transparency_ = 0;
  QColor background_ = QColor(255, 255, 225), border_ = Qt::black;
  std::u16string css_;
  QString fontFace_;
  int fontPoints_ = 0;
  bool italic_ = false, bold_ = false;
  QColor fontColour_ = Qt::black;
  std::function<bool(const std::u16string&)> linkHandler_;
  std::function<void(const std::u16string&)> msgHandler_, relHandler_;
  std::function<std::u16string()> linkFolder_;
};
