/*
 * Shows the point patterns of a symbol set as a floating legend. Show clones the set, fills the
 * list with one row per pattern, restores the placement kept relative to the main dialog and
 * registers the window by title. Rows hold just a pattern index; the delegate has RowImage build
 * the picture at each paint, scaling the symbol by its kind and drawing it on a GDI surface.
 * StorePlacement is called from both closing and destruction, and stored_ lets only the first
 * effective call write.
 */
#include "mapview/gui/palette_wnd.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>
#include <cstring>
#include <map>
#include <vector>

#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_dc_image.h"
#include "mapview/gui/symbol_list_dlg.h"
#include "mapview/palette_layout.h"
#include "platform/plat_gdi.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr char16_t kSection[] = u"PaletteWindow";
constexpr int kBoxInset = 5;
constexpr int kCaptionLeft = 100;
// A vector symbol's turn, in degrees, inside its block.
constexpr int kVectorRotationOffset = 40;

// QPointer turns null when its window is destroyed, so an entry can outlive its window without
// dangling.
std::multimap<std::u16string, QPointer<CPaletteWnd>>& Registry() {
  static std::multimap<std::u16string, QPointer<CPaletteWnd>> registry;
  return registry;
}

QColor Background() { return QColor(240, 240, 255); }

// The block holds the two low bounds at bytes 8 and 16 and the high ones at 24 and 32, so axis 1
// reads 16 and 32. The caller must make sure of 40 bytes; memcpy spares the block any alignment.
double ExtentMm(const uint8_t* block, int axis) {
  double low = 0, high = 0;
  std::memcpy(&low, block + 8 + 8 * axis, sizeof low);
  std::memcpy(&high, block + 24 + 8 * axis, sizeof high);
  return high - low;
}

// The pattern drawn centred in a w x h box filled with the list's
// background, at the scale and DPI; a null image when nothing is drawn.
QImage SymbolBox(const PntPat& pattern, int w, int h, double scale, int dpi) {
  if (w <= 0 || h <= 0) return {};
  HDC dc = PlatCreateSurfaceDC(w, h, dpi);
  if (dc == nullptr) return {};
  HBRUSH brush = CreateSolidBrush(RGB(240, 240, 255));
  RECT all{0, 0, w, h};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  QyGdiGraphics* graphics = nullptr;
  DrawPntPat(graphics, dc, &pattern, w / 2, h / 2, scale, dpi, 0, 1.0, -1, 0);
  // The picture must be fetched while the DC still exists. One of another size than asked for is
  // dropped and counts as nothing drawn.
  QImage image = PlatDcImage(dc);
  if (image.width() != w || image.height() != h) image = QImage();
  DeleteDC(dc);
  return image;
}

class PalRowDelegate : public QStyledItemDelegate {
 public:
  explicit PalRowDelegate(CPaletteWnd* owner) : QStyledItemDelegate(owner), owner_(owner) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(kCaptionLeft, owner_->List()->RowHeight());
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Only the row's width comes from the view; the height is the list's fixed row height, the
    // same that sizeHint reports.
    painter->drawImage(option.rect.topLeft(), owner_->RowImage(index.data(Qt::UserRole).toInt(), option.rect.width()));
  }

 private:
  CPaletteWnd* owner_;
};

}  // namespace

CPaletteWnd::PalListBox::PalListBox(CPaletteWnd* owner, int rowHeight)
    : QListWidget(owner), owner_(owner), rowHeight_(rowHeight) {
  setObjectName("PalListBox");
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setUniformItemSizes(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFrameShape(QFrame::NoFrame);
  QPalette colours = palette();
  // The same colour as the row pictures, so the space below the last row blends in with them.
  colours.setColor(QPalette::Base, Background());
  setPalette(colours);
  viewport()->setAutoFillBackground(true);
}

void CPaletteWnd::PalListBox::mousePressEvent(QMouseEvent* event) {
  // The window moves with the mouse, as if its caption had been taken.
  if (event->button() == Qt::LeftButton && owner_->windowHandle() != nullptr)
    owner_->windowHandle()->startSystemMove();
  // The base class is not called, so a press neither selects nor focuses a row.
  event->accept();
}

CPaletteWnd::CPaletteWnd(QWidget* mainDialog)
    : QWidget(mainDialog, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), mainDialog_(mainDialog) {
  setObjectName("CPaletteWnd");
  setAttribute(Qt::WA_DeleteOnClose);
  // The row height is settled here once, with 96 DPI when the widget reports none.
  const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
  list_ = new PalListBox(this, PaletteRowHeight(dpi));
  list_->setItemDelegate(new PalRowDelegate(this));
}

CPaletteWnd::~CPaletteWnd() { StorePlacement(); }

bool CPaletteWnd::Show(RenderParams& symbols) {
  const std::u16string title = symbols.GetTitle();
  // A visible old window writes its placement while closing, so this must come before the profile
  // is read below.
  if (IsPaletteWindowOpen(title)) ClosePaletteWindow(title);
  // The clone lets the rows be painted after the caller's set has changed or gone.
  symbols_.reset(CloneSymbolSet(symbols));
  setWindowTitle(QString::fromStdU16String(title));
  Fill();
  const int xPos = QyGetProfileInt(kSection, u"XPos", -1);
  const int yPos = QyGetProfileInt(kSection, u"YPos", -1);
  const int xSize = QyGetProfileInt(kSection, u"XSize", -1);
  const int ySize = QyGetProfileInt(kSection, u"YSize", -1);
  // Without a main dialog a 1280 by 800 area at the origin takes its place. Edges are passed as
  // left plus width because QRect::right() is one less: 1279 for this area.
  const QRect m = mainDialog_ != nullptr ? mainDialog_->frameGeometry() : QRect(0, 0, 1280, 800);
  const PalettePlace place =
      PalettePlacement(xPos, yPos, xSize, ySize, m.left(), m.top(), m.left() + m.width(), m.top() + m.height());
  resize(place.width, place.height);
  move(place.left, place.top);
  show();
  Registry().insert({title, QPointer<CPaletteWnd>(this)});
  return true;
}

void CPaletteWnd::Fill() {
  list_->clear();
  if (!symbols_) return;
  for (int i = 0; i < symbols_->GetPntPatCount(); ++i) {
    // Constructing the item with the list as parent also appends it, so rows follow the pattern
    // order.
    auto* row = new QListWidgetItem(list_);
    row->setData(Qt::UserRole, i);
    row->setSizeHint(QSize(kCaptionLeft, list_->RowHeight()));
  }
}

QImage CPaletteWnd::RowImage(int row, int width) const {
  const int height = list_->RowHeight();
  // At least one pixel each way, as a QImage with a zero side would be null and could not be
  // painted on.
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  image.fill(Background());
  PntPatEntry* entry = symbols_ ? symbols_->GetPntPatAt(row) : nullptr;
  if (entry == nullptr) return image;
  // Works on a copy of the record, so setting Factor below does not alter the set's entry.
  PntPat pattern = entry->Rec;
  const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
  const int boxW = kPaletteSymbolBox, boxH = height - 2 * kBoxInset;
  QImage symbol;
  // The low two bits choose the drawing: 1 scales by the image data, 2 by the vector extents.
  // Other values leave the symbol null, and the row shows its caption alone.
  const int kind = GetPntPatKind(&pattern) & 3;
  if (kind == 1) {
    const double scale = PaletteImageScale(pattern.PatternData, pattern.PatternSize, height);
    pattern.Factor = 1;
    if (scale > 0) symbol = SymbolBox(pattern, boxW, boxH, scale, dpi);
  } else if (kind == 2 && pattern.PatternData != nullptr && pattern.PatternSize >= kVectorRotationOffset + 4) {
    // The window's own copy stands upright.
    const float upright = 0;
    // The branch requires at least 44 bytes, which covers this float at bytes 40 to 43 and the
    // extents read next, which end at byte 39.
    std::memcpy(pattern.PatternData + kVectorRotationOffset, &upright, sizeof upright);
    const double scale = PaletteVectorScale(ExtentMm(pattern.PatternData, 0), ExtentMm(pattern.PatternData, 1), dpi, height);
    // The pattern's own factor is divided out of the scale: scale 3 with factor 2 passes 1.5. A
    // factor of zero or less counts as 1, which avoids a division by zero.
    const double factor = pattern.Factor > 0 ? pattern.Factor : 1.0;
    if (scale > 0) symbol = SymbolBox(pattern, boxW, boxH, scale / factor, dpi);
  }
  QPainter painter(&image);
  if (!symbol.isNull()) painter.drawImage(kBoxInset, kBoxInset, symbol);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(QRect(kCaptionLeft, 0, width - kCaptionLeft, height), Qt::AlignCenter | Qt::TextSingleLine,
                   QString::fromStdU16String(pattern.Caption));
  return image;
}

void CPaletteWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  list_->setGeometry(rect());
}

void CPaletteWnd::closeEvent(QCloseEvent* event) {
  StorePlacement();
  QWidget::closeEvent(event);
}

void CPaletteWnd::StorePlacement() {
  // A hidden window has no placement worth keeping and leaves stored_ unset. A minimised or
  // maximised one sets it but writes nothing, so the earlier values stay.
  if (stored_ || !isVisible()) return;
  stored_ = true;
  if (isMinimized() || isMaximized()) return;
  const QRect m = mainDialog_ != nullptr ? mainDialog_->frameGeometry() : QRect();
  const QRect w = frameGeometry();
  // Offsets from the main dialog, so the legend follows it to a new place: a dialog at 100 and a
  // window at 130 store 30. Position is that of the frame while size is that of the client area,
  // matching move() and resize() in Show.
  QyWriteProfileInt(kSection, u"XPos", w.left() - m.left());
  QyWriteProfileInt(kSection, u"YPos", w.top() - m.top());
  QyWriteProfileInt(kSection, u"XSize", width());
  QyWriteProfileInt(kSection, u"YSize", height());
}

CPaletteWnd* FindPaletteWindow(const std::u16string& title) {
  auto it = Registry().find(title);
  // Null both for an unknown title and for an entry whose window has been destroyed.
  return it != Registry().end() ? it->second.data() : nullptr;
}

bool IsPaletteWindowOpen(const std::u16string& title) { return FindPaletteWindow(title) != nullptr; }

void ClosePaletteWindow(const std::u16string& title) {
  if (CPaletteWnd* window = FindPaletteWindow(title)) window->close();
  // Drops every entry of the title, not just the one closed. The window itself is deleted later by
  // Qt, as WA_DeleteOnClose defers it to the event loop.
  Registry().erase(title);
}
