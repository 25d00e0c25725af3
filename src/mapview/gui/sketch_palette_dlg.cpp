/*
 * Runs the sketch tool from a small panel of buttons. One table, kButtons, drives the template,
 * the images, the enabling and the command dispatch. A click goes through OnCommand to Press,
 * which looks up the current tool afresh, changes it and then lets RefreshSketch close the panel
 * if the tool has no sketch left; a timer makes the same check. g_palette holds the one palette
 * and is cleared before or during teardown, so the free functions don't reach a palette that is
 * going away.
 */
#include "mapview/gui/sketch_palette_dlg.h"

#include <QPushButton>
#include <QTimer>

#include "mapview/map_ctrl_view.h"
#include "mapview/orv_track.h"
#include "mapview/sketch_palette_tool.h"
#include "mapview/track_shell.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

namespace {

// Dialog units at the dialog font's 96-dpi base units (6 x 13).
int UnitsX(int units) { return (units * 6 + 2) / 4; }
// Adding half the divisor rounds to the nearest pixel: 34 units give 446 / 8 = 55, and UnitsX(43)
// gives 260 / 4 = 65.
int UnitsY(int units) { return (units * 13 + 4) / 8; }

struct PaletteButton {
  int id, x, y;
  const char16_t* image;
  const char16_t* caption;
};

// Positions are in dialog units for buttons of 43 x 34. The last column starts at 231 and ends at
// 274, the width of the dialog.
constexpr PaletteButton kButtons[] = {
    {3301, 0, 0, u"15.png", u"ポイント\n追加"},    {3302, 43, 0, u"16.png", u"ライン\n追加"},
    {3303, 86, 0, u"17.png", u"ポリゴン\n追加"},   {3304, 129, 0, u"18.png", u"サークル\n追加"},
    {3305, 172, 0, u"19.png", u"図形\n移動"},      {3306, 0, 34, u"20.png", u"図形情報\n修正"},
    {3307, 43, 34, u"21.png", u"UNDO"},             {3308, 86, 34, u"22.png", u"REDO"},
    {3309, 129, 34, u"23.png", u"図形\n削除"},     {3310, 172, 34, u"24.png", u"全図形\n削除"},
    {3311, 231, 0, u"cancel.png", u"閉じる"},       {3312, 231, 34, u"25.png", u"確定\n終了"},
};

// The modes the toggling buttons switch on and off.
struct ModeButton {
  int id, mode;
};
// 3304 and 3306 are absent because Press handles them apart: 3304 sets its mode on each press
// without toggling, and 3306 also switches the other buttons.
constexpr ModeButton kModeButtons[] = {{3301, kSketchModePoint},
                                       {3302, kSketchModeLine},
                                       {3303, kSketchModePolygon},
                                       {3305, kSketchModeMove},
                                       {3309, kSketchModeDelete}};

constexpr const char16_t* kDeleteAllQuestion =
    u"作図したすべての図形を削除してよろしいですか？\r\n＊この操作は取り消せません";

QPointer<CZQShapeDlg> g_palette;

// Null when there is no current tool or when it isn't a sketch tool.
SketchPaletteTool* CurrentSketchTool() { return dynamic_cast<SketchPaletteTool*>(OrvTrackGetCurrent()); }

void RedrawToolView(MapCtrlView* view) {
  if (view != nullptr) view->Redraw(kRedrawLater);
}

}  // namespace

// The image finder is kept because the buttons exist only once the dialog is created; OnInitDialog
// uses it then.
CZQShapeDlg::CZQShapeDlg(CommandImageFinder findImage) : QyDialogBase(kTemplateId, nullptr), findImage_(std::move(findImage)) {
  setObjectName("CZQShapeDlg");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  SetPlacementMode(kQyPlacePosition, u"ZQShapeDlg");
}

void CZQShapeDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  QyDialogTemplate dialogTemplate;
  dialogTemplate.id = kTemplateId;
  dialogTemplate.caption = u"メモ作図";
  dialogTemplate.width = UnitsX(274);
  dialogTemplate.height = UnitsY(71);
  for (const PaletteButton& b : kButtons) {
    QyDialogItem item;
    item.id = b.id;
    // A check box can show that attribute editing is on; the other buttons hold no state.
    item.kind = b.id == kAttributeButton ? QyDialogItemKind::kCheckBox : QyDialogItemKind::kPushButton;
    item.text = b.caption;
    item.x = UnitsX(b.x);
    item.y = UnitsY(b.y);
    item.width = UnitsX(43);
    item.height = UnitsY(34);
    dialogTemplate.items.push_back(item);
  }
  QyAddDialogTemplate(kQyMainModule, dialogTemplate);
}

bool CZQShapeDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  for (const PaletteButton& b : kButtons) {
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(b.id));
    if (button == nullptr) continue;
    button->setObjectName(QString("Palette%1").arg(b.id));
    button->setStyleSheet("background-color: white;");
    // The image gets half the button's size; QSize rounds the division, so 65 x 55 gives 33 x 28.
    if (findImage_) SetCommandButtonImage(button, b.image, findImage_, button->size() / 2);
  }
  RefreshSketch();
  SetTimer(kRefreshTimer, kRefreshMs);
  return true;
}

void CZQShapeDlg::EnablePaletteButtons(bool on, bool keepAttribute) {
  for (const PaletteButton& b : kButtons) {
    // The finish button is switched separately, by EnableZQShapeFinish.
    if (b.id == kFinishButton) continue;
    if (QWidget* button = GetDlgItem(b.id)) button->setEnabled(on || (keepAttribute && b.id == kAttributeButton));
  }
}

void CZQShapeDlg::RefreshSketch() {
  SketchPaletteTool* tool = CurrentSketchTool();
  // Without a sketch tool the palette stays open; it closes only when a sketch tool is current and
  // has no sketch.
  if (tool == nullptr || tool->HasCurrentSketch()) return;
  // The sketch tool has nothing to show: the palette goes.
  KillTimer(kRefreshTimer);
  // Cleared before the teardown, so ShowSketchPalette can make a new palette while this one still
  // waits for its deletion.
  if (g_palette == this) g_palette = nullptr;
  DestroyWindow();
  deleteLater();
}

void CZQShapeDlg::OnTimer(plat::UINT id) {
  if (id == kRefreshTimer) RefreshSketch();
}

void CZQShapeDlg::Press(int id) {
  // Tested before the tool, so the palette can be closed whatever tool is current.
  if (id == kCloseButton) {
    // Closing waits for the event loop, after the click's own handling.
    QTimer::singleShot(0, this, [this] {
      if (g_palette == this) g_palette = nullptr;
      DestroyWindow();
      deleteLater();
    });
    return;
  }
  // Both pointers come from the same current track, seen once as a sketch tool and once as a plain
  // track.
  SketchPaletteTool* tool = CurrentSketchTool();
  OrvTrack* track = OrvTrackGetCurrent();
  if (tool == nullptr || track == nullptr) return;
  if (id == kFinishButton) {
    track->OnFixPanel(kFixPanelConfirm);
    return;
  }
  // Fetched now because the track may be gone by the time deleting all sketches asks for a redraw.
  MapCtrlView* view = track->GetView();
  bool handled = false;
  for (const ModeButton& m : kModeButtons) {
    if (m.id != id) continue;
    // Read before the mode changes. Pressing 3302 in line mode returns to no mode; pressing it in
    // point mode switches to line.
    const bool leaving = tool->GetSketchMode() == m.mode;
    tool->SetSketchMode(leaving ? kSketchModeNone : m.mode);
    if (!leaving && m.mode == kSketchModeDelete) tool->SetSketchNumber(0);
    handled = true;
  }
  if (!handled) {
    switch (id) {
      case 3304:
        tool->SetSketchMode(kSketchModeCircle);
        break;
      case kAttributeButton:
        if (!attributeEdit_) {
          tool->SetSketchMode(kSketchModeAttributes);
          // While attributes are edited only this button and the finish button can be used, so the
          // way out is a second press here.
          EnablePaletteButtons(false, true);
          attributeEdit_ = 1;
        } else {
          tool->SetSketchMode(kSketchModeNone);
          EnablePaletteButtons(true, true);
          attributeEdit_ = 0;
        }
        // Set from the member because Press can also be called without a click, which would leave
        // the check box unchanged.
        if (auto* check = qobject_cast<QAbstractButton*>(GetDlgItem(kAttributeButton))) check->setChecked(attributeEdit_);
        break;
      case 3307:
        if (tool->CanUndo()) {
          tool->Undo();
          RedrawToolView(view);
        }
        break;
      case 3308:
        if (tool->CanRedo()) {
          tool->Redo();
          RedrawToolView(view);
        }
        break;
      case 3310:
        // With nothing to delete the question isn't asked.
        if (!tool->FirstSketchHasLiveElements()) break;
        if (TrackMessageBox(kDeleteAllQuestion, kTrackMbYesNo) != kTrackIdYes) break;
        tool->DeleteAllOfFirstSketch();
        // Ending every tool ends the sketch tool, which closes the palette.
        QyTrackKillAll();
        RedrawToolView(view);
        // Returns instead of leaving the switch, as RefreshSketch must not run on a palette that
        // is already closing.
        return;
      default:
        return;
    }
  }
  // A press such as undo may leave the tool without a sketch; this closes the palette at once
  // instead of at the next timer tick.
  RefreshSketch();
}

bool CZQShapeDlg::OnCommand(int commandId) {
  for (const PaletteButton& b : kButtons) {
    if (b.id != commandId) continue;
    Press(commandId);
    return true;
  }
  return QyDialogBase::OnCommand(commandId);
}

void CZQShapeDlg::OnDestroy() {
  KillTimer(kRefreshTimer);
  QyDialogBase::OnDestroy();
  // Covers closing by other ways than RefreshSketch and the close button, which clear the pointer
  // themselves.
  if (g_palette == this) g_palette = nullptr;
}

CZQShapeDlg* ShowSketchPalette(QWidget* parent, const CommandImageFinder& findImage) {
  // An existing palette keeps its parent and images; both arguments are ignored.
  if (g_palette) {
    g_palette->show();
    return g_palette;
  }
  CZQShapeDlg::RegisterTemplate();
  auto* palette = new CZQShapeDlg(findImage);
  // Set before Create, so that RefreshSketch called from OnInitDialog finds this palette in it and
  // can clear it.
  g_palette = palette;
  if (!palette->Create(CZQShapeDlg::kTemplateId, parent)) {
    g_palette = nullptr;
    delete palette;
    return nullptr;
  }
  return g_palette;
}

CZQShapeDlg* SketchPalette() { return g_palette; }

void EnableZQShapeFinish(bool on) {
  if (!g_palette) return;
  if (QWidget* finish = g_palette->GetDlgItem(CZQShapeDlg::kFinishButton)) finish->setEnabled(on);
}

void EnableZQShapeDlg(int value) {
  if (!g_palette) return;
  if (value == 2) {
    // The palette itself must be enabled, since a disabled parent keeps 3306 disabled too.
    g_palette->setEnabled(true);
    g_palette->EnablePaletteButtons(false, true);
    return;
  }
  // Disabling the palette also blocks the finish button, though EnablePaletteButtons skips it; Qt
  // restores that button's own state when the palette is enabled again.
  g_palette->setEnabled(value != 0);
  g_palette->EnablePaletteButtons(value != 0, false);
}
