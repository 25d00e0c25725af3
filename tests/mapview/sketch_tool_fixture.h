// The sketch tool's test bench: a map view window of 400 x 300 pixels under
// the offscreen platform over the road project (plane zone IX), driven by
// real Qt mouse events, with the sketch layer (longitude/latitude) current; dialogs that record what the tool asks and answer as
// told; a message box that answers as told; scratch settings; empty sketch
// histories and an empty tool stack at start and end.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/qy_profile_store.h"
#include "layers/orv_layer.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_layer_stack.h"
#include "mapview/map_sketch_commands.h"
#include "mapview/map_sketch_layer.h"
#include "mapview/orv_track_zq_shape.h"
#include "mapview/sketch_dialogs.h"
#include "project/orv_mgr.h"
#include "road_project_fixture.h"
#include "shapes/zq_shape_history.h"
#include "track_fixture.h"
#include "ui/qy_track.h"
#include "../support/test_scratch.h"

// Dialogs that record the element menus asked for and answer OK (after
// `edit` has changed the copy) or Cancel; a palette that exists while told.
class FakeSketchDialogs : public SketchDialogs {
 public:
  FakeSketchDialogs() { previous_ = SetSketchDialogs(this); }
  ~FakeSketchDialogs() override { SetSketchDialogs(previous_); }
  int RunElementMenu(RenderParams*, int styleLock, int kind, ZQShape::ZQElm& element) override {
    menus.push_back({kind, styleLock});
    if (edit) edit(element);
    return answer;
  }
  void ShowPalette(MapCtrlView*) override { palette = true; }
  bool PaletteExists() override { return palette; }
  void SetPaletteVisible(bool) override {}
  void DestroyPalette() override { palette = false; }
  void EnablePalette(int value) override { enables.push_back(value); }
  void EnableFinish(bool on) override { finish = on; }
  void RefreshPalette() override { ++refreshes; }

  struct Menu {
    int kind, styleLock;
  };
  std::vector<Menu> menus;
  std::function<void(ZQShape::ZQElm&)> edit;
  int answer = 1;
  bool palette = false;
  bool finish = false;
  std::vector<int> enables;
  int refreshes = 0;

 private:
  SketchDialogs* previous_ = nullptr;
};

class SketchToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    QyTrackResetChain();
    ZQClearHistories();
    widget = std::make_unique<MapCtrlViewWidget>(&view, nullptr);
    widget->resize(400, 300);
    widget->show();
    QApplication::processEvents();
    auto* project = new OrvMgr;
    BuildRoadProject(*project);
    view.SetProject(project);
    QApplication::processEvents();
    // The tests read and place points in the longitude/latitude of the
    // sketch layer, which stays current.
    MapLayerStack setup;
    EnsureSketchLayer(view, setup);
  }
  void TearDown() override {
    QyTrackKillAll();
    QyTrackDeleteFinished();
    widget.reset();
    ZQClearHistories();
    QyResetProfileStore();
  }

  OrvMgr* Project() { return view.GetProject(); }
  ZQShape* Sketch() { return ZQGetProjectShape(*Project(), 0); }
  OrvTrackZQShape* Tool() { return CurrentSketchTool(); }
  // Starts the tool as a command would, in the mode.
  int Start(int mode, int menuOnAdd = 0, int styleLock = 0) {
    SketchToolStart start;
    start.mode = mode;
    start.menuOnAdd = menuOnAdd;
    start.styleLock = styleLock;
    return StartSketchToolOn(view, &stack, start);
  }
  _FPOINT At(QPoint p) {
    _FPOINT out;
    EXPECT_TRUE(view.ClientToData(p.x(), p.y(), &out));
    return out;
  }
  QPoint PixelOf(const _FPOINT& p) {
    POINT out{};
    view.DataToClient(p, &out);
    return QPoint(out.x, out.y);
  }
  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &event);
  }
  void Move(QPoint at, Qt::MouseButtons buttons = Qt::NoButton) { Send(QEvent::MouseMove, at, Qt::NoButton, buttons); }
  void Press(QPoint at) { Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
  void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
  void Click(QPoint at) {
    Move(at);
    Press(at);
    Release(at);
  }
  // Press, release, double click and release, as the window system sends them.
  void DoubleClick(QPoint at) {
    Click(at);
    Send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    Release(at);
  }
  void RightClick(QPoint at) {
    Send(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    Send(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
  }
  std::u16string UndoCaption() {
    std::u16string caption;
    ZQUndoCaption(&caption);
    return caption;
  }
  // An element of the sketch added directly (not recorded).
  int AddToSketch(const ZQShape::ZQElm& element) { return GetProjectSketch(Project(), 0, 1)->AddElement(element.Copy()); }

  TestScratch scratch;
  MapCtrlView view;
  std::unique_ptr<MapCtrlViewWidget> widget;
  MapLayerStack stack;
  FakeSketchDialogs dialogs;
  RecordingTrackShell shell;
};
