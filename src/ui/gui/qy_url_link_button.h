// QyURLLinkButton: a push button drawn as a hyperlink that opens its address
// with the desktop's default program when clicked. SetLinkText gives it the
// address and the same text as its tooltip.
#pragma once
#include <QPushButton>

#include <string>

class QyURLLinkButton : public QPushButton {
 public:
  explicit QyURLLinkButton(QWidget* parent = nullptr);

  // The text becomes the tooltip and the address; without a text the
  // tooltip goes, the address stays and the link mode becomes 273 unless it
  // was already set.
  void SetLinkText(const char16_t* text);

  const std::u16string& Address() const { return address_; }
  int LinkMode() const { return linkMode_; }

 private:
  std::u16string address_;
  int linkMode_ = 0;
};
