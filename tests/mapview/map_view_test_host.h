// A window for the map view in tests: its client area is a surface device
// context of the given size; invalidation marks it, UpdateNow runs the
// window's paint sequence (paint pending held, the map painted, released);
// the cursor, the neighbours, what is shown on the screen during a paint and
// the calls are recorded. AttachedView is a view over such a window showing
// the road project.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "mapview/map_ctrl_view.h"
#include "mapview/map_status_panes.h"
#include "platform/plat_gdi.h"
#include "road_project_fixture.h"

class FakeViewHost : public MapViewHost {
 public:
  FakeViewHost(int w = 800, int h = 600) : width(w), height(h) {}
  ~FakeViewHost() override {
    if (surface != nullptr) DeleteDC(surface);
  }

  int WindowExists() override { return exists; }
  void GetClientSize(int* w, int* h) override {
    *w = width;
    *h = height;
  }
  int GetScreenDpi() override { return dpi; }
  void Invalidate(int erase) override {
    ++invalidations;
    erases += erase;
    marked = true;
  }
  void UpdateNow() override {
    if (marked) Paint();
  }
  void Validate() override { marked = false; }
  HDC GetClientDC() override { return Surface(); }
  void ReleaseClientDC(HDC) override {}
  void ShowClientDC(HDC dc) override {
    ++shows;
    if (onShow) onShow(dc);
  }
  int GetCursorClientPos(int* x, int* y) override {
    *x = cursorX;
    *y = cursorY;
    return cursorKnown;
  }
  void SetCursorClientPos(int x, int y) override {
    cursorX = x;
    cursorY = y;
    ++cursorMoves;
  }
  void SyncSlaveView(int isSlave) override { syncs.push_back(isSlave); }
  struct Panel {
    int show, kind;
    std::u16string caption;
  };
  void ShowTrackFixDlg(int show, int kind, const std::u16string& caption) override {
    panels.push_back({show, kind, caption});
  }
  std::vector<Panel> panels;
  void RepaintIndexMap() override { ++indexRepaints; }
  int PlaceIndexMap() override {
    pendingWhilePlacing = view != nullptr ? view->paintPending : -1;
    return placeResult;
  }
  void RefreshRecordList(int mode) override { listRefreshes.push_back(mode); }

  // The window's paint sequence, as far as the map goes.
  void Paint(const RECT* update = nullptr) {
    marked = false;
    if (view == nullptr) return;
    view->paintPending = 1;
    view->PaintMap(Surface(), update, 0);
    view->paintPending = 0;
    ++paints;
  }
  // The client area, made anew (white) when the size changed.
  HDC Surface() {
    if (surface != nullptr && (surfaceWidth != width || surfaceHeight != height)) {
      DeleteDC(surface);
      surface = nullptr;
    }
    if (surface == nullptr) {
      surface = PlatCreateSurfaceDC(width, height, 96);
      surfaceWidth = width;
      surfaceHeight = height;
    }
    return surface;
  }
  // The client area's pixel (0xRRGGBB).
  uint32_t Pixel(int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!PlatDcReadPixels(Surface(), &px, &w, &h) || x < 0 || y < 0 || x >= w || y >= h) return 0xFF000000u;
    return px[static_cast<size_t>(y * w + x)] & 0xFFFFFF;
  }

  MapCtrlView* view = nullptr;
  int exists = 1, width, height, dpi = 96;
  int invalidations = 0, erases = 0, paints = 0, cursorMoves = 0, indexRepaints = 0;
  int cursorX = 0, cursorY = 0, cursorKnown = 1;
  int placeResult = 1, pendingWhilePlacing = -1;
  // What the window put on the screen during a paint.
  int shows = 0;
  std::function<void(HDC)> onShow;
  bool marked = false;
  std::vector<int> syncs;
  std::vector<int> listRefreshes;

 private:
  HDC surface = nullptr;
  int surfaceWidth = 0, surfaceHeight = 0;
};

// Status panes that keep the last text and colour of each pane.
class RecordingPanes : public MapStatusPanes {
 public:
  RecordingPanes() { previous = SetMapStatusPanes(this); }
  ~RecordingPanes() override { SetMapStatusPanes(previous); }
  void SetPaneText(int pane, const std::u16string& text, uint32_t color) override {
    texts[pane] = text;
    colors[pane] = color;
    ++writes[pane];
  }
  int GetCurrentStaffId() override { return staffId; }
  std::u16string GetCurrentSurveyLayerTitle() override { return surveyLayer; }

  std::u16string texts[5];
  uint32_t colors[5] = {};
  int writes[5] = {};
  int staffId = 0;
  std::u16string surveyLayer;

 private:
  MapStatusPanes* previous = nullptr;
};

inline uint32_t RgbOf(COLORREF c) {
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
         static_cast<uint32_t>(GetBValue(c));
}

// A project of one degree layer (JGD2011) whose extent is the box
// (longitude x, latitude y).
inline OrvMgr* NewDegreeProject(const QyDRect& box) {
  auto* project = new OrvMgr(1);
  OrvLayer* layer = new OrvLayer;
  layer->SetTitle(u"lonlat");
  layer->Block().Type = kCoordDegrees;
  layer->Block().JGD = 2;
  layer->Recompute();
  const _FPOINT extent[4] = {P(box.x1, box.y1), P(box.x1, box.y2), P(box.x2, box.y2), P(box.x2, box.y1)};
  for (int i = 0; i < 4; ++i) layer->Block().DegQP[i] = extent[i];
  project->AddLayer(layer);
  project->RebuildLayerList();
  project->SetCurrentLayer(static_cast<uint32_t>(layer->GetObjectId()), 0);
  return project;
}

// A view of 800 x 600 pixels showing the road project.
struct AttachedView {
  explicit AttachedView(int w = 800, int h = 600) : host(w, h), view(&host) {
    host.view = &view;
    project = new OrvMgr(1);
    BuildRoadProject(*project);
    view.SetProject(project);
  }
  FakeViewHost host;
  MapCtrlView view;
  OrvMgr* project = nullptr;  // owned by the view
};
