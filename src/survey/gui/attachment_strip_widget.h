// AttachmentStripWidget: the strip of the record pane (control 1020) that
// shows every file of the current record's folder: images as thumbnails,
// videos with film edges, voice memos as the program picture "voice.png",
// other files as their desktop icon, under the caption band. Hovering names
// an item and marks a photo's shooting-direction arc on the map; a click
// opens the item's menu; files dropped on it are copied into the folder.
#pragma once
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "survey/attachment_strip.h"

class DbListWnd;
class QMenu;

class AttachmentStripWidget : public QWidget {
 public:
  AttachmentStripWidget(DbListWnd& pane, QWidget* parent);

  // Shows the folder (empty: no folder; nothing is listed and drops are
  // refused until the next folder).
  void Refresh(const std::u16string& folder);
  // Scans the current folder again.
  void Refresh() { Refresh(folder_); }
  // Empties the lists; the folder stays.
  void Clear();
  void SetCaptionFont(const QFont& font) { captionFont_ = font; }
  const QFont& CaptionFont() const { return captionFont_; }

  const std::u16string& Folder() const { return folder_; }
  const std::vector<AttachmentItem>& Items() const { return items_; }
  const std::vector<PaneRect>& Cells() const { return cells_; }
  // The thumbnail of an image item (null image when none could be made).
  QImage Thumbnail(const AttachmentItem& item) const;
  // The direction value of an item, computed afresh.
  int DirectionOf(const AttachmentItem& item) const;
  // The item's menu, built and not shown (item data: the command id); the
  // caller owns it.
  QMenu* BuildMenu(int item);
  // Runs a menu command on an item.
  void RunMenuCommand(int item, int id);
  // The memo turned into text; what comes back is shown.
  void TranscribeVoiceMemo(const std::u16string& path);
  // Drops (files) as a drop event gives them; the number copied.
  int DropFiles(const std::vector<std::u16string>& paths);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  using ThumbKey = std::pair<std::u16string, int64_t>;
  // The thumbnail from its ".thum.nai" file, else made from the image and
  // written to that file; a null image when the image does not decode.
  QImage MakeThumbnail(const AttachmentItem& item) const;
  // The image decoded with 256 pixels on its longer side.
  // `resized` tells whether the picture is the resized one (false: the
  // full picture, the resize failed).
  static QImage ReadScaledPicture(const AttachmentItem& item, bool* resized);
  void Highlight(int item);
  // The mouse rested: the item under it is named and its arc marked.
  void OnHover();
  void DrawItem(class QPainter& painter, const AttachmentItem& item, const PaneRect& cell);

  DbListWnd& pane_;
  std::u16string folder_;
  std::vector<AttachmentItem> items_;
  // The information-sheet workbooks of the open menu, by entry.
  std::vector<std::u16string> templates_;
  // Thumbnails by full path and write time: a replaced file or another
  // folder's file of the same name is never shown with a stale picture.
  std::map<ThumbKey, QImage> thumbnails_;
  std::vector<PaneRect> cells_;
  QImage voiceImage_;
  QFont captionFont_;
  // The hover: the mouse resting at one place for the hover time, whether
  // or not the window is active.
  QTimer hoverTimer_;
  QPoint hoverAt_{-1, -1};
};
