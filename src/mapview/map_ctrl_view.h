// MapCtrlView: the map view's state and operations, without its window. It
// owns the project it shows, keeps the visible area (in the data coordinates
// of the project's current layer), the display rectangle, the scale and the
// rotation, and the transform between data, display plane and client pixels;
// it fits, zooms, pans and turns the view, paints the project through the
// renderer (directly or through a cached bitmap of the client size), starts
// map tools, and writes the status-bar read-outs. What it needs of its window
// it asks through MapViewHost; the read-outs go to MapStatusPanes.
//
// User-interface thread only, except AbortPaint's effect on the renderer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "mapview/map_view_env.h"
#include "mapview/map_view_host.h"
#include "mapview/orv_track.h"
#include "platform/plat_gdi.h"

class OrvMgr;
class OrvLayer;
class OrvPaint;
class OrvImage;
class CoordInfo;
class ViewTransform;
class PaintOrvMgrProject;
class PaintDisplayMode;

// Update flags of SetViewRect and friends are handed to UpdateView's
// keep-scale test (bit 0); redraw flags of Redraw:
constexpr int kRedrawLater = 0;
constexpr int kRedrawNow = 1;
constexpr int kRedrawFromCache = 0x10;
// Pan flags of PanTo.
constexpr unsigned kPanInnerMask = 0xF;
constexpr unsigned kPanRedraw = 0x10000000;

// The zoom-transition record handed to the next paint's renderer.
struct MapZoomTransition {
  HDC prevDc = nullptr;
  HBITMAP prevBitmap = nullptr;
  int kind = 0;        // 0 none, 1 zoom in, 2 zoom out
  RECT newRect{};      // zoom in: the client area; zoom out: the client area
  RECT oldRect{};      // zoom in: the new area in the old pixels; zoom out: the old area in the new pixels
  float fraction = 0;
};

// One formatted read-out: its text and colour.
struct MapReadout {
  std::u16string text;
  uint32_t color = 0;
};

class MapCtrlView {
 public:
  // Reads the settings of section "MapCtrlView" (ZoomMode, Gesture,
  // LButtonFlag, EnablePaintCancelButton).
  explicit MapCtrlView(MapViewHost* host = nullptr);
  ~MapCtrlView();
  MapCtrlView(const MapCtrlView&) = delete;
  MapCtrlView& operator=(const MapCtrlView&) = delete;

  void SetHost(MapViewHost* host) { this->host = host; }
  MapViewHost* GetHost() const { return host; }
  int WindowExists() const;
  int GetDpi() const;
  // Hides the view's attribute tip (through its host).
  void HideAttrTip();

  // ---- View operations ----
  int IsAttached() const;
  OrvMgr* GetProject() const { return project; }
  OrvLayer* GetCurrentLayer() const;
  // Attaches the project (the view takes it; a different previous one is
  // deleted), fits the view to it, lays it out, applies the start bookmark
  // and repaints.
  void SetProject(OrvMgr* newProject);
  int GetViewRect(QyRotRect* out) const;
  int SetViewRect(const QyRotRect& area, int flags);
  int SetViewRectFrom(CoordInfo& system, const QyRotRect& area, int flags);
  int GetViewBounds(QyDRect* out) const;
  int GetDisplayRect(QyDRect* out) const;
  void SetDisplayRect(const QyDRect& rect, int keepScale, int flags);
  double GetScaleDenominator() const { return scaleDenominator; }
  int GetScale(double* out) const;
  int SetScaleDenominator(double scale, int sizeMode, int flags);
  int SetRotation(double degrees);
  int PanTo(const _FPOINT& point, unsigned flags);
  int ZoomToRect(const QyDRect& rect, int flags);
  void Redraw(int flags);
  void AbortPaint();
  // -2 without a window or project; 4 for a started tool, 0 when the tool
  // stack refuses it (the tool is then deleted).
  int StartTrack(const OrvTrackFactory& toolClass, const std::vector<std::u16string>& arguments, int flags);
  int ViewToData(double x, double y, _FPOINT* out) const;
  // A new image of the view rendered at the client size; the caller owns it.
  OrvImage* SnapshotImage();
  void ClearReadout();
  int RefreshIndexMapQuiet();
  // The layout for a new client size (larger than 4 pixels both ways): the
  // display rectangle changes with the scale kept, then a redraw.
  void LayoutClient(int width, int height);

  // ---- Geometry ----
  int DataToClient(const _FPOINT& point, POINT* out) const;
  int DataToView(const _FPOINT& point, _FPOINT* out) const;
  int ClientToData(int x, int y, _FPOINT* out) const;
  double PixelsToDataLength(double pixels, int alongX) const;
  int PixelsToDataSize(double pixels, double* alongX, double* alongY) const;
  double DataLengthToView(double length, int alongX) const;
  int RotRectToView(const QyRotRect& area, _FPOINT out[4]) const;
  // A point as the two texts a tool reads back (OrvTrack::ParsePointText):
  // the current layer's own notation ("%18.8f"), a paper layer's point as
  // sheet millimetres ("%10.3f"); 0 without a current layer.
  int FormatPointText(const _FPOINT& point, std::u16string* x, std::u16string* y) const;
  // dpi of 0 or less: the screen's.
  double ComputeScale(const QyRotRect& area, const QyDRect& client, int dpi) const;
  int ViewSizeForScale(const QyRotRect& area, const QyDRect& client, double scale, int dpi, int sizeMode,
                       double* width, double* height) const;
  QyDRect EnsureMinimumArea(const QyDRect& rect) const;
  int ZoomOutStep(int keepCentre, double factor);
  int ZoomInStep(int keepCentre, double factor);
  int CanZoomOut() const;
  int CanZoomIn() const;
  void UpdateTransform();
  void UpdateView(int keepScale);
  int FitToProject();
  int SetRotationRadians(double radians);

  // ---- Wheel and gestures (the window's input arithmetic) ----
  // Adds a wheel delta when it counts (towards zoom in only while the view
  // can zoom in, out only while it can zoom out); 1 when counted. The window
  // restarts its 200 ms timer either way.
  int AccumulateWheel(int delta, unsigned keyFlags);
  // Applies the accumulated wheel zoom with the cursor at (x, y) in client
  // pixels; 1 when the view changed.
  int ApplyWheelZoom(unsigned keyFlags, int x, int y);
  // The anchor mode of a wheel zoom: 0 the point under the cursor stays, 1
  // the centre stays, 2 the centre moves to the cursor.
  int WheelAnchorMode(unsigned keyFlags, int x, int y) const;
  // The new centre that keeps data point p under client point (x, y) for an
  // area of w x h at the view's rotation.
  _FPOINT AnchoredCentre(const _FPOINT& p, int x, int y, double w, double h) const;
  void GestureZoomBegin(int x, int y, double argument);
  int GestureZoomMove(double argument);
  void GestureZoomEnd();
  void GesturePanBegin(int x, int y);
  int GesturePanMove(int x, int y);
  void GesturePanEnd();
  void GestureRotateBegin(double argument);
  int GestureRotateMove(double argument);
  void GestureRotateEnd(double argument);
  // The gesture argument's angle in degrees.
  static double GestureRotateDegrees(double argument);

  // ---- Painting ----
  void PaintMap(HDC dc, const RECT* update, int redraw);
  void RenderToDC(HDC dc, int width, int height, int redraw);
  // Hands the pending zoom step to the renderer as its zoom transition (only
  // with the web-tile background); the step is used by this paint only.
  void ApplyPendingZoomStep(OrvPaint* paint);
  // Whether a pending zoom step plays as a transition when the display mode
  // draws: the view's background switch or the mode's web-tile selection.
  bool ZoomStepPlays(PaintDisplayMode* mode) const;
  // Keeps the device context's picture (the view as last shown) as the
  // previous view image of a pending zoom step that plays as a transition;
  // called before the picture is made white paper for the next paint.
  void KeepPictureForZoomStep(HDC dc, int width, int height);
  // The overview map's picture: the project's background over the area at
  // the scale, without its vector layers (map_view_overview.cpp).
  int RenderOverview(HDC dc, const QyRotRect& area, const QyDRect& client, double scale);
  // Releases the cached map bitmap.
  void ReleaseCache();

  // ---- Read-outs ----
  MapReadout FormatReadout(const _FPOINT& point, OrvMgr* readProject, int mode, int decimals, int* zoneWord) const;
  void FormatStatusReadout(const _FPOINT& point, OrvMgr* readProject, int mode, int decimals, int* zoneWord,
                           int pane);
  void UpdateStatusPanes(const _FPOINT* point);
  // The scale read-out text of a denominator.
  static std::u16string FormatScaleText(double denominator);

  // ---- Project values ----
  MapViewSysEnv& SysEnv() { return sysEnv; }
  MapDisplaySwitches& DisplaySwitches() { return displaySwitches; }
  // The snapping source of the web-tile background (not owned); null: the
  // shown project's own background.
  void SetWebTileBackground(MapWebTileBackground* background) { webTiles = background; }

  // ---- State (the members the window and the operations share) ----
  OrvMgr* project = nullptr;
  int isSlave = 0;
  OrvPaint* runningPaint = nullptr;  // not owned
  int cancelButton = 0;              // EnablePaintCancelButton
  int viewSet = 0;
  int displayRectSet = 0;
  int paintPending = 0;
  HBITMAP cache = nullptr;
  int cacheWidth = 0, cacheHeight = 0;
  // The cached picture is out of date: the next paint draws it again on white
  // paper in the same bitmap.
  bool cacheStale = false;
  QyDRect displayRect;
  QyRotRect viewArea;
  double scaleDenominator = 0;
  double rotation = 0;  // degrees
  int transformValid = 0;
  int lastMouseX = -1, lastMouseY = -1;
  int lastHoverX = -1, lastHoverY = -1;
  int wheelAccum = 0;
  unsigned wheelFlags = 0;
  uint32_t rightDownTick = 0, rightUpTick = 0;
  int savedIndirectDraw = 0;
  int zoomMode = 1, lButtonFlag = 0, gesture = 143;
  POINT gesturePoints[3]{};  // start, current, last applied
  double gestureArg = 0;
  double gestureScale = 0;
  double gestureRotation = 0;
  double gestureLastAngle = 0;
  QyRotRect gestureArea;
  _FPOINT gestureDataPoint;
  MapZoomTransition transition;
  // A tool that closed on the last left press gave the press back to the
  // map (the chooser of overlapping points, pressed away from its ring):
  // the view handles it as if no tool had run.
  bool pressGivenBack = false;

  ViewTransform& Transform() { return *transform; }

 private:
  PaintOrvMgrProject* PaintProjectAdapter();
  void RenderInto(HDC dc, const QyDRect& source, int redraw, int inScreenText, int withCancelButton);
  void ApplyStartBookmark();
  MapWebTileBackground* WebTiles() const { return webTiles != nullptr ? webTiles : projectTiles.get(); }
  void SnapToWebTiles();
  void ApplyScaleLimits();

  MapViewHost* host = nullptr;
  // The window's device context while PaintMap renders; the frames of a
  // zoom transition are shown on it.
  HDC paintWindowDc = nullptr;
  std::unique_ptr<ViewTransform> transform;
  std::unique_ptr<PaintOrvMgrProject> paintProject;
  MapViewSysEnv sysEnv;
  MapDisplaySwitches displaySwitches;
  MapWebTileBackground* webTiles = nullptr;
  std::unique_ptr<MapWebTileBackground> projectTiles;
};

// The process-wide nesting counter of the view update, the fit to the
// project and the scale-limit corrections.
int MapViewNesting();
