// QyDialogBase: the base of every dialog of the program, a QDialog built from
// a template of ours keyed by its template id.
//
// What it adds to the plain dialog: the placement kept per settings section
// (modes 1 and 2: "XPos", "YPos", "XSize", "YSize", "Zoom", "DlgPosMode"),
// the font policy of section "SystemEnvMgr", a minimum size of the template's
// size for resizable dialogs, a vertical scroll bar for fixed dialogs taller
// than the screen, anchors of a dynamic layout, a first-focus control from
// the settings, attached controls replacing template items, and the DdxText
// exchange family.
//
// A dialog calls in its constructor QyDialogBase(templateId, parent),
// SetPlacementMode(mode, section) and EnableResizeFromProfile(section); its
// OnInitDialog calls the base first, then its Attach... and AddLayoutAnchor
// calls. DoModal runs it modally and answers IDOK or IDCANCEL; Create shows
// it modeless and DestroyWindow ends it.
#pragma once
#include <QDialog>
#include <QFont>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/plat_window.h"
#include "platform/plat_ole_types.h"
#include "ui/gui/qy_data_exchange.h"
#include "ui/gui/qy_dialog_base_impl.h"
#include "ui/qy_dialog_placement.h"

struct QyDialogTemplate;
class QyScrollHelper;

// The help of the dialogs (F1, the Help button 57670, the command 57671),
// for a dialog's help id; the application installs it at start-up. Setting
// it answers the one set before; without one a dialog's help does nothing.
using QyDialogHelp = int (*)(unsigned helpId);
QyDialogHelp QySetDialogHelp(QyDialogHelp help);
// The installed help for that id; 0 without one.
int QyShowDialogHelp(unsigned helpId);
constexpr int kQyHelpCommand = 57670, kQyHelpIndexCommand = 57671;

class QyDialogBase : public QDialog, public plat::Window {
 public:
  explicit QyDialogBase(unsigned templateId, QWidget* parent = nullptr);
  ~QyDialogBase() override;

  // The template id, also the dialog's help id.
  unsigned TemplateId() const { return templateId_; }
  const std::u16string& Section() const { return section_; }
  int PlacementMode() const { return placementMode_; }

  // Stores the placement mode and the settings section (null = empty).
  void SetPlacementMode(int mode, const char16_t* section);
  // Switches the dynamic layout on unless the section's "EnableResize" is 0.
  bool EnableResizeFromProfile(const char16_t* section);
  // Registers a control with the dynamic layout: move and size types 0 none,
  // 1 horizontal, 2 vertical, 3 both; ratios in percent per axis. False
  // without such a control or without the layout.
  bool AddLayoutAnchor(int controlId, int moveType, int sizeType, std::pair<int, int> moveRatio = {100, 100},
                       std::pair<int, int> sizeRatio = {100, 100});
  // 0 when it moved the focus to the section's "FirstFocus" control, else 1.
  virtual int SetFirstFocus(const char16_t* section);
  void AllowFileDrop();
  // Sets the program's icon of that number as the window's small and big icon.
  void SetDialogIcon(unsigned iconId);

  // Minimum client size and its enforce flags (the template's size at start).
  int MinWidth() const { return minWidth_; }
  int MinHeight() const { return minHeight_; }
  void SetMinimumTrackSize(int width, int height, bool enforceWidth = true, bool enforceHeight = true);
  // Font flags: bit 0 gives labels the main font's size.
  void SetFontFlags(int flags) { fontFlags_ = flags; }

  // Attach operations: each replaces the item of that id by the library's
  // control and answers it, or null without such an item.
  CShadeButtonST* AttachButton(int controlId, uint32_t imageId);
  CShadeButtonST* AttachMenuButton(int controlId, uint32_t imageId, const std::vector<QyMenuItem>& items);
  CBCGPButtonEx* AttachPlainButton(int controlId);
  QyStaticText* AttachStaticText(int controlId, double fontScale, int format);
  QyImageStatic* AttachImageStatic(int controlId, uint32_t imageId, int maskColour);
  QyCalcEdit* AttachCalcEdit(int controlId, int integerMode);
  QyBrowseDirEdit* AttachBrowseDirEdit(int controlId, const char16_t* title, int option, const char16_t* section,
                                       const char16_t* key);
  QyBrowseFileEdit* AttachBrowseFileEdit(int controlId, const char16_t* filter, const char16_t* title,
                                         int openFlag, const char16_t* defaultExtension, const char16_t* section);
  QyDialogBaseImpl& Impl() { return impl_; }

  // Data exchange (in this order on the original's table of operations).
  virtual void DdxText(QyDataExchange* pDX, int controlId, FILETIME& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, DECIMAL& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, GUID& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, COleDateTime& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, COleCurrency& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, double& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, float& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, char16_t* buffer, int maxLength);
  virtual void DdxText(QyDataExchange* pDX, int controlId, std::u16string& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, unsigned long long& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, long long& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, unsigned long& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, long& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, unsigned int& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, int& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, short& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, unsigned char& value);
  virtual void DdxText(QyDataExchange* pDX, int controlId, double& value, int decimals);

  // Runs DoDataExchange in one direction; false when an exchange failed.
  bool UpdateData(bool saveAndValidate = true);

  // Modal run: the window is built, OnInitDialog runs, the dialog shows and
  // waits; afterwards the window is destroyed (placement saved). Answers the
  // value given to EndDialog (IDOK, IDCANCEL, ...), -1 without a template.
  // A dialog whose OnInitDialog calls EndDialog ends with that value unshown.
  int DoModal();
  // Modeless creation from the template and show; false without a template.
  bool Create(unsigned templateId, QWidget* parent = nullptr);
  // Builds the window from the template without running or showing it, for
  // a dialog that runs its own loop; false without a template.
  bool BuildWindow() { return BuildFromTemplate(); }
  void EndDialog(int result);
  // Escape and the window's close run OnCancel.
  void reject() override;

  QWidget* GetDlgItem(int controlId) const;
  std::u16string GetDlgItemText(int controlId) const;
  void SetDlgItemText(int controlId, const std::u16string& text);

  // The fonts the policy made (default fonts when it changed nothing).
  const QFont& MainFont() const { return mainFont_; }
  const QFont& LabelFont() const { return labelFont_; }
  bool HasScrollBar() const { return scroller_ != nullptr; }

 protected:
  virtual bool OnInitDialog();
  virtual void DoDataExchange(QyDataExchange* /*pDX*/) {}
  virtual void OnOK();
  virtual void OnCancel();
  // A command of a control (button click, menu-button entry); true when handled.
  virtual bool OnCommand(int commandId);

  void OnShowWindow(bool show) override;
  void OnSize(plat::UINT type, int cx, int cy) override;
  void OnDestroy() override;
  // WM_HELP (F1) and the commands 57670 and 57671 show the help of the
  // dialog's help id; WM_HELP answers TRUE.
  plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool BuildFromTemplate();
  void RestorePlacement();
  void SavePlacement();
  void ApplyLayout();
  RECT WindowRect() const;
  void MoveWindowRect(const RECT& rect);

  unsigned templateId_;
  const QyDialogTemplate* template_ = nullptr;
  std::u16string section_;
  int placementMode_ = kQyPlaceNone;
  int minWidth_ = 0, minHeight_ = 0;
  bool enforceWidth_ = true, enforceHeight_ = true;
  int fontFlags_ = 0;
  bool shown_ = false;
  bool built_ = false;
  bool initialising_ = false, endedInInit_ = false;
  bool layoutEnabled_ = false;
  QyDynamicLayout layout_;
  QFont mainFont_, labelFont_;
  QyDialogBaseImpl impl_;
  std::unique_ptr<QyScrollHelper> scroller_;
};

// The font policy on a dialog window (also used by property pages).
void QyApplyDialogFonts(QWidget* window, QFont* mainFont, QFont* labelFont, int flags);
