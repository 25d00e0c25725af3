// QyColorButton: a button showing a colour whose pop-up palette lists the
// standard colours, the custom colours and the colour history; a colour
// picked there (or through the chooser behind the other-colour button)
// becomes the button's colour, joins the history and is reported to the
// parent: a command with the button's id, then the notification message
// with the id and the colour.
#pragma once
#include <QPointer>
#include <QPushButton>

#include <cstdint>

#include <QFrame>

class QyColorButton : public QPushButton {
 public:
  static constexpr unsigned kNotifyMessage = 1125;
  static constexpr uint32_t kNoColor = 0xFFFFFFFFu;

  explicit QyColorButton(QWidget* parent = nullptr);
  ~QyColorButton() override;

  // 0x00BBGGRR, or kNoColor.
  void SetColor(uint32_t colour);
  uint32_t GetColor() const { return color_; }
  // A colour above 0xFFFFFF leaves out the automatic-colour button.
  void SetAutoColor(uint32_t colour);
  uint32_t AutoColor() const { return autoColor_; }
  const QString& AutoLabel() const { return autoLabel_; }
  void ShowOtherButton(bool show);
  const QString& OtherLabel() const { return otherLabel_; }
  // Columns of the pop-up palette ("SystemEnvMgr"/"ColorCustomNum", 10..40).
  int Columns() const { return columns_; }
  QWidget* Popup() const { return popup_; }
  void ClosePopup();

  // The message sent to the parent after the command; 0 sends none.
  unsigned notifyMessage = kNotifyMessage;

 protected:
  // The user picked the colour in the pop-up.
  virtual void UpdateColor(uint32_t colour);
  // Closes an open pop-up, or opens it with the custom colours and the history.
  virtual void OnShowColorPopup();
  // A click: the pop-up.
  virtual void OnClicked() { OnShowColorPopup(); }
  void paintEvent(QPaintEvent* event) override;

 private:
  uint32_t color_ = kNoColor;
  uint32_t autoColor_ = kNoColor;
  QString autoLabel_;
  QString otherLabel_;
  int columns_ = 10;
  QPointer<QFrame> popup_;
};
