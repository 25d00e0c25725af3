// OrvTrackMAttr: the chooser of overlapping points. When a click on the map
// finds several survey points within its pick distance, the view starts this
// short-lived tool: it draws the candidates on a ring around the last of
// them, each with the point symbol its class code has in the layer's
// symbology (else as a dot in its record's or its line's or area's colour)
// and its name below, and a click on an item (nearer than 8 pixels) makes
// that point the record pane's current record. A click farther than 35
// pixels from the ring's line (outside it or inside it), Escape or the right
// button closes the ring; a left press that closes it is the map's, so a
// drag from there pans. The ring is drawn on the view's overlay.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layers/orv_layer_records.h"
#include "mapview/map_view_host.h"
#include "mapview/orv_track.h"

// The ring radius in pixels before scaling (OrvTrackMAttr/RR).
constexpr int kMAttrDefaultRadius = 120;
// A click nearer than this to an item chooses it.
constexpr double kMAttrHitPixels = 8;
// A click farther than this from the ring's line closes the ring.
constexpr int kMAttrReachPixels = 35;
// Object kind of an empty reference.
constexpr int kMAttrNoObject = 255;

class OrvTrackMAttr : public OrvTrack {
 public:
  struct Item {
    OrvObjectRef ref{};
    // A copy of the point pattern of the object's class code; null when
    // none applies.
    std::shared_ptr<const PntPat> symbol;
    uint32_t color = 0;  // a Windows colour with bit 31 set when found, else 0
    int x = 0, y = 0;    // where the item was drawn last (client pixels)
    std::u16string label;
  };

  OrvTrackMAttr();

  // The centre, the candidates and their names in the same order (a missing
  // name leaves the label empty); the ring grows for more than six items.
  void SetItems(MapCtrlView* view, const _FPOINT& centre, const std::vector<OrvObjectRef>& refs,
                const std::vector<std::u16string>& labels);

  void Activate() override;
  // The base end, and the ring off the overlay even where a repaint drew it
  // again.
  void End() override;
  void Suspend() override {}
  void Resume() override;
  void StepBack() override;
  int GetToolId() override { return kOrvTrackMAttrToolId; }
  int AllowsHoverTips() override { return 0; }
  int IsResident() override { return 1; }
  void OnLButtonDown(MapCtrlView* view, unsigned flags, const _FPOINT& point) override;
  void OnRButtonDown(MapCtrlView*, unsigned, const _FPOINT&) override { StepBack(); }
  void OnMButtonDown(MapCtrlView* view, unsigned /*flags*/, const _FPOINT& point) override {
    Press(view, point, false);
  }
  void DrawRubberBand(MapCtrlView* view, const _FPOINT& point, int erase) override;

  int Radius() const { return radius_; }
  const _FPOINT& Centre() const { return centre_; }
  const std::vector<Item>& Items() const { return items_; }
  // The ring and its items for the current radius; stores the items'
  // positions.
  MapToolOverlay DrawMenu();

 private:
  // A press: on an item it chooses the item; away from the ring's band it
  // closes the ring (with giveBack, leaving the press to the map).
  void Press(MapCtrlView* view, const _FPOINT& point, bool giveBack);

  _FPOINT centre_;
  int radius_ = kMAttrDefaultRadius;
  std::vector<Item> items_;
};

// The ring radius for n items: trunc(radius x max(1, min(3, (n - 1) / 5))).
int MAttrRingRadius(int radius, int itemCount);
