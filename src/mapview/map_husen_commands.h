// The sticky-note and stamp commands of the map window: notes pasted from
// the clipboard, shown or hidden, moved, deleted, undone and redone, toured
// across the map and managed in their list; stamps placed with the sketch
// tool and toured. Each handler answers a command_result code.
#pragma once
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

class OrvImage;
class OrvMgr;
struct _FPOINT;

class MapHusenCommands {
 public:
  MapHusenCommands(MapCommandView& view, MapCommandWindow& window, MapCommandShell& shell)
      : view_(view), window_(window), shell_(shell) {}

  int OnHusenPaste(const std::vector<std::u16string>& args);
  int OnHusenDisp(const std::vector<std::u16string>& args);
  int OnHusenMove(const std::vector<std::u16string>& args) { return StartTool(1, args); }
  int OnHusenClear(const std::vector<std::u16string>& args) { return StartTool(2, args); }
  int OnHusenClearAll(const std::vector<std::u16string>& args);
  int OnHusenUndo() { return ApplyHistory(false); }
  int OnHusenRedo() { return ApplyHistory(true); }
  int OnHusenCir(const std::vector<std::u16string>& args);
  int OnHusenCirClear();
  int OnHusenKanri();
  // "Husen@@@@": the image editor on a white picture of HusenX x HusenY.
  int OnHusenEditor();
  int OnStamp(const std::vector<std::u16string>& args);
  int OnStampCir(const std::vector<std::u16string>& args);

  // The tour positions: no colour option, then "-r", "-y", "-g", "-b".
  int TourIndex(int slot) const { return tour_[slot]; }
  int StampTourIndex() const { return stampTour_; }

 private:
  OrvMgr* ShownDocument() const;
  int StartTool(int mode, const std::vector<std::u16string>& args);
  int ApplyHistory(bool redo);
  void Refresh();

  MapCommandView& view_;
  MapCommandWindow& window_;
  MapCommandShell& shell_;
  int tour_[5] = {0, 0, 0, 0, 0};
  int stampTour_ = 0;
};

// The state of a sticky-note or stamp command's button (command_state),
// or command_state::kUnknown for another command. visible: the main view
// is shown.
int MapHusenCommandState(const std::u16string& name, OrvMgr* project, bool visible,
                         const std::vector<std::u16string>& args);

// The note picture: the note image (a PNG of the program's resources)
// stretched so that its content area (140, 20)-(560, 390) takes the
// clipboard picture's size, every alpha limited to alpha, the clipboard's
// non-white pixels copied into the content area with alpha2. Without the
// note image, a copy of the clipboard picture. The caller owns it.
OrvImage* MapComposeStickyNote(const OrvImage& clipboard, const std::u16string& noteImage, int alpha, int alpha2);

// What collects the stamps of the tour: the positions (longitude/latitude)
// of the live point elements of the shown sketches whose symbol text reads
// as a class code above 9999, in sketch and element order. The sketch
// module's collector, installed at start-up; installing answers the one
// installed before.
using MapStampCollector = std::vector<_FPOINT> (*)(OrvMgr& project);
MapStampCollector MapSetStampCollector(MapStampCollector collector);
