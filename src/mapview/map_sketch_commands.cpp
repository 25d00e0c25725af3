/*
 * Turns sketch commands into a filled SketchToolStart for the view, or into direct changes of the
 * project's sketch and its display switch. Each handler refuses first when HasVisibleProject
 * fails, then reads its arguments by position and answers a command_result code. "SakuzuTrack"
 * arguments pass through FillSketchTemplate, which chooses the template and the tool mode
 * together. OnDispSakuzu and DispSakuzuState work on the same switch, so the button follows the
 * command.
 */
#include "mapview/map_sketch_commands.h"

#include <cstdlib>

#include "foundation/qy_char16.h"
#include "foundation/qy_number_parse.h"
#include "layers/orv_disp_mode.h"
#include "mapview/map_command_codes.h"
#include "mapview/orv_track_zq_shape.h"
#include "platform/plat_fs.h"
#include "shapes/zq_shape_history.h"

using namespace command_result;

namespace {

// Written when sketches are switched on; the tests here compare the switch only with 0, so another
// nonzero value also counts as shown.
constexpr uint8_t kSketchesShown = 3;
constexpr char16_t kDialogOption[] = u"@dialog";
constexpr char16_t kDeleteAllQuestion[] =
    u"作図したすべての図形を削除してよろしいですか？\r\n＊この操作は取り消せません";

// Actions of "SakuzuEdit".
enum SketchEditAction { kEditMove = 1, kEditInfo = 2, kEditUndo = 3, kEditRedo = 4, kEditDelete = 5, kEditDeleteAll = 6 };

double Number(const std::u16string& text) { return qy_text::ToDouble(text.c_str()); }
uint32_t Colour(const std::u16string& text) { return QyParseHexArgb(text.c_str()); }

}  // namespace

// Values left off the end keep the template's defaults, while an empty string inside the list
// counts as given and is assigned. Kind 2 with two values sets Color and Width and leaves Name and
// Description alone.
int FillSketchTemplate(int kind, const std::vector<std::u16string>& values, SketchToolStart* start) {
  // Position i of `values` is argument i + 2.
  auto has = [&](size_t i) { return i < values.size(); };
  switch (kind) {
    case 1: {
      ZQShape::ZQPoint& p = start->point;
      // The comma puts both assignments under the one if, so the flag is set exactly when a name
      // was given; StartSketchToolOn looks the icon up only with the flag set.
      if (has(0)) start->iconName = values[0], start->hasIconName = true;
      if (has(1)) p.Factor = Number(values[1]);
      if (has(2)) p.TextColor = Colour(values[2]);
      if (has(3)) p.TextFactor = Number(values[3]);
      if (has(4)) p.Name = values[4];
      if (has(5)) p.Description = values[5];
      return kSketchModePoint;
    }
    case 2: {
      ZQShape::ZQLine& l = start->line;
      if (has(0)) l.Color = Colour(values[0]);
      if (has(1)) l.Width = Number(values[1]);
      if (has(2)) l.Name = values[2];
      if (has(3)) l.Description = values[3];
      return kSketchModeLine;
    }
    case 3:
    case 4: {
      ZQShape::ZQPolygon& g = start->polygon;
      if (has(0)) g.LineColor = Colour(values[0]);
      if (has(1)) g.Width = Number(values[1]);
      if (has(2)) g.FillColor = Colour(values[2]);
      if (has(3)) g.Name = values[3];
      if (has(4)) g.Description = values[4];
      // Polygon and circle share one template and argument order; only the mode tells the tool
      // which shape to draw.
      return kind == 3 ? kSketchModePolygon : kSketchModeCircle;
    }
    case 5: {
      ZQShape::ZQMLine& m = start->mline;
      if (has(0)) m.ColorF = Colour(values[0]);
      if (has(1)) m.WidthF = Number(values[1]);
      if (has(2)) m.Name = values[2];
      if (has(3)) m.Description = values[3];
      // The B colour and width come after the texts, so they are positions 4 and 5 and cannot be
      // given without Name and Description before them.
      if (has(4)) m.ColorB = Colour(values[4]);
      if (has(5)) m.WidthB = Number(values[5]);
      return kSketchModeFreeHand;
    }
    default: return 0;
  }
}

bool MapSketchCommands::HasVisibleProject() const { return view_.Project() != nullptr && view_.IsWindowVisible(); }

int MapSketchCommands::OnSakuzu(std::vector<std::u16string>& /*args*/) {
  if (!HasVisibleProject()) return kNotAvailableNow;
  SketchToolStart start;
  start.clearTools = true;
  view_.StartSketchTool(start);
  return kDone;
}

int MapSketchCommands::OnSakuzuTrack(std::vector<std::u16string>& args) {
  if (!HasVisibleProject() || args.empty()) return kNotAvailableNow;
  const int kind = qy_text::ToInt(args[0].c_str());
  SketchToolStart start;
  std::vector<std::u16string> values;
  for (size_t i = 1; i < args.size(); ++i) {
    // The option may stand anywhere after the kind and is taken out before positions are counted:
    // "1", "@dialog", "icon", "2" leaves "icon" at position 0 and "2" at position 1.
    if (plat::EqualIgnoreCase(args[i], kDialogOption))
      start.menuOnAdd = 1;
    else
      values.push_back(args[i]);
  }
  start.mode = FillSketchTemplate(kind, values, &start);
  // Mode 0 would start the tool with its palette, so an unknown kind has to be refused before the
  // view is called.
  if (start.mode == 0) return kNotAvailableNow;
  return view_.StartSketchTool(start) == kStarted ? kDone : kNotAvailableNow;
}

int MapSketchCommands::OnSakuzuEdit(std::vector<std::u16string>& args) {
  if (!HasVisibleProject() || args.empty()) return kNotAvailableNow;
  const int action = qy_text::ToInt(args[0].c_str());
  ZQShape* sketch = view_.FirstSketch();
  // A missing sketch counts as not live, so the cases below may test `live` without a null check
  // of their own.
  const bool live = sketch != nullptr && sketch->HasLiveElements();
  SketchToolStart start;
  switch (action) {
    case kEditMove:
    case kEditDelete:
    case kEditInfo:
      if (!live) return kNotAvailableNow;
      start.mode = action == kEditMove ? kSketchModeMove : action == kEditDelete ? kSketchModeDelete : kSketchModeAttributes;
      // Only the attribute action takes a second argument; without it the style lock stays 0.
      if (action == kEditInfo && args.size() > 1) start.styleLock = qy_text::ToInt(args[1].c_str());
      return view_.StartSketchTool(start) == kStarted ? kDone : kNotAvailableNow;
    case kEditUndo:
      // The caption call with null serves only as the test for a step to undo. With none, nothing
      // is redrawn and the command still answers kDone.
      if (ZQUndoCaption(nullptr)) {
        ZQUndo();
        view_.Redraw();
      }
      return kDone;
    case kEditRedo:
      if (ZQRedoCaption(nullptr)) {
        ZQRedo();
        view_.Redraw();
      }
      return kDone;
    case kEditDeleteAll:
      if (sketch == nullptr) return kDone;
      // The question comes up only when there is something to delete, because && skips AskYesNo
      // for a sketch without live elements.
      if (live && shell_.AskYesNo(kDeleteAllQuestion)) {
        sketch->DeleteAll();
        view_.Redraw();
      }
      sketch->SetModified(1);
      return kDone;
    default: return kNotAvailableNow;
  }
}

int MapSketchCommands::OnDispSakuzu(std::vector<std::u16string>& /*args*/) {
  if (!HasVisibleProject()) return kNotAvailableNow;
  OrvDispMode* mode = view_.Project()->GetDispMode();
  if (mode == nullptr) return kNotAvailableNow;
  // Toggles on zero against nonzero: a switch at 3 or 1 goes to 0, and one at 0 goes to 3.
  const uint8_t value = mode->GetSwitches().Get(kDmSketchDisp) != 0 ? 0 : kSketchesShown;
  mode->GetSwitches().Set(kDmSketchDisp, value);
  mode->SetModified(1);
  shell_.SetProjectModified();
  view_.Redraw();
  return kDone;
}

int DispSakuzuState(const MapCommandView& view) {
  // The null test has to come first, since the display mode is asked of the project; the
  // conditions are the ones under which OnDispSakuzu refuses.
  MapCommandProject* project = view.Project();
  if (project == nullptr || !view.IsWindowVisible() || project->GetDispMode() == nullptr)
    return command_state::kDisabled;
  return project->GetDispMode()->GetSwitches().Get(kDmSketchDisp) != 0 ? command_state::kChecked
                                                                        : command_state::kUnchecked;
}
