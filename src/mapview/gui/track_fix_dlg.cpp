/*
 * Keeps the single confirm and cancel panel of the map tools and passes its button presses to the
 * current tool. ShowTrackFixDlg creates, replaces or destroys the panel, and g_panel is the one
 * record of it. A press goes from OnCommand through Press, where ReportOf turns the button into a
 * report for OrvTrack::OnFixPanel. The panel does not close itself on a press.
 */
#include "mapview/gui/track_fix_dlg.h"

#include <QKeyEvent>
#include <QPushButton>

#include "mapview/orv_track.h"
#include "platform/gui/plat_controls.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

namespace {

// 40 x 74 dialog units at the dialog font's 96-dpi base units (6 x 13):
// two buttons of 40 x 36 units, the second at 38 units down.
constexpr int kClientWidth = 60;
constexpr int kClientHeight = 120;
// A vertical dialog unit is an eighth of the base height: 36 * 13 / 8 = 58.5, taken as 59, and 38
// * 13 / 8 = 61.75, taken as 62.
constexpr int kButtonHeight = 59;
constexpr int kCancelTop = 62;
constexpr char16_t kConfirmText[] = u"確\r\n定";
constexpr char16_t kCancelText[] = u"取\r\n消";

// The QPointer turns null by itself if the panel is deleted elsewhere, for example along with its
// parent.
QPointer<CZQShapeFixDlg> g_panel;

void DestroyPanel() {
  if (!g_panel) return;
  CZQShapeFixDlg* panel = g_panel;
  // Cleared before the window goes, so TrackFixDlg() no longer hands out a panel that is being
  // torn down.
  g_panel = nullptr;
  panel->DestroyWindow();
  // Deletion is put off to the event loop, so a panel destroyed while one of its own button
  // handlers is running stays valid until that handler returns.
  panel->deleteLater();
}

}  // namespace

CZQShapeFixDlg::CZQShapeFixDlg(int kind, CommandImageFinder findImage)
    : QyDialogBase(kTemplateId, nullptr), kind_(kind), findImage_(std::move(findImage)) {
  setObjectName("CZQShapeFixDlg");
  // The panel appears without taking activation from the window the user is working in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint);
  SetPlacementMode(kQyPlacePosition, u"ZQShapeFixDlg");
}

void CZQShapeFixDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  QyDialogTemplate dialogTemplate;
  dialogTemplate.id = kTemplateId;
  dialogTemplate.width = kClientWidth;
  dialogTemplate.height = kClientHeight;
  QyDialogItem confirm;
  confirm.id = kConfirmId;
  confirm.kind = QyDialogItemKind::kPushButton;
  confirm.text = kConfirmText;
  confirm.width = kClientWidth;
  confirm.height = kButtonHeight;
  // Copies the confirm item for its kind and size; only id, text and top differ.
  QyDialogItem cancel = confirm;
  cancel.id = kCancelId;
  cancel.text = kCancelText;
  cancel.y = kCancelTop;
  dialogTemplate.items = {confirm, cancel};
  QyAddDialogTemplate(kQyMainModule, dialogTemplate);
}

bool CZQShapeFixDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  auto* confirm = qobject_cast<QPushButton*>(GetDlgItem(kConfirmId));
  auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(kCancelId));
  if (confirm == nullptr || cancel == nullptr) return true;
  for (QPushButton* button : {confirm, cancel}) {
    button->setFont(MainFont());
    // With no default or auto-default button, Enter is not turned into a press of either one.
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  confirm->setObjectName("FixConfirm");
  cancel->setObjectName("FixCancel");
  if (findImage_) {
    SetCommandButtonImage(confirm, u"ok.png", findImage_, confirm->size());
    SetCommandButtonImage(cancel, u"cancel.png", findImage_, cancel->size());
  }
  if (kind_ >= 1 && kind_ <= 3) {
    // One large button: the panel loses the confirm button's height.
    confirm->setEnabled(false);
    confirm->hide();
    // The height left is 120 - 62 = 58 pixels, and the cancel button moves to the top to fill it.
    setFixedSize(kClientWidth, kClientHeight - kCancelTop);
    cancel->setGeometry(0, 0, kClientWidth, kClientHeight - kCancelTop);
    // Only the caption changes; the button keeps the id kCancelId, and ReportOf makes its press a
    // confirm.
    if (kind_ == 2) cancel->setText(QString::fromStdU16String(kConfirmText));
    if (kind_ == 3) cancel->setText(QString());
  }
  return true;
}

int CZQShapeFixDlg::ReportOf(int buttonId) const {
  if (buttonId == kConfirmId) return kFixPanelConfirm;
  // The single button of kind 2 is captioned "確定": it confirms.
  if (buttonId == kCancelId) return kind_ == 2 ? kFixPanelConfirm : kFixPanelCancel;
  return 0;
}

// Does nothing for an unknown id or when no tool is current.
void CZQShapeFixDlg::Press(int buttonId) {
  const int report = ReportOf(buttonId);
  if (report == 0) return;
  if (OrvTrack* tool = OrvTrackGetCurrent()) tool->OnFixPanel(report);
}

bool CZQShapeFixDlg::OnCommand(int commandId) {
  if (commandId == kConfirmId || commandId == kCancelId) {
    Press(commandId);
    return true;
  }
  // Neither the default button nor Escape closes the panel.
  return commandId == plat::IDOK || commandId == plat::IDCANCEL;
}

void CZQShapeFixDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Accepted here and not passed on, so the base class never sees Escape.
    event->accept();
    return;
  }
  QyDialogBase::keyPressEvent(event);
}

void CZQShapeFixDlg::OnDestroy() {
  QyDialogBase::OnDestroy();
  // Covers a window destroyed by another way than DestroyPanel. The comparison keeps an old panel
  // from clearing the pointer to its successor.
  if (g_panel == this) g_panel = nullptr;
}

void ShowTrackFixDlg(int show, int kind, QWidget* parent, const std::u16string& caption,
                     const CommandImageFinder& findImage) {
  if (!show) {
    DestroyPanel();
    return;
  }
  if (g_panel) {
    // The new caption, parent and pictures are ignored in this case; the panel is only made
    // visible again.
    if (g_panel->Kind() == kind) {
      g_panel->show();
      return;
    }
    DestroyPanel();
  }
  CZQShapeFixDlg::RegisterTemplate();
  auto* panel = new CZQShapeFixDlg(kind, findImage);
  // g_panel is set only after creation has succeeded, so a failure leaves no panel recorded and
  // the next call tries again.
  if (!panel->Create(CZQShapeFixDlg::kTemplateId, parent)) {
    delete panel;
    return;
  }
  panel->setWindowTitle(QString::fromStdU16String(caption));
  panel->show();
  g_panel = panel;
}

CZQShapeFixDlg* TrackFixDlg() { return g_panel; }
