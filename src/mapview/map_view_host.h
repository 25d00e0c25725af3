// What a map view asks of the window that shows it: the window's existence
// and client size, invalidation and immediate painting, a device context of
// the client area, the cursor, the wait cursor, and the neighbours the window
// knows (the other view of the map window, the overview map, the record
// list). The view window implements it; tests give a double.
//
// Also the hook through which the paint-cancel button is started and stopped
// around each direct paint (the application installs it).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "platform/plat_gdi.h"

class MapCtrlView;
class MapRecordPane;
class OrvLayer;
struct PntPat;

// What the current map tool shows on the view's overlay, the transparent
// layer above the map: lines, circles, point symbols and texts in client
// pixels, colours as 0xAARRGGBB. Showing, changing and removing it never touches the map
// picture underneath.
struct MapOverlayLine {
  std::vector<POINT> points;
  bool closed = false;
  uint32_t argb = 0xFF808080;
  int width = 1;
  bool dotted = false;
};
struct MapOverlayCircle {
  int cx = 0, cy = 0, radius = 0;
  uint32_t penArgb = 0;  // alpha 0: no outline
  int width = 1;
  bool dotted = false;
  uint32_t fillArgb = 0;  // alpha 0: not filled
};
struct MapOverlayText {
  int x = 0, y = 0;
  std::u16string text;
  bool centred = false;  // centred on x with its top at y; else its bottom left at (x, y)
  bool boxed = false;    // on a pale box with a frame, as a balloon
};
// A point pattern of the symbology drawn with its hot spot at (x, y), at
// its own size on a 96-DPI screen.
struct MapOverlaySymbol {
  int x = 0, y = 0;
  std::shared_ptr<const PntPat> pattern;
};
// Painted in this order: circles, symbols, lines, texts.
struct MapToolOverlay {
  std::vector<MapOverlayCircle> circles;
  std::vector<MapOverlaySymbol> symbols;
  std::vector<MapOverlayLine> lines;
  std::vector<MapOverlayText> texts;
};

class MapViewHost {
 public:
  virtual ~MapViewHost() = default;
  // 1 while the view's window exists.
  virtual int WindowExists() = 0;
  // The client area's size in pixels.
  virtual void GetClientSize(int* width, int* height) = 0;
  // The screen resolution in dots per inch.
  virtual int GetScreenDpi() { return 96; }
  // Marks the whole client area for painting, erasing the background first
  // when `erase` is non-zero.
  virtual void Invalidate(int erase) = 0;
  // Runs the window's paint sequence now for what is marked (the paint
  // handler calls MapCtrlView::PaintMap).
  virtual void UpdateNow() = 0;
  // Clears what is marked for painting.
  virtual void Validate() = 0;
  // A device context of the client area, and its release.
  virtual HDC GetClientDC() = 0;
  virtual void ReleaseClientDC(HDC dc) = 0;
  // Puts what the device context of the client area holds on the screen now,
  // also in the middle of the window's paint (the frames of a zoom
  // transition, which play inside one paint).
  virtual void ShowClientDC(HDC /*dc*/) {}
  // The cursor position in client pixels; 0 when it is not known.
  virtual int GetCursorClientPos(int* x, int* y) = 0;
  // Moves the cursor to a client position.
  virtual void SetCursorClientPos(int x, int y) = 0;
  // The application's wait cursor on and off.
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
  // The map window makes its other view follow this one.
  virtual void SyncSlaveView(int /*isSlave*/) {}
  // A client point of the view as a screen point (unchanged without a window).
  virtual void ClientToScreen(int* /*x*/, int* /*y*/) {}
  // Whether a popup menu is being tracked (no tip then).
  virtual int IsTrackingPopup() { return 0; }
  // The overview map repaints when it is visible.
  virtual void RepaintIndexMap() {}
  // Places the overview map again; 0 when there is none.
  virtual int PlaceIndexMap() { return 0; }
  // The survey-record pane rebuilds its record list (mode 2 follows the view).
  virtual void RefreshRecordList(int /*mode*/) {}

  // ---- What the map tools ask of the view's window ----
  // The window's timer by id, and its end.
  virtual void StartTimer(unsigned /*id*/, unsigned /*ms*/) {}
  virtual void StopTimer(unsigned /*id*/) {}
  // Mouse capture for the window on or off.
  virtual void SetMouseCapture(int /*on*/) {}
  virtual void TakeFocus() {}
  // The system's notice beep.
  virtual void Beep() {}
  // Waits the time while the window's messages are handled.
  virtual void WaitPumping(unsigned /*ms*/) {}
  // The confirmation panel of a stepwise tool over this window: show 0
  // destroys it; otherwise a panel of the kind is shown with the caption
  // (one of the same kind already shown keeps its caption).
  virtual void ShowTrackFixDlg(int /*show*/, int /*kind*/, const std::u16string& /*caption*/) {}
  // The map window refreshes its buttons' states.
  virtual void UpdateMapButtonStates() {}
  // The survey-record pane beside the map, or null.
  virtual MapRecordPane* GetRecordPane() { return nullptr; }
  // The current tool's figure on the overlay (null removes it); the window
  // keeps a copy.
  virtual void SetToolOverlay(const MapToolOverlay* /*overlay*/) {}
  // The map window selects the survey points inside the figure drawn by the
  // view tool (kind 0 rectangle, 1 circle, 2 polygon; flags bit 0 keeps the
  // points shown before).
  virtual void SelectByArea(int /*kind*/, const std::vector<_FPOINT>& /*figure*/, int /*flags*/) {}
  // The jop mode's survey layers: the project's survey layers in the order
  // of their index while the program runs in the jop mode, else none.
  virtual std::vector<OrvLayer*> JopSurveyLayers() { return {}; }
  // Makes the survey layer of that index the record pane's: the index
  // stored (the project marked modified when it changed), the pane and the
  // map reloaded, and the layer made current.
  virtual void SwitchSurveyLayer(int /*index*/, OrvLayer* /*layer*/) {}
  // The measuring tool's balloon: the text's lines (joined by "\r\n") in a
  // light-yellow box over the view at a client point in the text colour
  // (0x00BBGGRR), in the interface font at 1.5 times its size; and its end.
  virtual void ShowToolBalloon(int /*x*/, int /*y*/, const std::u16string& /*text*/, unsigned /*colour*/) {}
  virtual void HideToolBalloon() {}
  // Hides the view's attribute tip, whatever its auto-hide flag.
  virtual void HideAttrTip() {}
};

// The paint-cancel button shown while a direct paint runs. Start is called
// just before the renderer's paint, Stop right after; a cancel request
// reaches the view through MapCtrlView::AbortPaint.
class MapPaintCancelHook {
 public:
  virtual ~MapPaintCancelHook() = default;
  virtual void StartCancelButton(MapCtrlView* view) = 0;
  virtual void StopCancelButton(MapCtrlView* view) = 0;
};

// Installs the hook (null: none); answers the previous one.
MapPaintCancelHook* SetMapPaintCancelHook(MapPaintCancelHook* hook);
MapPaintCancelHook* GetMapPaintCancelHook();

// The search over all layers' window, which the view tool's search mode
// opens over the view (null: none); setting answers the previous one.
using MapSearchWindowOpener = void (*)(MapCtrlView* view);
MapSearchWindowOpener SetMapSearchWindowOpener(MapSearchWindowOpener opener);
MapSearchWindowOpener GetMapSearchWindowOpener();
