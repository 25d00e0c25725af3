// The library's list and combo controls on Qt's item views:
// - QyListBox: an item whose text with "VVV" is wider than the list shows
//   its whole text as its tooltip (the long text is kept on the item, so it
//   goes with it when items are removed or the list is reset);
// - QyCheckListBox: the same with a check box on each item;
// - QyPathListBox: file paths drawn shortened in their middle (the start of
//   the path and the whole file name stay), items of the font's height plus
//   8 pixels, and dropped files handed to the parent;
// - QyComboBox: the drop-down list as wide as its longest item (at most the
//   screen's width) and tall enough for up to 20 rows; a selection too long
//   for the box shows as the box's tooltip.
#pragma once
#include <QComboBox>
#include <QListWidget>
#include <QStringList>

#include <functional>

class QyListBox : public QListWidget {
 public:
  explicit QyListBox(QWidget* parent = nullptr);
  // Adds the text (in its sorted place when the list sorts) and answers the
  // index it took; the added item is measured for its tooltip.
  int AddString(const QString& text);
  // The item's own tooltip, else its long text, else a null text.
  QString GetItemToolTip(int index) const;

 protected:
  bool viewportEvent(QEvent* event) override;
  virtual QListWidgetItem* MakeItem(const QString& text);
};

class QyCheckListBox : public QyListBox {
 public:
  explicit QyCheckListBox(QWidget* parent = nullptr);
  void SetCheck(int index, int check);
  int GetCheck(int index) const;

 protected:
  QListWidgetItem* MakeItem(const QString& text) override;
};

class QyPathListBox : public QyListBox {
 public:
  explicit QyPathListBox(QWidget* parent = nullptr);
  // The parent's handler of dropped files (the list's control id and the
  // local paths): 0 lets the default follow, which adds them to the list.
  std::function<int(int controlId, const QStringList& files)> onDropFiles;
  // The text an item shows in a width of this many pixels.
  QString ShownText(int index, int width) const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

class QyComboBox : public QComboBox {
 public:
  explicit QyComboBox(QWidget* parent = nullptr);
  // Sizes the drop-down list for the first maxItems items: the widest text
  // plus a scroll bar's width plus the width of "0", at most the screen's
  // width; and its height for count + 1 rows, at most 20 and at least 3.
  void FitDropDown(int maxItems = 10000);
  int DroppedWidth() const { return droppedWidth_; }
  int DroppedRows() const { return droppedRows_; }
  // The tooltip shown over the box: a text switches it on, none off.
  void SetLongTextTip(const QString& text);
  void showPopup() override;

 private:
  void OnSelectionChange();
  int droppedWidth_ = 0;
  int droppedRows_ = 0;
};
