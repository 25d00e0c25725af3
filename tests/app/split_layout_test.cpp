// The split tree's layout arithmetic, frame limits and bar dragging.
#include <gtest/gtest.h>

#include "app/split_layout.h"

namespace {

// Stands in for a real pane window: it keeps only the last rectangle the layout gave it, so a test
// can compare that with the expected one.
class FakeWindow : public SplitWindow {
 public:
  SplitRect Rect() const override { return rect; }
  void Place(const SplitRect& r) override { rect = r; }
  // Keeps the top left corner and moves the right and bottom edges, since a SplitRect holds edges
  // (left, top, right, bottom) and not sizes.
  void Resize(int w, int h) override { rect = {rect.left, rect.top, rect.left + w, rect.top + h}; }
  SplitRect rect;
};

// The splitter width is process-wide: these tests use the default 5.
class DefaultSplitter : public ::testing::Test {
 protected:
  // The old width is read before the default is set; in the other order TearDown would put back 5
  // instead of the earlier value.
  void SetUp() override { saved_ = GetSplitterWidth(), SetSplitterWidth(5); }
  void TearDown() override { SetSplitterWidth(saved_); }
  int saved_ = 5;
};

class TwoPanes : public DefaultSplitter {
 protected:
  // Both panes get a minimum of 100 x 100. Side by side the node then needs 100 + 100 + 5 = 205
  // across and 100 + 5 = 105 down, because the bar width is added in both directions.
  void Build(int orientation, int width, int height) {
    root = layout.AddSplitNode(orientation, nullptr, 0, 1, width, height);
    layout.AttachPane(root, &first, 1, 100, 100, 0, 0);
    layout.AttachPane(root, &second, 2, 100, 100, 0, 0);
  }
  SplitLayout layout;
  SplitNode* root = nullptr;
  FakeWindow first, second;
};

// One row: the window size, the first pane width asked for, and the three rectangles expected from
// them.
struct SizeCase {
  int width, height, firstWidth;
  SplitRect first, bar, second;
};

TEST_F(TwoPanes, SideBySideOnATableOfWindowSizes) {
  const SizeCase cases[] = {
      {800, 600, 300, {0, 0, 300, 600}, {300, 0, 305, 600}, {305, 0, 800, 600}},
      {800, 600, 750, {0, 0, 700, 600}, {700, 0, 705, 600}, {705, 0, 800, 600}},
      {800, 600, 0, {0, 0, 0, 600}, {0, 0, 5, 600}, {5, 0, 800, 600}},
      // Below the minimum (205 x 105) the node is laid out at its minimum.
      {150, 50, 100, {0, 0, 100, 105}, {100, 0, 105, 105}, {105, 0, 205, 105}},
  };
  // A width of 750 in 800 is cut to 800 - 100 = 700, and the bar comes out of the second pane's
  // share, which leaves it 95. A width of 0 stays 0: only the upper limit is applied here, while a
  // drag also keeps the first pane at 100.
  for (const SizeCase& c : cases) {
    Build(SplitNode::kSideBySide, c.width, c.height);
    root->SetFirstPaneWidth(c.firstWidth);
    layout.SetSplitArea(0, 0, c.width, c.height, c.width, c.height);
    EXPECT_EQ(first.rect, c.first) << c.width << "x" << c.height << " " << c.firstWidth;
    EXPECT_EQ(root->Bar(), c.bar);
    EXPECT_EQ(second.rect, c.second);
  }
}

TEST_F(TwoPanes, StackedWithMargins) {
  Build(SplitNode::kStacked, 600, 900);
  root->SetFirstPaneHeight(360);
  // A status bar of 20 pixels below the split area.
  layout.SetSplitArea(0, 0, 600, 880, 600, 900);
  // The bottom margin is the client height less the end of the split area: 900 - 880 = 20. OnSize
  // keeps it, so at height 700 the second pane ends at 680.
  EXPECT_EQ(layout.MarginBottom(), 20);
  EXPECT_EQ(first.rect, (SplitRect{0, 0, 600, 360}));
  EXPECT_EQ(root->Bar(), (SplitRect{0, 360, 600, 365}));
  EXPECT_EQ(second.rect, (SplitRect{0, 365, 600, 880}));
  // A new client size keeps the first pane and gives the change to the second.
  layout.OnSize(600, 700);
  EXPECT_EQ(first.rect, (SplitRect{0, 0, 600, 360}));
  EXPECT_EQ(second.rect, (SplitRect{0, 365, 600, 680}));
}

TEST_F(TwoPanes, DraggingTheBarStaysWithinTheMinimums) {
  Build(SplitNode::kSideBySide, 800, 600);
  root->SetFirstPaneWidth(300);
  layout.SetSplitArea(0, 0, 800, 600, 800, 600);
  EXPECT_EQ(layout.BarOrientationAt(302, 10), SplitNode::kSideBySide);
  EXPECT_EQ(layout.BarOrientationAt(400, 10), -1);
  EXPECT_FALSE(layout.OnButtonDown(400, 10));
  ASSERT_TRUE(layout.OnButtonDown(302, 10));
  // The pointer position itself becomes the first pane's width: the bar was grabbed at 302, 2
  // pixels inside it, yet moving to 266 gives 266 and not 264.
  layout.OnMouseMove(266, 10);
  EXPECT_EQ(first.rect.Width(), 266);
  EXPECT_EQ(second.rect.left, 271);
  layout.OnMouseMove(5000, 10);  // past the right end
  EXPECT_EQ(first.rect.Width(), 700);
  EXPECT_EQ(second.rect.Width(), 95);
  layout.OnMouseMove(-50, 10);
  EXPECT_EQ(first.rect.Width(), 100);
  // The release applies its own position before the drag ends, so 400 counts without a move before
  // it. A further release finds no drag and answers false.
  EXPECT_TRUE(layout.OnButtonUp(400, 10));
  EXPECT_EQ(first.rect.Width(), 400);
  EXPECT_FALSE(layout.IsDragging());
  EXPECT_FALSE(layout.OnButtonUp(400, 10));
}

TEST_F(TwoPanes, FrameCannotShrinkBelowTheMinimumPlusMargins) {
  Build(SplitNode::kSideBySide, 800, 600);
  layout.SetSplitArea(10, 0, 780, 580, 800, 600);  // margins 10, 0, 10, 20
  struct Case {
    SizingEdge edge;
    SplitRect proposed, result;
  };
  // The smallest frame is the node's minimum plus the margins: 205 + 10 + 10 = 225 wide and 105 +
  // 0 + 20 = 125 high. The edge being dragged gives way and the opposite one stays: at kLeft the
  // right edge is 100, so left becomes 100 - 225 = -125. kOther leaves the rectangle as proposed.
  const Case cases[] = {
      {SizingEdge::kRight, {0, 0, 100, 500}, {0, 0, 225, 500}},
      {SizingEdge::kLeft, {0, 0, 100, 500}, {-125, 0, 100, 500}},
      {SizingEdge::kBottomRight, {0, 0, 100, 50}, {0, 0, 225, 125}},
      {SizingEdge::kTopLeft, {0, 0, 100, 50}, {-125, -75, 100, 50}},
      {SizingEdge::kOther, {0, 0, 100, 50}, {0, 0, 100, 50}},
      {SizingEdge::kRight, {0, 0, 400, 500}, {0, 0, 400, 500}},
  };
  for (const Case& c : cases) {
    SplitRect frame = c.proposed;
    layout.OnSizing(c.edge, frame);
    EXPECT_EQ(frame, c.result);
  }
}

TEST_F(TwoPanes, HiddenSideTakesNoBar) {
  Build(SplitNode::kSideBySide, 800, 600);
  root->SetFirstPaneWidth(300);
  // With the second side hidden the first pane fills the area, and the width of 300 set above has
  // no effect.
  root->SetWindowShown(2, false);
  layout.SetSplitArea(0, 0, 800, 600, 800, 600);
  EXPECT_TRUE(root->Bar().IsEmpty());
  EXPECT_EQ(first.rect, (SplitRect{0, 0, 800, 600}));
}

using SplitTree = DefaultSplitter;

TEST_F(SplitTree, NestedNodesAndTheirMinimums) {
  SplitLayout layout;
  FakeWindow a, b, c;
  SplitNode* root = layout.AddSplitNode(SplitNode::kSideBySide, nullptr, 0, 1, 900, 600);
  SplitNode* right = layout.AddSplitNode(SplitNode::kStacked, root, 2, 1, 0, 0);
  layout.AttachPane(root, &a, 1, 100, 50, 200, 600);
  layout.AttachPane(right, &b, 1, 120, 80, 0, 0);
  layout.AttachPane(right, &c, 2, 150, 90, 0, 0);
  // Stacked panes need the wider of the two plus the bar, 150 + 5, and both heights plus the bar,
  // 80 + 90 + 5. The root treats this node like a pane with those minimums.
  EXPECT_EQ(right->MinWidth(), 155);
  EXPECT_EQ(right->MinHeight(), 175);
  EXPECT_EQ(root->MinWidth(), 100 + 155 + 5);
  EXPECT_EQ(root->MinHeight(), 175 + 5);
  // This pane was attached with size 0, so the height its window has when the area is set, 250,
  // becomes the first pane's height. It must be placed before SetSplitArea.
  b.Place({0, 0, 10, 250});
  layout.SetSplitArea(0, 0, 900, 600, 900, 600);
  EXPECT_EQ(a.rect, (SplitRect{0, 0, 200, 600}));
  EXPECT_EQ(b.rect, (SplitRect{205, 0, 900, 250}));
  EXPECT_EQ(c.rect, (SplitRect{205, 255, 900, 600}));
  // The bar of the child node is found and dragged.
  ASSERT_TRUE(layout.OnButtonDown(500, 252));
  layout.OnButtonUp(500, 400);
  EXPECT_EQ(b.rect.Height(), 400);
  EXPECT_EQ(c.rect.top, 405);
}

}  // namespace
