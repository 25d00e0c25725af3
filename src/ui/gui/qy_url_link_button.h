// QyURLLinkButton: a push button drawn as a hyperlink that opens its address
// with the desktop's default program when clicked. SetLinkText gives it the
// address and the same text as its tooltip. Without an address a click posts
// the notify message (273, a command with the button's control id) to the
// nearest window above it. The text is drawn blue (0, 0, 192), red
// (220, 0, 0) and underlined under the mouse, grey when disabled, on a
// transparent background and without a focus rectangle; the format gives
// its horizontal alignment (0 left, 1 centred, 2 right).
#pragma once
#include <QPushButton>

#include <string>

class QyURLLinkButton : public QPushButton {
 public:
  explicit QyURLLinkButton(QWidget* parent = nullptr);

  // The text becomes the tooltip and the address (the link mode 0: a click
  // opens it); without a text the tooltip goes, the address stays and a link
  // mode of 0 becomes 273 again.
  void SetLinkText(const char16_t* text);
  // Resizes the button to its text plus 3 pixels on every side, centred in
  // its old place in the directions asked; answers the new size.
  QSize SizeToContent(bool centreVertically = false, bool centreHorizontally = false);

  void SetFormat(unsigned format) { format_ = format; }

  const std::u16string& Address() const { return address_; }
  int LinkMode() const { return linkMode_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::u16string address_;
  unsigned format_ = 1;
  bool hovered_ = false;
  int linkMode_ = 273;
};
