// A map view for the input tests: a plain affine view (data y up, client y
// down, turned by the rotation) for the data points under the mouse, and a log of every call the input
// logic makes on the view, the tool and the window system.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "mapview/map_view_input.h"

// Queries such as HasTool, TipVisible and NowMs answer from the public fields and leave no log
// entry, so a test can set the fields between calls and compare the whole log with an exact list.
class FakeMapViewPort : public MapViewInputPort {
 public:
  // The view: centre, size, rotation (degrees) and client size.
  double cx = 1000, cy = 2000, width = 400, height = 200, rotation = 0;
  // With the defaults one pixel is one data unit, and the client centre (200, 100) lies on (1000,
  // 2000).
  int clientWidth = 400, clientHeight = 200;
  bool hasView = true, hasProject = true, tool = false, painting = false;
  // A test sets closesGivingBack. ToolButton then raises givenBack on a left press, and
  // TakePressGivenBack clears it again.
  bool closesGivingBack = false, givenBack = false;
  bool countWheel = true, panApplies = true, inWindow = true;
  unsigned wheelFlags = 0;
  bool pickAnswer = false, tipVisible = false, tipContains = false, allowsTip = true, idle = false;
  bool overview = false;
  int cursorX = 200, cursorY = 100;
  // The clock stands still until a test adds to it, so the time a button is held is exactly what
  // the test adds.
  int64_t now = 100000;
  std::vector<std::string> log;

  static std::string Point(const _FPOINT& p) {
    char text[64];
    // Six significant digits hide the rounding left by the sine and cosine: 1099.9999999 prints as
    // 1100, without trailing zeros.
    std::snprintf(text, sizeof text, "%.6g,%.6g", p.x, p.y);
    return text;
  }
  static std::string Xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  static std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  void Log(const std::string& entry) { log.push_back(entry); }
  // Matches by the start of an entry, so "tool" finds "tool move ..." as well as "tool hover". A
  // test that needs the arguments must give them in the prefix.
  bool Logged(const std::string& prefix) const {
    for (const std::string& entry : log)
      if (entry.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
  double Radians() const { return rotation / 180 * 3.14159265358979323846; }

  // Without a view this answers false and leaves *out as it was, so the caller must look at the
  // answer before using the point.
  bool ClientToData(int x, int y, _FPOINT* out) override {
    if (!hasView) return false;
    // The offset from the client centre in data units, y still down: (300, 50) gives u = 100 and v
    // = -50. With no rotation the point is then (1000 + 100, 2000 + 50). Half the client size is
    // an integer division, so an odd size puts the centre half a pixel low.
    const double u = (x - clientWidth / 2) * width / clientWidth, v = (y - clientHeight / 2) * height / clientHeight;
    const double c = std::cos(Radians()), s = std::sin(Radians());
    *out = _FPOINT(cx + u * c - v * s, cy - u * s - v * c);
    return true;
  }
  bool HasProject() override { return hasProject; }
  bool ScreenPointInWindow(int, int) override { return inWindow; }
  bool IsPainting() override { return painting; }
  void AbortPaint() override { Log("abort"); }
  bool AccumulateWheel(int delta, unsigned flags) override {
    // Logged before the refusal, so a turn that is not counted appears in the log too but leaves
    // wheelFlags unchanged.
    Log("accumulate " + std::to_string(delta) + " " + std::to_string(flags));
    if (!countWheel) return false;
    wheelFlags = flags;
    return true;
  }
  unsigned WheelFlags() override { return wheelFlags; }
  void ApplyWheelZoom(unsigned flags) override { Log("wheel zoom " + std::to_string(flags)); }
  void GestureZoomBegin(int x, int y, double a) override { Log("zoom begin " + Xy(x, y) + " " + Num(a)); }
  void GestureZoomMove(double a) override { Log("zoom move " + Num(a)); }
  void GestureZoomEnd() override { Log("zoom end"); }
  void GesturePanBegin(int x, int y) override { Log("pan begin " + Xy(x, y)); }
  bool GesturePanMove(int x, int y) override {
    Log("pan move " + Xy(x, y));
    return panApplies;
  }
  void GesturePanEnd() override { Log("pan end"); }
  void GestureRotateBegin(double d) override { Log("rotate begin " + Num(d)); }
  void GestureRotateMove(double d) override { Log("rotate move " + Num(d)); }
  void GestureRotateEnd(double d) override { Log("rotate end " + Num(d)); }

  bool HasTool() override { return tool; }
  void ToolButton(MapToolButton which, unsigned flags, const _FPOINT& p) override {
    // Indexed by the value of the enumerator, so the order here must be that of MapToolButton.
    static const char* names[] = {"LDown", "LUp", "LDbl", "MDown", "MUp", "MDbl", "RDown", "RUp", "RDbl"};
    Log(std::string("tool ") + names[static_cast<int>(which)] + " " + std::to_string(flags) + " " + Point(p));
    // A tool that closes on a left press and gives the press back.
    if (closesGivingBack && which == MapToolButton::kLButtonDown) tool = false, givenBack = true;
  }
  // Answers true once for each press given back; a second call answers false until another press
  // raises the flag.
  bool TakePressGivenBack() override {
    const bool taken = givenBack;
    givenBack = false;
    return taken;
  }
  void ToolMove(unsigned flags, const _FPOINT& p) override { Log("tool move " + std::to_string(flags) + " " + Point(p)); }
  void ToolHover(unsigned, const _FPOINT&) override { Log("tool hover"); }
  void ToolLeave() override { Log("tool leave"); }
  void ToolTimer(unsigned id) override { Log("tool timer " + std::to_string(id)); }
  bool ToolAllowsTip() override { return allowsTip; }
  bool ToolIsIdle() override { return idle; }
  void StartZoomTool(const _FPOINT& p, int mode) override { Log("zoom tool " + std::to_string(mode) + " " + Point(p)); }

  bool PickSurveyPoint(unsigned flags, int, int) override {
    char text[32];
    // Eight hex digits with leading zeros keep the high flag bits readable in the expected logs,
    // as in "pick 40000001".
    std::snprintf(text, sizeof text, "pick %08X", flags);
    Log(text);
    return pickAnswer;
  }
  void UpdateReadout(const _FPOINT&, int hover) override { Log("readout " + std::to_string(hover)); }
  bool TipVisible() override { return tipVisible; }
  bool TipContains(int, int) override { return tipContains; }
  void HideTip() override { Log("hide tip"); }
  void OfferTip(int, int) override { Log("offer tip"); }
  bool OverviewContains(int, int) override { return overview; }
  void RunMarkerFrame(unsigned id) override { Log("marker " + std::to_string(id)); }

  int64_t NowMs() override { return now; }
  void StartTimer(unsigned id, unsigned ms) override { Log("start timer " + std::to_string(id) + " " + std::to_string(ms)); }
  void StopTimer(unsigned id) override { Log("stop timer " + std::to_string(id)); }
  void SetCursorShape(MapCursorShape shape) override { Log(shape == MapCursorShape::kCross ? "cross" : "arrow"); }
  void MoveCursor(int x, int y) override {
    // The position is kept, so a later CursorPosition answers where the input logic put the
    // cursor.
    cursorX = x, cursorY = y;
    Log("move cursor " + std::to_string(x) + "," + std::to_string(y));
  }
  void CursorPosition(int* x, int* y) override { *x = cursorX, *y = cursorY; }
  void TakeFocus() override { Log("focus"); }
  void PostToParent(unsigned message, int w, int l) override {
    Log("post parent " + std::to_string(message) + " " + std::to_string(w) + " " + std::to_string(l));
  }
  void PostToSelf(unsigned message, int w, int l) override {
    Log("post self " + std::to_string(message) + " " + std::to_string(w) + " " + std::to_string(l));
  }
};
