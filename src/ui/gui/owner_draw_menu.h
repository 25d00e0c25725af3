// COwnerDrawMenu: the popup menu with large, touch-friendly items: each item
// has a text, an optional image and the check and disabled states of a
// normal menu item, drawn by the menu itself in its own colours. The caller
// appends the items, then gives the texts (MeasureItems, which sizes the
// items) and the images by item id.
#pragma once
#include <QFont>
#include <QMenu>
#include <QPixmap>

#include <map>
#include <memory>
#include <string>

class OwnerDrawMenuStyle;

class COwnerDrawMenu : public QMenu {
 public:
  explicit COwnerDrawMenu(QWidget* parent = nullptr);
  ~COwnerDrawMenu() override;

  // Appends an item of that id (0: a separator); answers its action.
  QAction* AppendItem(int id, bool checked = false, bool enabled = true);
  // Copies the texts, takes the font and sizes the items from the texts of
  // the items appended so far.
  void MeasureItems(const QFont& font, const std::map<int, std::u16string>& texts);
  void SetItemImages(const std::map<int, QPixmap>& images);
  // The image of a checked item without an image of its own.
  void SetCheckImage(const QPixmap& image);

  int ItemHeight() const { return itemHeight_; }
  int ItemWidth() const { return itemWidth_; }
  // The id of an item's action; 0 for none.
  static int ItemId(const QAction* action);
  // Opens the menu with its lower right corner at the screen point and waits
  // for the choice: the chosen item's id, 0 when none was chosen.
  int ChooseAtBottomRight(QPoint at);

 private:
  friend class OwnerDrawMenuStyle;
  void Refresh();

  std::unique_ptr<OwnerDrawMenuStyle> style_;
  QFont font_;
  QPixmap checkImage_;
  int itemHeight_ = 32;
  int itemWidth_ = 108;
  std::map<int, std::u16string> texts_;
  std::map<int, QPixmap> images_;
};
