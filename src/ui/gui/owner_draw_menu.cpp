/*
 * Draws a popup menu with large, touch-sized items: an image box on the left, the text beside it,
 * and a framed box for checked items. The menu holds the texts, images, font and measured sizes,
 * and its private proxy style reads them back whenever Qt asks for an item's size or painting.
 * Callers append the items first and then call MeasureItems, which fixes the sizes and font.
 * Refresh copies texts and images onto the actions by item id, and id 0 stands for a separator or
 * for no choice.
 */
#include "ui/gui/owner_draw_menu.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

// The menu's colours, as colour references 0xBBGGRR.
QColor FromColorRef(unsigned c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
constexpr unsigned kItemBack = 0xF7F8F9, kSeparatorBack = 0xC8C8C8, kDisabledFill = 0xC0C0C0,
                   kSelectedFill = 0xE3CECF, kCheckedBox = 0xC8FFFF, kDarkEdge = 0x808080, kLightEdge = 0xC8C8C8,
                   kDisabledText = 0x808080, kSelectedText = 0xFF0000;
constexpr int kSeparatorHeight = 8;

// The image centred in the box, magenta transparent.
void DrawCentred(QPainter& painter, const QRect& box, QPixmap image) {
  // The mask is set before any scaling, because smooth scaling would blend magenta into the edge
  // pixels and they would no longer match.
  if (image.isNull()) return;
  image.setMask(image.createMaskFromColor(QColor(255, 0, 255)));
  if (image.width() > box.width() || image.height() > box.height())
    image = image.scaled(box.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // QRect's centre rounds down for even sizes, which the + 1 makes up for: a 20-pixel image in a
  // box from 0 to 27 starts at 13 - 10 + 1 = 4, with 4 pixels free on either side.
  painter.drawPixmap(box.center().x() - image.width() / 2 + 1, box.center().y() - image.height() / 2 + 1, image);
}

}  // namespace

// The style keeps a plain pointer to the menu that owns it, so the two have to end together.
class OwnerDrawMenuStyle : public QProxyStyle {
 public:
  explicit OwnerDrawMenuStyle(COwnerDrawMenu* menu) : menu_(menu) {}

  // With no panel frame or margins the items fill the popup from edge to edge.
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
      case PM_MenuPanelWidth:
      case PM_MenuHMargin:
      case PM_MenuVMargin:
      case PM_MenuDesktopFrameWidth: return 0;
      default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    // The size Qt proposes for an item is ignored; width and height come from the last
    // MeasureItems, apart from the fixed separator height.
    if (type != CT_MenuItem) return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const bool separator = item != nullptr && item->menuItemType == QStyleOptionMenuItem::Separator;
    return QSize(menu_->itemWidth_, separator ? kSeparatorHeight : menu_->itemHeight_);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
      painter->fillRect(option->rect, FromColorRef(kItemBack));
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Everything but real menu items falls back to the base style, except the empty area, which
    // gets the item background so that no other colour shows.
    if (element != CE_MenuItem || item == nullptr) {
      if (element == CE_MenuEmptyArea) {
        painter->fillRect(option->rect, FromColorRef(kItemBack));
        return;
      }
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    const QRect r = item->rect;
    // Pen, brush, font and render hints change below, so every way out from here has to call
    // restore.
    painter->save();
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
      painter->fillRect(r, FromColorRef(kSeparatorBack));
      painter->restore();
      return;
    }
    painter->fillRect(r, FromColorRef(kItemBack));
    const bool enabled = item->state & State_Enabled;
    const bool selected = item->state & State_Selected;
    const QRect inside = r.adjusted(1, 1, -1, -1);
    // Disabled takes precedence over selected, here and in the text colour.
    if (!enabled)
      painter->fillRect(inside, FromColorRef(kDisabledFill));
    else if (selected)
      painter->fillRect(inside, FromColorRef(kSelectedFill));
    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is shrunk
    // to keep the outline within the item.
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    // The image box: 3 pixels inside the left, top and bottom edges, to the
    // item height - 4 from the left edge.
    const int h = menu_->itemHeight_;
    // Both corners are inclusive. For an item 40 high at the origin the box runs from 3 to 36 both
    // ways, a square of 34.
    const QRect box(QPoint(r.left() + 3, r.top() + 3), QPoint(r.left() + h - 4, r.bottom() - 3));
    const QPixmap image = item->icon.isNull() ? QPixmap() : item->icon.pixmap(box.size());
    // A checked item shows its own image if it has one, then the menu's check image, then the
    // tick.
    if (item->checked) {
      painter->fillRect(box, FromColorRef(kCheckedBox));
      if (!image.isNull() || !menu_->checkImage_.isNull()) {
        DrawCentred(*painter, box, image.isNull() ? menu_->checkImage_ : image);
      } else {
        // No check picture to be had: a drawn tick.
        painter->setPen(QPen(QColor(0, 128, 0), std::max(2, box.height() / 8)));
        painter->setRenderHint(QPainter::Antialiasing);
        // The points are fractions of the box, so the tick scales with the item height.
        painter->drawPolyline(QPolygonF({QPointF(box.left() + box.width() * 0.2, box.top() + box.height() * 0.55),
                                         QPointF(box.left() + box.width() * 0.42, box.top() + box.height() * 0.78),
                                         QPointF(box.left() + box.width() * 0.8, box.top() + box.height() * 0.25)}));
        painter->setRenderHint(QPainter::Antialiasing, false);
      }
      // A sunken two-pixel frame.
      for (int i = 0; i < 2; ++i) {
        // The rings lie one and two pixels outside the box. The box's 3-pixel inset leaves room
        // for them inside the item's outline.
        const QRect edge = box.adjusted(-i - 1, -i - 1, i + 1, i + 1);
        painter->setPen(FromColorRef(kDarkEdge));
        painter->drawLine(edge.topLeft(), edge.topRight());
        painter->drawLine(edge.topLeft(), edge.bottomLeft());
        painter->setPen(FromColorRef(kLightEdge));
        painter->drawLine(edge.bottomLeft(), edge.bottomRight());
        painter->drawLine(edge.topRight(), edge.bottomRight());
      }
    } else if (!image.isNull()) {
      painter->fillRect(box, Qt::white);
      DrawCentred(*painter, box, image);
    }
    if (!item->text.isEmpty()) {
      painter->setFont(menu_->font_);
      painter->setPen(!enabled ? FromColorRef(kDisabledText) : selected ? FromColorRef(kSelectedText) : QColor(Qt::black));
      // Text starts 8 pixels after a column as wide as the item is high. With height 40 and no
      // wide check image, MeasureItems gives a width of widest + 52, which leaves widest + 4 for
      // the text.
      const QRect text(r.left() + h + 8, r.top(), r.width() - h - 8, r.height());
      painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item->text);
    }
    painter->restore();
  }

 private:
  COwnerDrawMenu* menu_;
};

// QWidget::setStyle does not take ownership, so the menu holds the style itself.
COwnerDrawMenu::COwnerDrawMenu(QWidget* parent) : QMenu(parent), style_(std::make_unique<OwnerDrawMenuStyle>(this)) {
  setObjectName("COwnerDrawMenu");
  setStyle(style_.get());
}

// The style member is destroyed before the QMenu base, so it is detached first; otherwise the base
// destructor could still reach a deleted style.
COwnerDrawMenu::~COwnerDrawMenu() { setStyle(nullptr); }

// The action starts without text; Refresh fills it in by the id stored as its data. Items are made
// checkable, and a caller that wants plain ones switches that off. For id 0 the other two
// arguments have no effect.
QAction* COwnerDrawMenu::AppendItem(int id, bool checked, bool enabled) {
  if (id == 0) return addSeparator();
  QAction* action = addAction(QString());
  action->setData(id);
  action->setCheckable(true);
  action->setChecked(checked);
  action->setEnabled(enabled);
  return action;
}

int COwnerDrawMenu::ItemId(const QAction* action) {
  return action != nullptr && !action->isSeparator() ? action->data().toInt() : 0;
}

void COwnerDrawMenu::MeasureItems(const QFont& font, const std::map<int, std::u16string>& texts) {
  texts_ = texts;
  font_ = font;
  const QFontMetrics metrics(font_);
  int widest = 0, highest = 0;
  for (QAction* action : actions()) {
    const auto found = texts_.find(ItemId(action));
    // Items missing from the map do not affect the size.
    if (action->isSeparator() || found == texts_.end()) continue;
    const QString text = QString::fromStdU16String(found->second);
    widest = std::max(widest, metrics.horizontalAdvance(text));
    highest = std::max(highest, metrics.height());
  }
  // One and a half line heights, at least 32, plus 8: a line of 20 gives 32 + 8 = 40, a line of 30
  // gives 45 + 8 = 53. With no texts at all the height is 40.
  itemHeight_ = std::max(32, highest * 15 / 10) + 8;
  const int column = std::max(checkImage_.width(), itemHeight_ - 4);
  itemWidth_ = widest + column + 16;
  Refresh();
}

void COwnerDrawMenu::SetItemImages(const std::map<int, QPixmap>& images) {
  images_ = images;
  Refresh();
}

// The picture's width enters the item width in MeasureItems, so set it before measuring.
void COwnerDrawMenu::SetCheckImage(const QPixmap& image) { checkImage_ = image; }

// An item whose id is in neither map loses its text and icon, so each new map replaces the
// previous one completely.
void COwnerDrawMenu::Refresh() {
  for (QAction* action : actions()) {
    if (action->isSeparator()) continue;
    const int id = ItemId(action);
    const auto text = texts_.find(id);
    action->setText(text == texts_.end() ? QString() : QString::fromStdU16String(text->second));
    const auto image = images_.find(id);
    action->setIcon(image == images_.end() ? QIcon() : QIcon(image->second));
  }
}

// The popup's own size is subtracted so that its bottom right corner lands on the point: a 200 x
// 120 menu for (500, 400) is asked to open at (300, 280). exec waits for the choice and returns
// null when the menu is dismissed, which ItemId turns into 0.
int COwnerDrawMenu::ChooseAtBottomRight(QPoint at) {
  const QSize size = sizeHint();
  return ItemId(exec(at - QPoint(size.width(), size.height())));
}
