/*
 * Shows the files of one record's folder as a strip of cells and lets the user open, delete, mark
 * and add to them. A refresh scans the folder into items_ and fills the thumbnail cache; painting
 * then lays out cells_, one per item, and draws from the cache. Hover and click turn a mouse point
 * into an item index through cells_, so nothing can be hit between a refresh and the next paint. A
 * click builds a menu and hands the chosen id to the command code, which works through the pane
 * and the shell.
 */
#include "survey/gui/attachment_strip_widget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QCursor>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <filesystem>
#include <memory>

#include "foundation/qy_shell.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "platform/plat_shell_open.h"
#include "platform/plat_utf8.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/voice_memo_recognition.h"
#include "ui/gui/qy_browse_edits.h"

namespace {

constexpr int kThumbnailSide = 256;
// The desktop's usual hover time.
constexpr int kHoverMs = 400;
namespace fs = std::filesystem;

// The file's thumbnail as the desktop keeps it, longer side at most 256.
QImage ShellThumbnail(const std::u16string& path) {
  auto* block = reinterpret_cast<PackedDib*>(QyGetShellImage(path, kThumbnailSide));
  if (block == nullptr) return {};
  OrvImage image;
  image.SetDib(block);
  return QImageFromOrvImage(image);
}

constexpr unsigned kYesNoQuestion = 0x4 | 0x20;
constexpr unsigned kIconInformation = 0x40;
constexpr int kIdYes = 6;
// Map redraw flags: the layers again.
constexpr int kRedrawLayers = 17;

QRect ToQRect(const PaneRect& r) { return QRect(r.x, r.y, r.w, r.h); }

// The picture scaled by min((h + 1) / ih, (w + 1) / iw), centred in the cell.
QRect FitRect(const QSize& image, const PaneRect& cell, bool enlarge) {
  // The + 1 lets the picture run a pixel past the cell: 256 x 192 in a 100 x 90 cell scales by
  // min(91 / 192, 101 / 256) = 0.3945 to 101 x 75, placed at x + 0, y + 7. The image must not be
  // empty, as its sides are divisors.
  double scale = std::min(static_cast<double>(cell.h + 1) / image.height(),
                          static_cast<double>(cell.w + 1) / image.width());
  if (!enlarge) scale = std::min(scale, 1.0);
  const int w = static_cast<int>(image.width() * scale), h = static_cast<int>(image.height() * scale);
  return QRect(cell.x + (cell.w - w) / 2, cell.y + (cell.h - h) / 2, w, h);
}

// The direction picks the frame: 0 a thin black line, above 0 a thick amber one, -2 the film edges
// of a video; -1 and other negatives draw nothing.
void DrawFrame(QPainter& painter, const QRect& r, int direction) {
  painter.setBrush(Qt::NoBrush);
  if (direction == 0) {
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
  } else if (direction > 0) {
    painter.setPen(QPen(QColor(255, 200, 0), 3));
    painter.drawRect(r.adjusted(2, 2, -2, -2));
  } else if (direction == -2) {
    // Each edge is a dark 5-pixel line with light dots over it, which must be drawn second to show
    // as film holes; a centre 3 pixels in keeps the band within the picture.
    for (int x : {r.left() + 1 + 2, r.right() - 1 - 2}) {
      painter.setPen(QPen(QColor(64, 64, 64), 5, Qt::SolidLine, Qt::FlatCap));
      painter.drawLine(x, r.top() + 2, x, r.bottom() - 2);
      painter.setPen(QPen(QColor(254, 254, 254), 5, Qt::DotLine, Qt::FlatCap));
      painter.drawLine(x, r.top() + 2, x, r.bottom() - 2);
    }
  }
}

// White at the nine offsets around, then navy, at the cell's lower right.
void DrawLabelWithHalo(QPainter& painter, const QString& text, const PaneRect& cell) {
  const QFontMetrics metrics(painter.font());
  const int x = cell.x + cell.w - metrics.horizontalAdvance(text) - 6;
  // drawText takes the baseline, hence the ascent: with a cell at 0 of height 100, a text height
  // of 16 and an ascent of 13, y is 100 - 16 - 6 + 13 = 91.
  const int y = cell.y + cell.h - metrics.height() - 6 + metrics.ascent();
  painter.setPen(Qt::white);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) painter.drawText(x + dx, y + dy, text);
  painter.setPen(QColor(0, 0, 128));
  painter.drawText(x, y, text);
}

}  // namespace

AttachmentStripWidget::AttachmentStripWidget(DbListWnd& pane, QWidget* parent) : QWidget(parent), pane_(pane) {
  setAcceptDrops(true);
  // Without tracking, Qt sends moves only while a button is held, and the hover would not start.
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent has to cover the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  const std::u16string voice = pane_.Shell().FindImageFile(u"voice.png");
  if (!voice.empty()) voiceImage_.load(QString::fromStdU16String(voice));
  captionFont_ = font();
  hoverTimer_.setSingleShot(true);
  hoverTimer_.setInterval(kHoverMs);
  QObject::connect(&hoverTimer_, &QTimer::timeout, this, [this] { OnHover(); });
}

// Pictures whose path and write time are unchanged are taken over from the old cache; the rest of
// it goes with kept at the end. The argument may be folder_ itself, as the overload without
// arguments passes it, so folder_ must not be cleared before the assignment.
void AttachmentStripWidget::Refresh(const std::u16string& folder) {
  std::map<ThumbKey, QImage> kept;
  kept.swap(thumbnails_);
  items_.clear();
  // The old cells belong to the old item indexes; left in place, a hover or click before the next
  // paint could index past items_.
  cells_.clear();
  folder_ = folder;
  items_ = ScanAttachmentFolder(folder_);
  std::vector<AttachmentItem> listed;
  for (AttachmentItem& item : items_) {
    const ThumbKey key{item.path, item.writeTimeNs};
    auto found = kept.find(key);
    if (item.kind == AttachmentKind::kVideo) {
      // The desktop's thumbnail of the video; the cell shows a plain box without one.
      QImage thumbnail = found != kept.end() ? found->second : ShellThumbnail(item.path);
      if (!thumbnail.isNull()) thumbnails_[key] = thumbnail;
    }
    if (item.kind != AttachmentKind::kImage) {
      listed.push_back(std::move(item));
      continue;
    }
    QImage thumbnail = found != kept.end() ? found->second : MakeThumbnail(item);
    // An image that does not decode is not listed.
    if (thumbnail.isNull()) continue;
    thumbnails_[key] = thumbnail;
    listed.push_back(std::move(item));
  }
  items_ = std::move(listed);
  update();
}

void AttachmentStripWidget::Clear() {
  thumbnails_.clear();
  items_.clear();
  cells_.clear();
  update();
}

QImage AttachmentStripWidget::MakeThumbnail(const AttachmentItem& item) const {
  // The thumbnail file beside the image, unless the image was written after
  // it (a replaced photo gets a new one).
  const std::u16string file = AttachmentThumbnailPath(item.path);
  std::error_code error;
  const fs::path thumbPath(plat::ToUtf8(file)), imagePath(plat::ToUtf8(item.path));
  const auto thumbTime = fs::last_write_time(thumbPath, error);
  // Both times are read through the error code, so a missing file does not throw. The second
  // !error is needed: a failed last_write_time gives the smallest time, which the comparison would
  // let through. Equal times count as fresh.
  if (!error && thumbTime >= fs::last_write_time(imagePath, error) && !error) {
    OrvImage stored;
    int code = 0;
    if (stored.OpenFile(file, &code, nullptr) && stored.GetDib() != nullptr) {
      const QImage picture = QImageFromOrvImage(stored);
      if (!picture.isNull()) return picture;
    }
  }
  bool resized = false;
  QImage thumbnail = ReadScaledPicture(item, &resized);
  // A full picture (its resize failed) serves but is not kept on disk.
  if (thumbnail.isNull() || !resized) return thumbnail;
  // Kept on disk for the next time; a thumbnail that cannot be written is
  // made again then.
  std::unique_ptr<OrvImage> saved(OrvImageFromQImage(thumbnail, 96));
  int code = 0;
  if (saved) saved->SaveFile(file, &code, nullptr);
  return thumbnail;
}

QImage AttachmentStripWidget::ReadScaledPicture(const AttachmentItem& item, bool* resized) {
  *resized = true;
  // The program's own image reading and smooth resize, longer side 256 and
  // small pictures enlarged the same way; a picture it cannot read goes
  // through Qt's readers.
  OrvImage image;
  if (image.OpenFile(item.path, nullptr, nullptr) && image.GetDib() && image.GetWidth() > 0 && image.GetHeight() > 0) {
    // s is above 1 for large pictures and below 1 for small ones: 4000 x 3000 gives 15.625 and so
    // 256 x 192, 100 x 50 gives 0.390625 and so 256 x 128. The 0.5 rounds to the nearest pixel.
    const double s = std::max(image.GetWidth() / double(kThumbnailSide), image.GetHeight() / double(kThumbnailSide));
    std::unique_ptr<OrvImage> smaller(image.Resize(static_cast<int>(image.GetWidth() / s + 0.5),
                                                   static_cast<int>(image.GetHeight() / s + 0.5), 1, nullptr));
    *resized = smaller != nullptr;
    return QImageFromOrvImage(smaller ? *smaller : image);
  }
  QImageReader reader(QString::fromStdU16String(item.path));
  // Turns the picture by its stored orientation. The sizes below are those before the turn, which
  // does not change the length of the longer side.
  reader.setAutoTransform(true);
  // A picture whose size cannot be told before decoding is read in full with resized false, so the
  // caller does not write it to disk.
  const QSize size = reader.size();
  *resized = size.isValid() && size.width() > 0 && size.height() > 0;
  if (*resized) {
    // Longer side 256, small pictures enlarged the same way.
    const double s = std::max(size.width() / double(kThumbnailSide), size.height() / double(kThumbnailSide));
    reader.setScaledSize(QSize(static_cast<int>(size.width() / s + 0.5), static_cast<int>(size.height() / s + 0.5)));
  }
  return reader.read();
}

// Looks in the cache and decodes nothing, so painting does not wait for files; a null image means
// a video without a thumbnail, or a kind that has none.
QImage AttachmentStripWidget::Thumbnail(const AttachmentItem& item) const {
  auto found = thumbnails_.find({item.path, item.writeTimeNs});
  return found == thumbnails_.end() ? QImage() : found->second;
}

int AttachmentStripWidget::DirectionOf(const AttachmentItem& item) const {
  if (item.kind != AttachmentKind::kImage) return -1;
  return FindPhotoDirectionArc(pane_.GetSurveyLayer(), pane_.GetCurrentUid(), item.name);
}

void AttachmentStripWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.setFont(captionFont_);
  const int band = StripBandHeight(QFontMetrics(captionFont_).height());
  painter.fillRect(QRect(0, 0, width(), band), QColor(230, 255, 230));
  painter.setPen(Qt::black);
  painter.drawText(QRect(1, 1, width() - 3, band - 3), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::fromStdU16String(kStripCaption));
  // The cells are worked out at each paint, as they depend on the widget's size and the caption
  // font. The loop below reads cells_[n] for each item, so the layout has to return a cell for
  // every one.
  cells_ = LayoutStripCells(static_cast<int>(items_.size()), width(), height(), band);
  for (size_t n = 0; n < items_.size(); ++n) DrawItem(painter, items_[n], cells_[n]);
  painter.setPen(QColor(192, 192, 192));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void AttachmentStripWidget::DrawItem(QPainter& painter, const AttachmentItem& item, const PaneRect& cell) {
  const QString label = QString::fromStdU16String(AttachmentLabel(item.name));
  if (item.kind == AttachmentKind::kImage || item.kind == AttachmentKind::kVideo) {
    const QImage picture = Thumbnail(item);
    // A video gets -2 in place of DirectionOf's -1, which is what makes DrawFrame add the film
    // edges.
    const int direction = item.kind == AttachmentKind::kImage ? DirectionOf(item) : -2;
    QRect drawn;
    if (!picture.isNull()) {
      drawn = FitRect(picture.size(), cell, true);
      painter.drawImage(drawn, picture);
    } else {
      // No picture (a video the desktop has no thumbnail of): a light grey
      // box, two thirds of the cell for a video.
      drawn = ToQRect(cell);
      if (item.kind == AttachmentKind::kVideo)
        drawn = QRect(cell.x + cell.w / 6, cell.y + cell.h / 6, cell.w * 2 / 3, cell.h * 2 / 3);
      painter.fillRect(drawn, QColor(211, 211, 211));
    }
    DrawFrame(painter, drawn, direction);
    DrawLabelWithHalo(painter, label, cell);
    return;
  }
  // The copy shares its pixels with voiceImage_ until it is changed, so the transparency below
  // does not touch the loaded picture.
  QImage picture = voiceImage_;
  if (item.kind == AttachmentKind::kOther) {
    const QIcon icon = QFileIconProvider().icon(QFileInfo(QString::fromStdU16String(item.path)));
    picture = icon.pixmap(48, 48).toImage();
  } else if (!picture.isNull()) {
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    // Magenta is transparent in the program's pictures.
    for (int y = 0; y < picture.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x)
        if ((row[x] & 0xFFFFFF) == 0xFF00FF) row[x] = 0;
    }
  }
  if (!picture.isNull()) painter.drawImage(FitRect(picture.size(), cell, false), picture);
  painter.setPen(Qt::black);
  painter.drawText(ToQRect(cell), Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, label);
}

// The item is -1 or an index that fits items_, as the callers get it from a hit test on cells_.
// Anything but a photo passes arc 0, so no arc is marked, and the map is redrawn only if
// HighlightDirectionArc reports true.
void AttachmentStripWidget::Highlight(int item) {
  OrvLayer* layer = pane_.GetSurveyLayer();
  if (!layer) return;
  int arc = 0;
  if (item >= 0 && items_[static_cast<size_t>(item)].kind == AttachmentKind::kImage)
    arc = DirectionOf(items_[static_cast<size_t>(item)]);
  if (!HighlightDirectionArc(layer, arc)) return;
  if (MapCtrlView* view = pane_.Shell().GetMapView()) view->Redraw(kRedrawLayers);
}

bool AttachmentStripWidget::event(QEvent* event) {
  // The strip names its items on its own hover, below.
  if (event->type() == QEvent::ToolTip) return true;
  return QWidget::event(event);
}

void AttachmentStripWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Each move to a new point restarts the timer, so it fires once the mouse has rested for 400 ms;
  // a repeated event at the same point does not delay it.
  if (at != hoverAt_) {
    hoverAt_ = at;
    hoverTimer_.start();
  }
  QWidget::mouseMoveEvent(event);
}

void AttachmentStripWidget::OnHover() {
  const int item = HitTestStripCells(cells_, hoverAt_.x(), hoverAt_.y());
  Highlight(item);
  if (item < 0) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(mapToGlobal(hoverAt_), QString::fromStdU16String(items_[static_cast<size_t>(item)].name), this);
  }
}

void AttachmentStripWidget::leaveEvent(QEvent* event) {
  // The tooltip showing over an item takes the mouse from the strip: the
  // item stays marked while the cursor is over it.
  const QPoint cursor = mapFromGlobal(QCursor::pos());
  if (HitTestStripCells(cells_, cursor.x(), cursor.y()) >= 0) return QWidget::leaveEvent(event);
  hoverTimer_.stop();
  // A point outside the strip, so coming back at the very spot that was left still counts as a
  // move.
  hoverAt_ = QPoint(-1, -1);
  Highlight(-1);
  QWidget::leaveEvent(event);
}

// Returns null for an index out of range. Template ids run from kFirstTemplate in the order of
// templates_, which must stay as it is until the chosen command has run: kFirstTemplate + 1 means
// templates_[1].
QMenu* AttachmentStripWidget::BuildMenu(int item) {
  if (item < 0 || item >= static_cast<int>(items_.size())) return nullptr;
  const AttachmentItem& it = items_[static_cast<size_t>(item)];
  StripMenuInput input;
  input.kind = it.kind;
  input.fieldPhoto = it.IsFieldPhoto();
  input.direction = DirectionOf(it);
  input.editable = pane_.Shell().IsEditable();
  input.admin = pane_.Shell().IsAdmin();
  // The information sheets beside the program, for a photo of the record.
  templates_.clear();
  if (it.kind == AttachmentKind::kImage && !input.fieldPhoto && input.editable) {
    templates_ = pane_.Shell().FindInfoSheetWorkbooks();
    for (const std::u16string& path : templates_) input.templates.push_back(QySplitPath(path).Name());
  }
  auto* menu = new QMenu(this);
  for (const StripMenuItem& entry : PlanStripMenu(input)) {
    const bool sheet = it.kind == AttachmentKind::kImage && entry.id >= strip_menu::kFirstTemplate;
    const bool direction = it.kind == AttachmentKind::kImage &&
                           (entry.id == strip_menu::kDrawDirection || entry.id == strip_menu::kDeleteDirection);
    // The same id has a meaning per kind: kDrawDirection draws an arc for a photo but transcribes
    // a voice memo.
    const bool transcribe = it.kind == AttachmentKind::kVoice && entry.id == strip_menu::kDrawDirection;
    if (entry.id != strip_menu::kOpen && entry.id != strip_menu::kDelete && !direction && !transcribe && !sheet)
      continue;
    if (entry.separatorBefore) menu->addSeparator();
    QAction* action = menu->addAction(QString::fromStdU16String(entry.text));
    action->setData(entry.id);
  }
  return menu;
}

void AttachmentStripWidget::TranscribeVoiceMemo(const std::u16string& path) {
  std::u16string text, error;
  {
    DbListWaitCursor wait(pane_.Host());
    std::unique_ptr<VoiceMemoRecognizer> recognizer = MakeSystemVoiceMemoRecognizer(pane_.Shell());
    // The pause runs an event loop, so the window goes on painting, but other events may change
    // the strip meanwhile; path must therefore not refer into items_.
    RecognizeVoiceMemo(path, &text, &error, *recognizer, [](int milliseconds) {
      QEventLoop loop;
      QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
      loop.exec();
    });
  }
  if (!error.empty()) pane_.Shell().MessageBox(error, kIconInformation);
  else if (!text.empty()) pane_.Shell().MessageBox(text, kIconInformation);
}

void AttachmentStripWidget::RunMenuCommand(int item, int id) {
  if (item < 0 || item >= static_cast<int>(items_.size())) return;
  // A copy, because Refresh rebuilds items_ and a command may run an event loop while it still
  // uses the item.
  const AttachmentItem it = items_[static_cast<size_t>(item)];
  DbListShell& shell = pane_.Shell();
  // Opening comes before the editable check, so it works in read-only mode too; the commands below
  // it do not.
  if (id == strip_menu::kOpen) {
    const bool opened = plat::ShellOpen(it.path);
    if (!opened && it.kind == AttachmentKind::kImage)
      shell.ShowPopupNotice(u"ファイル " + it.path + u" を開けませんでした。", kIconInformation, 7);
    return;
  }
  if (!shell.IsEditable()) return;
  if (it.kind == AttachmentKind::kImage && id == strip_menu::kDrawDirection) return pane_.StartPhotoDirection(it.name);
  if (it.kind == AttachmentKind::kImage && id == strip_menu::kDeleteDirection)
    return pane_.DeletePhotoDirection(it.name);
  if (it.kind == AttachmentKind::kVoice && id == strip_menu::kDrawDirection) return TranscribeVoiceMemo(it.path);
  if (it.kind == AttachmentKind::kImage && id >= strip_menu::kFirstTemplate) {
    const size_t sheet = static_cast<size_t>(id - strip_menu::kFirstTemplate);
    if (sheet < templates_.size() && pane_.PasteInfoSheetOnPhoto(it.path, templates_[sheet])) Refresh();
    return;
  }
  if (id != strip_menu::kDelete) return;
  if (shell.MessageBox(StripDeleteQuestion(it.kind, DirectionOf(it)), kYesNoQuestion) != kIdYes) return;
  DeleteAttachment(it);
  // A photo's direction arc goes with it.
  if (it.kind == AttachmentKind::kImage) pane_.DeletePhotoDirection(it.name);
  Refresh();
}

void AttachmentStripWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  const int item = HitTestStripCells(cells_, at.x(), at.y());
  if (item < 0) return;
  std::unique_ptr<QMenu> menu(BuildMenu(item));
  if (!menu) return;
  QPoint global = mapToGlobal(at);
  // Below the middle of the record pane the menu opens upwards.
  QWidget* pane = parentWidget() ? parentWidget() : this;
  // A menu 120 high, clicked at y = 700, then starts at 580 and ends at the click.
  if (global.y() > pane->mapToGlobal(QPoint(0, pane->height() / 2)).y())
    global.setY(global.y() - menu->sizeHint().height());
  // The photo's direction arc is marked on the map while its menu is open.
  const AttachmentItem& it = items_[static_cast<size_t>(item)];
  const bool marked = it.kind == AttachmentKind::kImage && DirectionOf(it) > 0;
  if (marked) Highlight(item);
  QAction* chosen = menu->exec(global);
  // The mark comes off before the command runs, and also when the menu is dismissed, where exec
  // returns null.
  if (marked) Highlight(-1);
  if (chosen) RunMenuCommand(item, chosen->data().toInt());
}

int AttachmentStripWidget::DropFiles(const std::vector<std::u16string>& paths) {
  // Read-only mode changes no record folder.
  if (folder_.empty() || !pane_.Shell().IsEditable()) return 0;
  const int copied = CopyDroppedFiles(folder_, paths);
  Refresh();
  return copied;
}

void AttachmentStripWidget::dragEnterEvent(QDragEnterEvent* event) {
  // A drag with URLs is accepted here whatever the mode; DropFiles is where a missing folder or
  // read-only mode turns it down, returning 0.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void AttachmentStripWidget::dropEvent(QDropEvent* event) {
  std::vector<std::u16string> paths;
  QyGetDroppedFiles(event, paths);
  DropFiles(paths);
}
