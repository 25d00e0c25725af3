// QyURLLinkButton: a push button drawn as a hyperlink that opens its address
// with the desktop's default program when clicked. SetLinkText gives it the
// address and the same text as its tooltip. Without an address a click posts
// the notify message (273, a command with the button's control id) to the
// nearest window above it.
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

  const std::u16string& Address() const { return address_; }
  int LinkMode() const { return linkMode_; }

 private:
  std::u16string address_;
  int linkMode_ = 273;
};
