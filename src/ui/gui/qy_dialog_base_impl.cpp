/*
 * Swaps items of an existing dialog for richer controls. Each attach function builds a control,
 * puts it in the item's place (buttons and statics through ReplaceItem, the calc and browse edits
 * through their own Attach), sets it up and stores it in a list that the destructor empties. A
 * unique_ptr holds the control until the swap has worked, so a failed attach deletes it and
 * returns null. Image ids are decoded into a bitmap or a strip icon, whose pixels are copied from
 * resources into Qt images. Button clicks travel back to the parent as WM_COMMAND messages.
 */
#include "ui/gui/qy_dialog_base_impl.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <QWidget>

#include "foundation/qy_resources.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_bitmap_info.h"
#include "platform/plat_gdi.h"
#include "platform/plat_image_list.h"
#include "platform/gui/plat_window.h"
#include "ui/gui/qy_browse_edits.h"
#include "ui/gui/qy_buttons.h"
#include "ui/gui/qy_calc_edit.h"
#include "ui/gui/qy_dialog_base.h"
#include "ui/gui/qy_static_controls.h"
#include "ui/gui/qy_svg_image_list.h"

// Splits the packed number by size: 0x85 is below 0x1000000 and stays bitmap 0x85, while 0x3000085
// gives strip 0x85 and index 3. A strip index is therefore at least 1, and 0 leaves the kind at
// kNone.
QyImageRef QyDecodeImageId(uint32_t imageId) {
  QyImageRef image;
  if (imageId == 0) return image;
  if (imageId < 0x1000000u) {
    image.kind = QyImageRef::kBitmap;
    image.bitmapId = imageId;
    return image;
  }
  image.kind = QyImageRef::kStripIcon;
  image.bitmapId = imageId & 0xFFFFFFu;
  image.stripIndex = static_cast<int>(imageId >> 24);
  return image;
}

namespace {

// A click on an attached button is the command of its id, sent to the parent
// as the replaced item's click was.
void RouteClicks(QPushButton* button, QWidget* parent) {
  // The id is read once, here, so ReplaceItem must already have given the button its id; a later
  // change of id would not reach the lambda.
  const int id = plat::ControlId(button);
  QObject::connect(button, &QPushButton::clicked, button, [parent, id] {
    // A parent that is not a plat::Window gets no message. The button is the connection's context,
    // so the connection ends with it.
    if (auto* window = dynamic_cast<plat::Window*>(parent)) window->SendMessage(plat::WM_COMMAND, id, 0);
  });
}

// The bitmap resource of that number as an opaque image, scaled to the
// screen's resolution with flag 1; null when there is none.
QImage BitmapResourceImage(unsigned id, int flags = 0) {
  // This function owns the handle from here on and must reach DeleteObject on every path that
  // follows.
  HBITMAP bitmap = QyResources::LoadBitmapHandle(id, flags);
  if (!bitmap) return {};
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  QImage image;
  if (info.bmWidth > 0 && info.bmHeight > 0) {
    image = QImage(info.bmWidth, info.bmHeight, QImage::Format_RGB32);
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = info.bmWidth;
    header.bmiHeader.biHeight = -info.bmHeight;  // rows from the top, as the image holds them
    header.bmiHeader.biPlanes = 1;
    // At 32 bits a row takes exactly width * 4 bytes, which is also the row size of the RGB32
    // image, so GetDIBits can write straight into its buffer.
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = 0;  // uncompressed
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), image.bits(), &header, DIB_RGB_COLORS);
    DeleteDC(dc);
    // A partial copy counts as a failure. The empty image has height 0, so the loop below then
    // does nothing.
    if (rows != info.bmHeight) image = QImage();
    // GetDIBits does not supply an alpha value in the fourth byte, whereas Format_RGB32 expects
    // 0xFF there; without this the pixels could turn transparent in a later conversion to ARGB.
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) row[x] |= 0xFF000000u;
    }
  }
  DeleteObject(bitmap);
  return image;
}

// Image `index` (1-based) of a strip of 16-pixel images with magenta as the
// transparent colour, scaled to the screen's resolution with flag 1; a null
// icon when the strip or the image is missing.
QIcon StripIcon(unsigned stripId, int index, int flags = 0) {
  constexpr int kStripImageWidth = 16;
  CImageList strip;
  std::vector<std::uint32_t> pixels;
  // The tests run from left to right: the strip has to be loaded before its pixels are asked for,
  // and index 0 is turned away before index - 1 could become negative.
  if (!QyResources::LoadImageList(stripId, &strip, kStripImageWidth, RGB(255, 0, 255), flags) || index < 1 ||
      !strip.GetImagePixels(index - 1, &pixels))
    return {};
  const QImage image(reinterpret_cast<const uchar*>(pixels.data()), strip.Width(), strip.Height(),
                     QImage::Format_ARGB32);
  // The QImage above only borrows the memory of the local vector. The deep copy gives the icon
  // pixels that outlive this function.
  return QIcon(QPixmap::fromImage(image.copy()));
}

// A bitmap with the pixels of its transparent colour cleared.
QImage KeyedOut(const QImage& bitmap, QRgb key) {
  // The conversion adds the alpha channel that the source may lack. The comparison ignores alpha,
  // so a key from qRgb matches whatever the top byte holds, and a matching pixel becomes 0, fully
  // transparent.
  QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) row[x] = 0;
  }
  return image;
}

// The drop-down arrow of a menu button without an image: a 16 x 16 bitmap
// in yellow, its transparent colour, with a filled triangle pointing down.
QImage MenuArrowBitmap() {
  QImage bitmap(16, 16, QImage::Format_RGB32);
  bitmap.fill(qRgb(255, 255, 0));
  QPainter painter(&bitmap);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(64, 64, 128));
  const QPoint corners[] = {{2, 3}, {8, 14}, {14, 3}};
  painter.drawPolygon(corners, 3);
  // The painter must let go of the bitmap before its pixels are read. Antialiasing is off by
  // default, so the triangle's edge leaves no half-yellow pixels that would escape the key.
  painter.end();
  return KeyedOut(bitmap, qRgb(255, 255, 0));
}

template <typename T>
T* Keep(std::vector<QPointer<T>>& list, std::unique_ptr<T> control) {
  // Ownership passes from the unique_ptr to the list. The returned pointer is for use only; the
  // caller must not delete it.
  T* raw = control.release();
  list.emplace_back(raw);
  return raw;
}

template <typename T>
void DeleteAll(std::vector<QPointer<T>>& list) {
  // A QPointer turns null when Qt deletes its control along with the parent window, and deleting
  // null does nothing, so no control is freed twice.
  for (QPointer<T>& control : list) delete control.data();
  list.clear();
}

}  // namespace

QyDialogBaseImpl::~QyDialogBaseImpl() {
  DeleteAll(shadeButtons_);
  DeleteAll(fileEdits_);
  DeleteAll(dirEdits_);
  DeleteAll(calcEdits_);
  DeleteAll(kitButtons_);
  DeleteAll(imageStatics_);
  DeleteAll(staticTexts_);
}

bool QyDialogBaseImpl::ReplaceItem(QWidget* parent, int controlId, QWidget* replacement) {
  QWidget* item = plat::FindDlgItem(parent, controlId);
  // Without the second test, a replacement that already sits in the dialog under this id would be
  // deleted as its own predecessor.
  if (!item || item == replacement) return false;
  // The parent comes first: geometry is relative to it, stackUnder works only between siblings,
  // and setParent hides the widget, which is why visibility is set near the end.
  replacement->setParent(parent);
  replacement->setGeometry(item->geometry());
  plat::SetControlId(replacement, controlId);
  plat::SetWindowClassName(replacement, plat::WindowClassName(item));
  replacement->setFont(item->font());
  replacement->setEnabled(item->isEnabled());
  replacement->setFocusPolicy(item->focusPolicy());
  plat::SetWindowText(replacement, plat::GetWindowText(item));
  replacement->stackUnder(item);
  if (auto* oldButton = qobject_cast<QPushButton*>(item)) {
    if (auto* newButton = qobject_cast<QPushButton*>(replacement)) newButton->setDefault(oldButton->isDefault());
  }
  // The replacement follows the item in the tab chain, so it inherits the item's position once the
  // item is deleted.
  QWidget::setTabOrder(item, replacement);
  // isHidden tells whether the item itself was hidden. isVisible would also be false while the
  // dialog is not yet on screen, and the replacement would then stay hidden.
  replacement->setVisible(!item->isHidden());
  // Everything taken from the item has been copied by now. Pointers to it held elsewhere dangle
  // from here on.
  delete item;
  return true;
}

CShadeButtonST* QyDialogBaseImpl::AttachButton(QWidget* parent, int controlId, uint32_t imageId) {
  return AttachShadeButton(parent, controlId, imageId, buttonKind_);
}

CShadeButtonST* QyDialogBaseImpl::AttachShadeButton(QWidget* parent, int controlId, uint32_t imageId,
                                                    int shadeStyle) {
  if (!parent) return nullptr;
  auto button = std::make_unique<CShadeButtonST>();
  // On failure the button has not been given a parent, so the unique_ptr is its sole owner and
  // deletes it.
  if (!ReplaceItem(parent, controlId, button.get())) return nullptr;
  button->SetFlat(false);
  // An icon of a strip pairs the scaled strip's icon with the next strip's
  // unscaled one; a bitmap is scaled, light grey transparent.
  const QyImageRef ref = QyDecodeImageId(imageId);
  if (ref.kind == QyImageRef::kStripIcon) {
    // For image id 0x2000040 this takes image 2 of strip 0x40, scaled, and image 2 of strip 0x41,
    // unscaled.
    button->SetIcons(StripIcon(ref.bitmapId, ref.stripIndex, 1), StripIcon(ref.bitmapId + 1, ref.stripIndex));
  } else if (ref.kind == QyImageRef::kBitmap) {
    // A missing bitmap is no failure: the button is attached all the same, without a picture.
    const QImage bitmap = BitmapResourceImage(ref.bitmapId, 1);
    if (!bitmap.isNull()) button->SetBitmap(KeyedOut(bitmap, qRgb(192, 192, 192)));
  }
  button->SetShade(shadeStyle, 8, 10, 0, 0);
  RouteClicks(button.get(), parent);
  return Keep(shadeButtons_, std::move(button));
}

CShadeButtonST* QyDialogBaseImpl::AttachMenuButton(QWidget* parent, int controlId, uint32_t imageId,
                                                   const std::vector<QyMenuItem>& items) {
  CShadeButtonST* button = AttachShadeButton(parent, controlId, imageId, std::clamp(buttonKind_, 0, 8));
  if (!button) return nullptr;
  button->SetMenuItems(items);
  // With id 0 AttachShadeButton has set no picture, so the drawn arrow takes the free place.
  if (imageId == 0) button->SetBitmap(MenuArrowBitmap(), true);
  return button;
}

CBCGPButtonEx* QyDialogBaseImpl::AttachPlainButton(QWidget* parent, int controlId) {
  if (!parent) return nullptr;
  auto button = std::make_unique<CBCGPButtonEx>();
  if (!ReplaceItem(parent, controlId, button.get())) return nullptr;
  RouteClicks(button.get(), parent);
  return Keep(kitButtons_, std::move(button));
}

namespace {

using PictureSource = const QImage* (*)(const std::u16string& name, int index, int size);

// A kit button over the item with the list's picture, the tooltip and the
// display settings of the flags.
}  // namespace

plat::UINT DlgButtonToolTipMessage() {
  // The static is set on the first call, so later calls return the same number without registering
  // again.
  static const plat::UINT message = plat::RegisterWindowMessage(u"QyDialogGetDlgButtonToolTipText");
  return message;
}

namespace {

CBCGPButtonEx* DressPictureButton(CBCGPButtonEx* button, const char16_t* listName, int imageIndex, int size,
                                  PictureSource source, const char16_t* tooltip, const char16_t* description,
                                  unsigned flags, plat::WPARAM askWith) {
  // A null button passes through, which lets the callers nest the attach call in the argument list
  // without testing it.
  if (button == nullptr) return nullptr;
  if (listName && *listName) {
    // The button already has the item's geometry here. With a content height of 30 and no size
    // given, the side is 30 * 2 / 3 = 20.
    const int side = size > 0 ? size : button->contentsRect().height() * 2 / 3;
    // The picture stays the property of its source: it is copied into the pixmap and not deleted
    // here.
    if (const QImage* picture = source(listName, imageIndex, side); picture && !picture->isNull()) {
      button->setIcon(QIcon(QPixmap::fromImage(*picture)));
      button->setIconSize(picture->size());
    }
  }
  // The description only extends a tooltip. Without a tooltip it is dropped and the main window is
  // asked instead.
  if (tooltip && *tooltip) {
    QString tip = QString::fromStdU16String(tooltip);
    if (description && *description) tip += QStringLiteral("\n") + QString::fromStdU16String(description);
    button->setToolTip(tip);
  } else if (auto* main = dynamic_cast<plat::Window*>(plat::MainWindow())) {
    // The main window may give the button its tooltip.
    main->SendMessage(DlgButtonToolTipMessage(), askWith, reinterpret_cast<plat::LPARAM>(button));
  }
  // Flags 0x124 read from the right: 4 is the border style, 2 gives SetTextAlignment(1), and 1
  // gives SetImagePosition(1). Flags 0 give border 3 and leave text and picture as the button had
  // them.
  const int border = static_cast<int>(flags & 0xF);
  button->SetBorderStyle(border >= 1 && border <= 4 ? border : 3);
  button->setFlat(button->BorderStyle() == 2 || button->BorderStyle() == 4);
  const int text = static_cast<int>(flags >> 4 & 0xF);
  if (text >= 1 && text <= 3) button->SetTextAlignment(text - 1);
  const int picture = static_cast<int>(flags >> 8 & 0xF);
  if (picture == 1 || picture == 2) button->SetImagePosition(picture);
  return button;
}

}  // namespace

CBCGPButtonEx* QyDialogBaseImpl::AttachSvgButton(QWidget* parent, int controlId, const char16_t* svgName,
                                                 int imageIndex, int size, const char16_t* tooltip,
                                                 const char16_t* description, unsigned flags) {
  // The main window is asked with the dialog's help id (its template id).
  const auto* dialog = dynamic_cast<const QyDialogBase*>(parent);
  // A parent that is not a QyDialogBase sends 0 in place of the template id.
  return DressPictureButton(AttachPlainButton(parent, controlId), svgName, imageIndex, size, &QySvgListPicture,
                            tooltip, description, flags, dialog ? dialog->TemplateId() : 0);
}

CBCGPButtonEx* QyDialogBaseImpl::AttachImageListButton(QWidget* parent, int controlId, const char16_t* listName,
                                                       int imageIndex, int size, const char16_t* tooltip,
                                                       const char16_t* title, unsigned flags) {
  // The main window is asked with the parent window.
  return DressPictureButton(AttachPlainButton(parent, controlId), listName, imageIndex, size, &QyImageListBitmap,
                            tooltip, title, flags, reinterpret_cast<plat::WPARAM>(parent));
}

QyStaticText* QyDialogBaseImpl::AttachStaticText(QWidget* parent, int controlId, double fontScale, int format) {
  if (!parent) return nullptr;
  QWidget* item = plat::FindDlgItem(parent, controlId);
  if (!item) return nullptr;
  // The text has to be fetched now, because ReplaceItem deletes the item.
  const QString text = plat::GetWindowText(item);
  auto label = std::make_unique<QyStaticText>();
  if (!ReplaceItem(parent, controlId, label.get())) return nullptr;
  label->SetText(text);
  // ReplaceItem sets the item's font on the label, so scaling before it would be overwritten.
  label->ScaleFont(fontScale);
  label->SetFormat(format);
  return Keep(staticTexts_, std::move(label));
}

QyImageStatic* QyDialogBaseImpl::AttachImageStatic(QWidget* parent, int controlId, uint32_t imageId,
                                                   int maskColour) {
  if (!parent) return nullptr;
  auto image = std::make_unique<QyImageStatic>();
  if (!ReplaceItem(parent, controlId, image.get())) return nullptr;
  // Unlike the shade buttons, this loads the image unscaled and passes the mask colour on instead
  // of clearing pixels here. An id of 0 leaves the control without an image.
  const QyImageRef ref = QyDecodeImageId(imageId);
  if (ref.kind == QyImageRef::kBitmap)
    image->SetImageList(BitmapResourceImage(ref.bitmapId), 0, 0, maskColour);
  else if (ref.kind == QyImageRef::kStripIcon)
    image->SetIcon(StripIcon(ref.bitmapId, ref.stripIndex));
  return Keep(imageStatics_, std::move(image));
}

QyCalcEdit* QyDialogBaseImpl::AttachCalcEdit(QWidget* parent, int controlId, int integerMode) {
  if (!parent) return nullptr;
  auto edit = std::make_unique<QyCalcEdit>();
  if (!edit->Attach(controlId, parent, 10, integerMode)) return nullptr;
  return Keep(calcEdits_, std::move(edit));
}

QyBrowseDirEdit* QyDialogBaseImpl::AttachBrowseDirEdit(QWidget* parent, int controlId, const char16_t* title,
                                                       int option, const char16_t* section, const char16_t* key) {
  if (!parent) return nullptr;
  auto edit = std::make_unique<QyBrowseDirEdit>();
  if (!edit->Attach(controlId, parent, title, option, section, key)) return nullptr;
  return Keep(dirEdits_, std::move(edit));
}

QyBrowseFileEdit* QyDialogBaseImpl::AttachBrowseFileEdit(QWidget* parent, int controlId, const char16_t* filter,
                                                         const char16_t* title, int openFlag,
                                                         const char16_t* defaultExtension,
                                                         const char16_t* section) {
  if (!parent) return nullptr;
  auto edit = std::make_unique<QyBrowseFileEdit>();
  if (!edit->Attach(controlId, parent, filter, title, defaultExtension, section, nullptr)) return nullptr;
  // The open flag is no argument of Attach, so it is set separately, once the edit is in place.
  edit->SetOpenFlag(openFlag);
  return Keep(fileEdits_, std::move(edit));
}

void QyDialogBaseImpl::AllowFileDrop(QWidget* window) {
  if (window) window->setAcceptDrops(true);
}

// Adds up list entries. An entry stays counted after its control has gone with the parent window,
// since the lists are emptied only by the destructor.
size_t QyDialogBaseImpl::AttachedCount() const {
  return shadeButtons_.size() + fileEdits_.size() + dirEdits_.size() + calcEdits_.size() + kitButtons_.size() +
         imageStatics_.size() + staticTexts_.size();
}
