// The map view's attribute tips: when the mouse rests on the map, the
// sketch elements, quick shapes and layer objects under the cursor are
// found (in that order, the first that shows a tip ends the hover) and
// their attributes, photos and links are shown as HTML in the view's tip
// window. Also what happens after: hiding the tip, clicks on its links and
// photos dropped on the map.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/orv_scale_disp_control.h"
#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "mapview/attribute_tips.h"
#include "mapview/tip_hit_tests.h"
#include "ui/qy_tip_link.h"

class MapCtrlView;
class OrvDb;
class OrvLayer;
class ZQShape;

// A photo's GPS position (longitude, latitude); false without one. The
// application installs the reader of the photos' metadata.
using MapPhotoPositionReader = bool (*)(const std::u16string& path, double* longitude, double* latitude);
MapPhotoPositionReader SetMapPhotoPositionReader(MapPhotoPositionReader reader);
MapPhotoPositionReader GetMapPhotoPositionReader();

// Opens a document or a web address with the desktop's viewer; the view's
// default is the platform's shell open.
using MapShellOpener = bool (*)(const std::u16string& target);
MapShellOpener SetMapShellOpener(MapShellOpener opener);

// The files of a BLOB cell's package extracted into the temporary folder
// for the application to delete at its exit; the first file's path, empty
// when the cell is empty, its package does not read or holds no file.
std::u16string ExtractBlobToTemp(OrvDb* table, int field, int32_t record);
// Extracts and hands to the viewer the first file and every further file
// that is not a picture; 1 when the package held a file. Programs, scripts
// and desktop entries are never handed over: they would run.
int OpenBlobFiles(OrvDb* table, int field, int32_t record);
// Paths extracted from packages since the start; the application deletes
// them at its exit.
std::vector<std::u16string>& ExtractedBlobFiles();

// A tip link as it is opened: quotes around it removed; for a web address
// the scheme and host compared without case and the path and query kept.
std::u16string NormaliseTipLink(const std::u16string& link);

// A layer entry of a background line slot as the tips probe it.
struct TipBackgroundEntry {
  std::u16string name;
  QyDRect bounds;  // with the entry's coordinate block, in the view's data coordinates
  ScaleDispControl scale;
  // The entry's layer, opened from its vector file when needed; null when
  // the file cannot be opened.
  std::function<OrvLayer*()> open;
};
// A slot of the project's background line container; a missing slot holds
// nothing.
struct TipBackgroundSlot {
  bool missing = false;
  std::u16string title;
  int status = 1;
  int hidden = 0;  // bit 1 hides the slot
  ScaleDispControl scale;
  std::vector<TipBackgroundEntry> entries;
};

class MapViewTips {
 public:
  MapViewTips(MapCtrlView& view, MapTipWindow* window) : view_(view), window_(window) {}

  // The hover gate and ShowAttributeTip; 1 when a tip is shown.
  int OnHoverTip(int x, int y);
  int ShowAttributeTip(int x, int y);
  int ShowMultiObjectTip(int screenX, int screenY, const std::vector<std::u16string>& texts,
                         const std::vector<TipHitItem>& hits);
  // 1 shown, 0 nothing to show, -1 the scale limits forbid it.
  int ShowObjectTip(int screenX, int screenY, const std::u16string& text, const TipHitItem* hit);
  int ShowTextTip(int screenX, int screenY, const std::u16string& text, const TipHitItem* hit);
  void HideAttributeTip(int force);

  // The sketch and quick-shape tests at the view's aperture.
  int HitTestSketch(const _FPOINT& lonLat, int dpi, const ZQShape& sketch, int sketchIndex,
                    std::vector<TipHitItem>* hits);
  int GetSketchElementBounds(int element, const ZQShape& sketch, QyDRect* bounds);
  int HitTestQuickShape(const _FPOINT& point, int elliptic, int dpi, int filter, _FPOINT* nearest);

  // Link clicks in the tip: 1 when handled here, else the caller opens it.
  int OnTipLinkClicked(const std::u16string& link);
  // The folder whose files the tip's other links may open: the project's
  // (empty for a project not saved yet).
  std::u16string TipLinkFolder() const;
  int OnTipMessageLink(const std::u16string& /*link*/) { return 0; }
  // Files dropped on the map: a JPEG with a GPS position centres the view.
  void OnDropFiles(const std::vector<std::u16string>& paths);

  // The quick shapes of the view's project and their display texts (empty
  // without quick shapes).
  std::function<std::vector<QuickShapeHitElement>()> quickShapes;
  // The slots of the project's background line container, in their order
  // (none without a container).
  std::function<std::vector<TipBackgroundSlot>()> backgroundSlots;
  // The profile values of section "MapCtrlView".
  int convertBR = 3, useHtmlFont = 1, hdpiScale = 1;
  // The tooltip's system colours.
  uint32_t tooltipBack = 0xE1FFFF, tooltipText = 0;

  MapTipWindow* Window() const { return window_; }

 private:
  int ScreenDpi() const;
  bool ClientToScreen(int x, int y, int* sx, int* sy) const;
  int TrySketches(const _FPOINT& data, int x, int y);
  int TryQuickShapes(const _FPOINT& data, int x, int y);
  int TryLayers(const _FPOINT& data, int x, int y);
  int TryBackgroundFiles(const _FPOINT& data, int x, int y);
  // The attribute text of a layer object for a tip; empty when the kind has
  // no table or no field is listed.
  std::u16string LayerObjectHtml(OrvLayer* layer, int kind, int number, const _FPOINT& at);

  MapCtrlView& view_;
  MapTipWindow* window_;
};
