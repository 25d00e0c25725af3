/*
 * Carries the map commands over to a view and the project it shows. MapViewCommands acts on the
 * view, and its Project call points one reusable OrvMgrCommandProject at the view's present
 * project. That adapter checks for a null project itself and answers with an empty, default or
 * failure value, so commands need not test for one. Saving sketches goes through a function
 * installed beforehand. Most tools start through the view's StartTrack, while sketching and
 * adjusting a picture frame take their own routes.
 */
#include "mapview/map_view_commands.h"

#include "mapview/husen_picture_frame.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_layer_stack.h"
#include "mapview/map_sketch_commands.h"
#include "mapview/map_sketch_layer.h"
#include "mapview/sketch_palette_tool.h"
#include "platform/plat_utf8.h"
#include "mapview/map_sticky_notes.h"
#include "mapview/orv_track_area_select.h"
#include "mapview/orv_track_range_op.h"
#include "mapview/orv_track_zoom.h"
#include "mapview/survey_point_tool.h"
#include "core/orv_bookmark.h"
#include "crs/epsg_crs_info.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "shapes/zq_shape.h"
#include "ui/qy_track.h"

namespace {
MapSketchShpSaver g_sketchShpSaver = nullptr;
}  // namespace

// Null may be installed as well; SaveSketchesAsShp then answers -3, as it does without a project.
MapSketchShpSaver MapSetSketchShpSaver(MapSketchShpSaver saver) {
  const MapSketchShpSaver previous = g_sketchShpSaver;
  g_sketchShpSaver = saver;
  return previous;
}

int OrvMgrCommandProject::SaveSketchesAsShp() {
  return project_ && g_sketchShpSaver ? g_sketchShpSaver(*project_) : -3;
}

int OrvMgrCommandProject::SaveStickyNotesAsKml(const std::vector<std::u16string>& args, MapCommandShell& shell) {
  return MapHusenKml(project_, args, shell);
}

int OrvMgrCommandProject::StickyNoteKmlState(const std::vector<std::u16string>& args) {
  return MapHusenKmlState(project_, args);
}

std::vector<MapLayerChoice> OrvMgrCommandProject::DisplayLayers() {
  std::vector<MapLayerChoice> layers;
  if (project_ == nullptr) return layers;
  const OrvLayer* current = project_->GetCurrentLayer();
  for (int i = 0; i < project_->GetLayerCount(); ++i) {
    OrvLayer* layer = project_->GetLayerAt(i);
    if (layer == nullptr) continue;
    std::u16string title = layer->GetTitle();
    // Layers whose title begins with "@" are left out of the list; an untitled layer stays in.
    if (!title.empty() && title[0] == u'@') continue;
    // Stores the project's index, not the position in this list: with layers A, @B and C the
    // entries carry 0 and 2. ToggleLayerShown needs that project index.
    layers.push_back({i, std::move(title), layer->GetStatus() != 0, layer == current});
  }
  return layers;
}

void OrvMgrCommandProject::ToggleLayerShown(int index) {
  OrvLayer* layer = project_ != nullptr ? project_->GetLayerAt(index) : nullptr;
  // Any non-zero status counts as shown, so a status of 2 goes to 0 and the next toggle asks for
  // 1, not 2.
  if (layer != nullptr) layer->SetStatus(layer->GetStatus() != 0 ? 0 : 1);
}

OrvLayer* OrvMgrCommandProject::FindLayer(const std::u16string& name) {
  return project_ != nullptr ? project_->FindLayer(name.c_str()) : nullptr;
}

int OrvMgrCommandProject::GetParamInt(const char16_t* key, int defaultValue) const {
  return project_ ? project_->GetParamInt(key, defaultValue) : defaultValue;
}

void OrvMgrCommandProject::SetParamInt(const char16_t* key, int value) {
  if (project_) project_->SetParamInt(key, value);
}

bool OrvMgrCommandProject::StoreInitialView(const QyRotRect& area) {
  // Needs the project's bookmark list, as the view is stored there; without one nothing is stored
  // and the answer is false.
  if (!project_ || !project_->GetBookmarkList()) return false;
  const OrvLayer* layer = project_->GetCurrentLayer();
  // The area is stored with the EPSG code of the current layer's system, or 0 when no layer is
  // current.
  OrvAddInitialView(*project_->GetBookmarkList(), area, layer ? CoordBlockToEpsg(layer->GetBlock()) : 0);
  return true;
}

void OrvMgrCommandProject::RefreshObjects() {
  if (project_) project_->RefreshObjects(1);
}

OrvDispMode* OrvMgrCommandProject::GetDispMode() { return project_ ? project_->GetDispMode() : nullptr; }

OrvWai* OrvMgrCommandProject::GetWai() { return project_ ? project_->GetWai() : nullptr; }

std::vector<MapLineSlot> OrvMgrCommandProject::LineSlots() {
  std::vector<MapLineSlot> slots;
  OrvWaLine* lines = project_ ? project_->GetWaLine() : nullptr;
  if (lines == nullptr) return slots;
  for (int i = 0; i < lines->GetSlotCount(); ++i) {
    const OrvWvecSlot* slot = lines->GetSlot(i);
    if (slot == nullptr) continue;
    slots.push_back({slot->GetTitle(), slot->GetLayerCount(), slot->GetStatus() != 0});
  }
  return slots;
}

void OrvMgrCommandProject::SetLineSlotVisible(int index, bool visible) {
  OrvWaLine* lines = project_ ? project_->GetWaLine() : nullptr;
  OrvWvecSlot* slot = lines ? lines->GetSlot(index) : nullptr;
  if (slot == nullptr) return;
  slot->SetStatus(visible ? 1 : 0);
  // Flagged as modified even when the slot already had the requested status.
  slot->SetModified(1);
}

OrvWebTileMember* OrvMgrCommandProject::GetWebTileBackground() {
  return project_ ? project_->GetWebTileBackground() : nullptr;
}

// The pointer leads to this object's own member, so the caller must not delete it, and a later
// call repoints it at whatever project the view then has. An attached view without a project still
// gives a non-null pointer. The member is mutable because this method is const.
MapCommandProject* MapViewCommands::Project() const {
  if (!view_.IsAttached()) return nullptr;
  project_.Reset(view_.GetProject());
  return &project_;
}

bool MapViewCommands::GetViewRect(QyRotRect& area) const { return view_.GetViewRect(&area) != 0; }

void MapViewCommands::SetViewRect(const QyRotRect& area) { view_.SetViewRect(area, 0); }

bool MapViewCommands::IsAtZoomLimit(bool zoomIn) const {
  // The view answers whether it can still zoom, so a 0 from it means the limit is reached.
  return zoomIn ? view_.CanZoomIn() == 0 : view_.CanZoomOut() == 0;
}

void MapViewCommands::ZoomToExtent() { view_.FitToProject(); }

void MapViewCommands::ReattachProject() { view_.SetProject(view_.GetProject()); }

void MapViewCommands::SetScaleDenominator(double scale) { view_.SetScaleDenominator(scale, 0, 0); }

double MapViewCommands::GetRotation() const { return view_.rotation; }

void MapViewCommands::SetRotation(double degrees) { view_.SetRotation(degrees); }

int MapViewCommands::StartZoomTool(int mode, const std::vector<std::u16string>& args) {
  // The area selection modes form one contiguous range, and every mode outside it goes to the zoom
  // tool. A new mode must respect that split.
  if (mode >= kAreaSelectRect && mode <= kAreaSelectPolygon)
    return view_.StartTrack([] { return new OrvTrackAreaSelect(); }, args, mode);
  return view_.StartTrack([] { return new OrvTrackZoom(); }, args, mode);
}

void MapViewCommands::Redraw() { view_.Redraw(kRedrawLater); }

// The helper that does the work has the same name, so the call needs the leading "::"; without it
// the name would resolve to this member.
bool MapViewCommands::MakeLayerCurrent(int layerId) {
  OrvMgr* project = view_.GetProject();
  // Ids of 0 and below are refused before the cast, which would turn -1 into 4294967295.
  if (project == nullptr || layerId <= 0 || project->GetLayerById(static_cast<uint32_t>(layerId)) == nullptr) return false;
  ::MakeLayerCurrent(view_, static_cast<uint32_t>(layerId), 0);
  return true;
}

int MapViewCommands::StartPointTool(int mode, const std::vector<std::u16string>& args) {
  return view_.StartTrack([] { return new OrvTrackDrawPt(); }, args, mode);
}

int MapViewCommands::StartRangeTool(const std::vector<std::u16string>& args) {
  return view_.StartTrack([] { return new OrvTrackRangeOp(); }, args, 0);
}

void MapViewCommands::ZoomToDataRect(const QyDRect& rect) {
  // A rectangle of no size with its first corner at the origin stands for no extent and fits the
  // whole project. A single point at (5, 5) has no size either, but still goes to ZoomToRect.
  if (rect.Width() == 0 && rect.Height() == 0 && rect.x1 == 0 && rect.y1 == 0) {
    view_.FitToProject();
  } else {
    view_.ZoomToRect(rect, 0);
  }
  view_.Redraw(kRedrawLater);
}

int MapViewCommands::StartSketchTool(const SketchToolStart& start) { return StartSketchToolOn(view_, layerStack_, start); }

int MapViewCommands::StartStampTool(int classCode, double size, bool continuing) {
  constexpr uint32_t kStampColour = 0xDC0000;
  SketchToolStart start;
  start.mode = kSketchModePoint;
  // The code travels as decimal text, so class 12 becomes "12".
  start.point.Url = plat::FromUtf8(std::to_string(classCode));
  start.point.Factor = size;
  start.point.TextFactor = size;
  start.point.TextColor = kStampColour;
  start.point.Name.clear();
  start.keepAfterPoint = continuing;
  // The starter reports success as 4, which this command turns into 1; any other result becomes
  // -3.
  return StartSketchToolOn(view_, layerStack_, start) == 4 ? 1 : -3;
}

ZQShape* MapViewCommands::FirstSketch() {
  OrvMgr* project = view_.GetProject();
  return project != nullptr ? ZQGetProjectShape(*project, 0) : nullptr;
}

OrvMgr* MapViewCommands::Document() const { return view_.IsAttached() ? view_.GetProject() : nullptr; }

// False also for a window without area. The outputs are left untouched when the view has no host,
// so use them only after true.
bool MapViewCommands::GetClientPixels(int& width, int& height) const {
  if (!view_.GetHost()) return false;
  view_.GetHost()->GetClientSize(&width, &height);
  return width > 0 && height > 0;
}

double MapViewCommands::PixelsToDataLength(double pixels, bool alongX) const {
  return view_.PixelsToDataLength(pixels, alongX ? 1 : 0);
}

void MapViewCommands::RedrawNow() { view_.Redraw(kRedrawNow); }

void MapViewCommands::PanTo(double x, double y) { view_.PanTo(_FPOINT(x, y, 0), 0); }

int MapViewCommands::StartStickyNoteTool(int mode, const std::vector<std::u16string>& args, uint32_t pictureId) {
  // pictureId plays no part in these modes; a start result other than 4 is folded into -3.
  if (mode != kPictureFrameAdjust)
    return view_.StartTrack([] { return new OrvTrackPictureFrame(); }, args, mode) == 4 ? 4 : -3;
  // Built and pushed by hand because the tool itself is needed afterwards, to select the picture
  // in it.
  auto* tool = new OrvTrackPictureFrame();
  tool->AttachView(&view_);
  tool->SetArguments(args);
  tool->flags = mode;
  // A refused push leaves the tool with this function, which must delete it. After a successful
  // push it is not deleted here.
  if (!QyTrackPush(tool)) {
    delete tool;
    return -3;
  }
  tool->Activate();
  // Comes last, once the tool is on the stack, has its view, arguments and mode, and is active.
  tool->SelectPicture(pictureId, &view_);
  return 4;
}
