// Scrolling contents of 800 x 800 pixels in a window of 600 x 600 with both
// bars: ranges and pages as the scroll messages see them, page and line
// steps limited to the contents, the window's own bars moved by the user,
// resizes that keep the place or remove the bars, and messages of other bar
// controls ignored.
#include "ui/gui/qy_scroll_helper.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWidget>

namespace {

struct Scrolled {
  QWidget window;
  QWidget* child;
  QyScrollHelper helper;
  Scrolled() {
    window.resize(600, 600);
    child = new QWidget(&window);
    child->setGeometry(10, 20, 50, 50);
    window.show();
    helper.SetDisplaySize(800, 800);
    helper.AttachWnd(&window);
  }
};

TEST(QyScrollHelper, BothDirectionsScrollWithinTheContents) {
  for (const bool vertical : {true, false}) {
    Scrolled s;
    auto state = [&] { return vertical ? s.helper.Vertical() : s.helper.Horizontal(); };
    auto scroll = [&](int code, int track = 0, bool fromControl = false) {
      if (vertical) s.helper.OnVScroll(code, track, fromControl);
      else s.helper.OnHScroll(code, track, fromControl);
    };
    auto offset = [&] { return vertical ? s.child->y() - 20 : s.child->x() - 10; };
    EXPECT_EQ(state().minimum, 0);
    EXPECT_EQ(state().maximum, 799);
    EXPECT_EQ(state().page, 600);
    EXPECT_EQ(state().position, 0);
    struct Step { int code, track; bool fromControl; int position; };
    const Step steps[] = {
        {QyScrollHelper::kLineUp, 0, false, 0},        // nothing above the top
        {QyScrollHelper::kPageDown, 0, false, 200},    // limited to 800 - 600
        {QyScrollHelper::kLineDown, 0, false, 200},
        {QyScrollHelper::kLineUp, 0, false, 140},
        {QyScrollHelper::kThumbTrack, 30, false, 30},
        {QyScrollHelper::kThumbPosition, 500, false, 200},
        {QyScrollHelper::kPageUp, 0, false, 0},
        {QyScrollHelper::kPageDown, 0, true, 0},       // another bar control's message
        {7, 0, false, 0},                              // an unknown code
    };
    for (const Step& step : steps) {
      scroll(step.code, step.track, step.fromControl);
      EXPECT_EQ(state().position, step.position) << vertical << " code " << step.code;
      EXPECT_EQ(offset(), -step.position) << vertical << " code " << step.code;
    }
    // The window's own bar, paged as a click on it pages it.
    QScrollBar* bar = vertical ? s.helper.Bar() : s.helper.HorizontalBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(state().position, 200);
    EXPECT_EQ(offset(), -200);
    // A resize keeps the relative place, limited to contents - client - 1.
    s.window.resize(700, 700);
    s.helper.OnSize();
    EXPECT_EQ(state().page, 700);
    EXPECT_EQ(state().position, 99);
    EXPECT_EQ(offset(), -99);
    // Growing until the contents fit removes the bar and scrolls back to 0.
    s.window.resize(900, 900);
    s.helper.OnSize();
    EXPECT_EQ(state().page, 0);
    EXPECT_EQ(state().maximum, 0);
    EXPECT_EQ(offset(), 0);
    EXPECT_FALSE(bar->isVisible());
  }
}

TEST(QyScrollHelper, OnlyTheDirectionThatDoesNotFitGetsABar) {
  QWidget window;
  window.resize(600, 600);
  window.show();
  QyScrollHelper helper;
  helper.SetDisplaySize(500, 800);
  helper.AttachWnd(&window);
  EXPECT_TRUE(helper.Bar()->isVisible());
  EXPECT_FALSE(helper.HorizontalBar()->isVisible());
  EXPECT_EQ(helper.Horizontal().page, 0);
  helper.OnHScroll(QyScrollHelper::kPageDown);
  EXPECT_EQ(helper.ScrollPositionX(), 0);
  helper.DetachWnd();
  helper.OnVScroll(QyScrollHelper::kPageDown);  // detached: ignored
  EXPECT_EQ(helper.ScrollPosition(), 0);
}

}  // namespace
