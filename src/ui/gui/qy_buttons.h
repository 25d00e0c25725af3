// The library's buttons: the shaded image button with an optional drop-down
// item list (CShadeButtonST) and the kit button with the dialog writers' aid
// (CBCGPButtonEx: Shift+Ctrl+click names the dialog and the button).
#pragma once
#include <QIcon>
#include <QImage>
#include <QPushButton>

#include <vector>

#include "ui/gui/qy_dialog_base_impl.h"

class CShadeButtonST : public QPushButton {
 public:
  explicit CShadeButtonST(QWidget* parent = nullptr);

  void SetFlat(bool flat);
  // Shade style, granularity, highlight, colouring and colour of the shading.
  void SetShade(int style, int granularity, int highlight, int colouring, unsigned colour);
  int ShadeStyle() const { return shadeStyle_; }
  // The drop-down entries; with entries the button opens them as a menu below
  // its bottom-left corner, and the chosen command goes to the parent.
  void SetMenuItems(const std::vector<QyMenuItem>& items);
  const std::vector<QyMenuItem>& MenuItems() const { return items_; }
  // The drop-down opens at the button's top-right corner instead.
  void SetMenuToRight(bool right) { menuToRight_ = right; }
  // Opens the drop-down menu (a click, Space or Down); 1 when it opened,
  // 0 without entries or while it is open already. The button is drawn
  // pressed while it is open.
  int ShowMenu();
  // The button's pair of icons: the first shows while the mouse is over the
  // button, the second otherwise (the first when there is no second).
  void SetIcons(const QIcon& first, const QIcon& second);
  const QIcon& FirstIcon() const { return first_; }
  const QIcon& SecondIcon() const { return second_; }
  // The button's bitmap (its transparent pixels already cleared), beside
  // the text, or on the right of the text.
  void SetBitmap(const QImage& bitmap, bool rightOfText = false);
  bool MenuOpen() const { return menuOpen_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void ShowIcon(bool over);

  QIcon first_, second_;
  int shadeStyle_ = 0;
  std::vector<QyMenuItem> items_;
  bool menuToRight_ = false;
  bool menuOpen_ = false;
};

class CBCGPButtonEx : public QPushButton {
 public:
  explicit CBCGPButtonEx(QWidget* parent = nullptr);
  // Border style 1 three-dimensional, 2 flat, 3 semi-flat, 4 none.
  void SetBorderStyle(int style) { borderStyle_ = style; }
  int BorderStyle() const { return borderStyle_; }
  // Text 0 left, 1 right, 2 centred (the default); the picture 0 beside
  // the text on its left (the default), 1 above it, 2 on its right.
  void SetTextAlignment(int alignment);
  int TextAlignment() const { return textAlignment_; }
  void SetImagePosition(int position);
  int ImagePosition() const { return imagePosition_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int borderStyle_ = 3;
  int textAlignment_ = 2;
  int imagePosition_ = 0;
};

// The text the aid shows for a button of a dialog.
QString QyButtonDiagnosticText(const QString& dialogCaption, const QString& buttonText, unsigned helpId,
                               int controlId);
