// QyDialogBaseImpl: replaces items of a dialog by the library's own controls
// once the dialog's window exists, and owns those controls. A replacement
// takes the item's place: same parent, id, geometry, text, font and stacking
// position; the item itself goes. Attached controls are deleted with this
// object (a control already gone with its parent window is skipped).
#pragma once
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/plat_window.h"

class QWidget;
class CShadeButtonST;
class CBCGPButtonEx;
class QyStaticText;
class QyImageStatic;
class QyCalcEdit;
class QyBrowseDirEdit;
class QyBrowseFileEdit;

// An entry of a menu button's drop-down list; a negative id is a separator.
struct QyMenuItem {
  int id = 0;
  std::u16string text;
};

// An image id: 0 none; 1..0xFFFFFF a bitmap resource; 0x1000000 and above the
// icon at the 1-based index in the top byte of the 16-pixel strip whose
// bitmap id is the low 24 bits.
struct QyImageRef {
  enum Kind { kNone, kBitmap, kStripIcon } kind = kNone;
  uint32_t bitmapId = 0;
  int stripIndex = 0;  // 1-based
};
QyImageRef QyDecodeImageId(uint32_t imageId);

// The registered message "QyDialogGetDlgButtonToolTipText" that a picture
// button attached without a tooltip sends to the main window (wParam the
// dialog's template id for SVG buttons, the parent window for image-list
// buttons; lParam the button), so that the main window can give its tooltip.
plat::UINT DlgButtonToolTipMessage();

class QyDialogBaseImpl {
 public:
  QyDialogBaseImpl() = default;
  virtual ~QyDialogBaseImpl();
  QyDialogBaseImpl(const QyDialogBaseImpl&) = delete;
  QyDialogBaseImpl& operator=(const QyDialogBaseImpl&) = delete;

  CShadeButtonST* AttachButton(QWidget* parent, int controlId, uint32_t imageId);
  CShadeButtonST* AttachShadeButton(QWidget* parent, int controlId, uint32_t imageId, int shadeStyle);
  CShadeButtonST* AttachMenuButton(QWidget* parent, int controlId, uint32_t imageId,
                                   const std::vector<QyMenuItem>& items);
  CBCGPButtonEx* AttachPlainButton(QWidget* parent, int controlId);
  // The picture of the index in the vector image list of that name, drawn
  // at the size (0: a square of two thirds of the button's height) for this
  // size; flags: bits 0-3 the border (1 three-dimensional, 2 flat, 3
  // semi-flat, 4 none, others semi-flat), bits 4-7 the text (1 left, 2 right,
  // 3 centred), bits 8-11 the picture (1 above the text, 2 on its right).
  CBCGPButtonEx* AttachSvgButton(QWidget* parent, int controlId, const char16_t* svgName, int imageIndex,
                                 int size, const char16_t* tooltip, const char16_t* description, unsigned flags);
  // The same with the list's picture kept under its name and index alone
  // (QyImageListBitmap): drawn at the first size asked for.
  CBCGPButtonEx* AttachImageListButton(QWidget* parent, int controlId, const char16_t* listName, int imageIndex,
                                       int size, const char16_t* tooltip, const char16_t* title, unsigned flags);
  QyStaticText* AttachStaticText(QWidget* parent, int controlId, double fontScale, int format);
  QyImageStatic* AttachImageStatic(QWidget* parent, int controlId, uint32_t imageId, int maskColour);
  QyCalcEdit* AttachCalcEdit(QWidget* parent, int controlId, int integerMode);
  QyBrowseDirEdit* AttachBrowseDirEdit(QWidget* parent, int controlId, const char16_t* title, int option,
                                       const char16_t* section, const char16_t* key);
  QyBrowseFileEdit* AttachBrowseFileEdit(QWidget* parent, int controlId, const char16_t* filter,
                                         const char16_t* title, int openFlag, const char16_t* defaultExtension,
                                         const char16_t* section);
  void AllowFileDrop(QWidget* window);

  // How many controls of all kinds it owns.
  size_t AttachedCount() const;

  // Moves `replacement` into the place of the dialog item: geometry, id,
  // window class, text, font, visibility and stacking; deletes the item.
  // False (and nothing done) when the parent has no such item.
  static bool ReplaceItem(QWidget* parent, int controlId, QWidget* replacement);

 private:
  int buttonKind_ = 0;
  std::vector<QPointer<CShadeButtonST>> shadeButtons_;
  std::vector<QPointer<QyBrowseFileEdit>> fileEdits_;
  std::vector<QPointer<QyBrowseDirEdit>> dirEdits_;
  std::vector<QPointer<QyCalcEdit>> calcEdits_;
  std::vector<QPointer<CBCGPButtonEx>> kitButtons_;
  std::vector<QPointer<QyImageStatic>> imageStatics_;
  std::vector<QPointer<QyStaticText>> staticTexts_;
};
