#include "app/gui/one_button_dlg.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include "app/app_images.h"
#include "app/gui/app_bitmap.h"
#include "app/cancel_button.h"
#include "app/gui/velunor_dlg.h"
#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_controls.h"
#include "ui/gui/qy_screen_fit.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

namespace {

// 44 x 44 dialog units at the dialog font's 96-dpi base units.
constexpr int kClientWidth = 66;
constexpr int kClientHeight = 72;
constexpr char16_t kTitle[] = u"キャンセル";

QPixmap LoadCancelImage() {
  const QPixmap image = LoadAppButtonImage(u"cancel.png");
  return image.isNull() ? LoadAppButtonImage(u"resources/res/cancel.png") : image;
}

// The held window. Closing destroys the window (its placement saved) and
// deletes it once the event loop runs again.
class CancelButtonHandle : public CancelButtonWindow {
 public:
  explicit CancelButtonHandle(COneButtonDlg* dialog) : dialog_(dialog) {}
  ~CancelButtonHandle() override { Close(); }
  void PostClose() override { delete this; }

 private:
  void Close() {
    if (!dialog_) return;
    dialog_->DestroyWindow();
    dialog_->deleteLater();
    dialog_ = nullptr;
  }

 private:
  QPointer<COneButtonDlg> dialog_;
};

}  // namespace

COneButtonDlg::COneButtonDlg() : QyDialogBase(kTemplateId, nullptr) {
  setObjectName("COneButtonDlg");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  // The busy pump of long work lets this window's input through.
  setProperty("velunorBusyInput", true);
  SetPlacementMode(kQyPlacePosition, u"OneButtonDlg");
}

void COneButtonDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  QyDialogTemplate dialogTemplate;
  dialogTemplate.id = kTemplateId;
  dialogTemplate.caption = kTitle;
  dialogTemplate.width = kClientWidth;
  dialogTemplate.height = kClientHeight;
  QyDialogItem button;
  button.id = kButtonId;
  button.kind = QyDialogItemKind::kPushButton;
  button.width = kClientWidth;
  button.height = kClientHeight;
  dialogTemplate.items.push_back(button);
  QyAddDialogTemplate(kQyMainModule, dialogTemplate);
}

bool COneButtonDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(kButtonId))) {
    button->setObjectName("CancelButton");
    button->setAutoDefault(false);
    button->setDefault(false);
    const QPixmap image = LoadCancelImage();
    if (!image.isNull()) {
      button->setIcon(QIcon(image));
      button->setIconSize(image.size());
    } else {
      button->setText(QString::fromUtf16(kTitle));
    }
  }
  return true;
}

bool COneButtonDlg::OnCommand(int commandId) {
  if (commandId == kButtonId) {
    if (CVelunorDlg* dialog = GetVelunorDlg()) dialog->OnAppStep(CVelunorDlg::kCancelPainting);
    return true;
  }
  // Neither the default button nor Escape closes the window.
  return commandId == plat::IDOK || commandId == plat::IDCANCEL;
}

void COneButtonDlg::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QyDialogBase::keyPressEvent(event);
}

std::unique_ptr<CancelButtonWindow> MakeCancelButtonWindow() {
  COneButtonDlg::RegisterTemplate();
  auto* dialog = new COneButtonDlg;
  if (!dialog->Create(COneButtonDlg::kTemplateId, nullptr)) {
    delete dialog;
    return nullptr;
  }
  dialog->setWindowTitle(QString::fromUtf16(kTitle));
  // Served by the busy pump of long work: its window system events too.
  if (QWindow* window = dialog->windowHandle()) window->setProperty("velunorBusyInput", true);
  // It belongs to the window whose work it stops: a modal dialog there
  // blocks no click on it, and where no place was kept from an earlier run
  // it stands at the middle of that window.
  QyStandOverOwner(*dialog, QyGetProfileInt(u"OneButtonDlg", u"XPos", -1) < 0 ||
                                QyGetProfileInt(u"OneButtonDlg", u"YPos", -1) < 0);
  return std::make_unique<CancelButtonHandle>(dialog);
}
