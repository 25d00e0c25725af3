/*
 * Lets the user turn the map view with a dial and switch the centre marker and compass of the
 * project. Turning the dial only changes the angle field; the view rotates when Apply or Zero
 * calls ApplyRotation. That call first stores the check boxes through DoDataExchange, then sets
 * the rotation and asks for a redraw. The caller supplies view, angle and the callbacks before the
 * dialog opens.
 */
#include "mapview/gui/zoom_rot_dlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <cmath>

#include "mapview/map_ctrl_view.h"
#include "platform/gui/plat_controls.h"
#include "project/orv_mgr.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr char16_t kSection[] = u"ViewRotDlg";
constexpr int kImageMargin = 8;

}  // namespace

// Writes and calls modified only when the value read differs from the new one, so applying the
// same setting twice does not mark the project again. An empty callback is allowed.
void SetProjectOption(OrvBase* project, const char16_t* name, int value, const std::function<void()>& modified) {
  if (project == nullptr || project->GetParamInt(name, 0) == value) return;
  project->SetParamInt(name, value);
  if (modified) modified();
}

// The comma expression registers the template before the base constructor receives its id.
CZoomRotDlg::CZoomRotDlg(QWidget* parent) : QyDialogBase((RegisterTemplate(), kTemplateId), parent) {
  setObjectName("CZoomRotDlg");
  SetPlacementMode(kQyPlacePosition, kSection);
}

void CZoomRotDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  using Kind = QyDialogItemKind;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"回転表示設定";
  t.width = 330;
  t.height = 250;
  t.items = {
      QyMakeDialogItem(kDialId, Kind::kPushButton, u"", 10, 10, 180, 180),
      QyMakeDialogItem(1, Kind::kDefPushButton, u"閉じる", 206, 10, 112, 32),
      QyMakeDialogItem(kZeroId, Kind::kPushButton, u"ゼロ(&Z)", 206, 52, 112, 32),
      QyMakeDialogItem(kApplyId, Kind::kPushButton, u"適用(&A)", 206, 94, 112, 32),
      QyMakeDialogItem(kCenterMarkerId, Kind::kCheckBox, u"センターマーカーを表示する", 10, 196, 310, 22),
      QyMakeDialogItem(kCompassId, Kind::kCheckBox, u"コンパスを表示する", 10, 220, 310, 22),
  };
  QyAddDialogTemplate(kQyMainModule, t);
}

bool CZoomRotDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  if (findImage) {
    const std::pair<int, const char16_t*> pictures[] = {{1, u"cancel.png"}, {kZeroId, u"27.png"}, {kApplyId, u"26.png"}};
    for (const auto& [id, name] : pictures)
      if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
        const int side = button->height() - kImageMargin;
        SetCommandButtonImage(button, name, findImage, QSize(side, side));
      }
  }
  // The dial takes the place of its template button.
  if (QWidget* placeholder = GetDlgItem(kDialId)) {
    dial_ = new QyCompassCtrl(QyCompassCtrl::kStyleDial, this);
    // The geometry has to be read before the placeholder is deleted. The dial takes over the id
    // only after that, so two controls never share kDialId.
    dial_->setGeometry(placeholder->geometry());
    delete placeholder;
    plat::SetControlId(dial_, kDialId);
    // The dial counts in tenths of a degree: 1234 becomes an angle of 123.4. The view is not
    // touched here.
    dial_->onScroll = [this](int, int tenths) { angle = tenths / 10.0; };
    dial_->show();
  }
  // Rounds to the nearest tenth, where a plain cast would cut off: 45.28 gives 453, not 452.
  if (dial_) dial_->SetDirection(static_cast<int>(std::lround(angle * 10)));
  auto* marker = qobject_cast<QCheckBox*>(GetDlgItem(kCenterMarkerId));
  auto* compass = qobject_cast<QCheckBox*>(GetDlgItem(kCompassId));
  OrvMgr* project = view != nullptr ? view->GetProject() : nullptr;
  // Without a project there is nowhere to store the two options, so their boxes are hidden; the
  // dial still works.
  if (project == nullptr) {
    if (marker) marker->hide();
    if (compass) compass->hide();
  } else {
    if (marker) marker->setChecked(project->GetParamInt(u"CenterMarker", 1) != 0);
    if (compass) compass->setChecked(project->GetParamInt(u"Compass", 0) != 0);
  }
  return true;
}

// Handles only the direction from controls to project. The boxes get their first state in
// OnInitDialog, so the loading pass returns at once.
void CZoomRotDlg::DoDataExchange(QyDataExchange* pDX) {
  OrvMgr* project = view != nullptr ? view->GetProject() : nullptr;
  if (!pDX->m_bSaveAndValidate || project == nullptr) return;
  if (auto* marker = qobject_cast<QCheckBox*>(GetDlgItem(kCenterMarkerId)))
    SetProjectOption(project, u"CenterMarker", marker->isChecked() ? 1 : 0, markModified);
  if (auto* compass = qobject_cast<QCheckBox*>(GetDlgItem(kCompassId)))
    SetProjectOption(project, u"Compass", compass->isChecked() ? 1 : 0, markModified);
}

bool CZoomRotDlg::OnCommand(int commandId) {
  if (commandId == kApplyId) {
    OnApply();
    return true;
  }
  if (commandId == kZeroId) {
    OnZero();
    return true;
  }
  return QyDialogBase::OnCommand(commandId);
}

void CZoomRotDlg::OnApply() {
  UpdateData(true);
  ApplyRotation();
}

// Sets both the field and the dial, then applies at once. The check boxes are stored as well,
// because ApplyRotation does that for either button.
void CZoomRotDlg::OnZero() {
  angle = 0;
  if (dial_) dial_->SetDirection(0);
  ApplyRotation();
}

// Returns 0 without a view, before anything is stored, and 1 once the rotation is set.
int CZoomRotDlg::ApplyRotation() {
  if (view == nullptr) return 0;
  // Comes before the redraw request, so the options are already in the project when the view is
  // painted.
  UpdateData(true);
  view->SetRotation(angle);
  view->Redraw(kRedrawLater);
  return 1;
}
