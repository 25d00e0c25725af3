// Undo and redo over a script of edits of two sketches, held against a model
// of our own: the list of both sketches' states after each step and its
// caption. Undoing every step walks the model backwards, redoing forwards.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "shapes/zq_shape_history.h"
#include "sketch_fixture.h"

namespace {

using State = std::vector<std::vector<uint8_t>>;

// Every element of both sketches in its byte form, in list order.
State Snapshot(const ZQShape& a, const ZQShape& b) {
  // The count byte before each sketch's elements keeps the border between the two sketches
  // visible: two elements in the first and one in the second must not compare equal to one and
  // two. One byte is enough here, because the script adds at most one element in each of its 120
  // steps.
  State state;
  for (const ZQShape* s : {&a, &b}) {
    state.push_back({static_cast<uint8_t>(s->GetCount())});
    for (int n = 1; n <= s->GetCount(); ++n) {
      std::vector<uint8_t> form;
      s->GetElement(n)->SaveToBytes(&form);
      state.push_back(std::move(form));
    }
  }
  return state;
}

class SketchHistoryScript : public SketchHistoryFixture {};

// Picks one of four element kinds and points the caller's caption at a string literal, which
// outlives the call. The random draws inside the braces are evaluated left to right, so a seed
// gives the same elements on every run.
std::unique_ptr<ZQShape::ZQElm> NewElement(std::mt19937& random, const char16_t** caption) {
  switch (random() % 4) {
    case 0: {
      auto p = std::make_unique<ZQShape::ZQPoint>();
      p->Position = {static_cast<double>(random() % 100), static_cast<double>(random() % 100)};
      *caption = u"ポイント追加";
      return p;
    }
    case 1: {
      auto l = std::make_unique<ZQShape::ZQLine>();
      l->Points = {{0, 0}, {static_cast<double>(random() % 9), 1}};
      l->DashType = static_cast<int>(random() % 3);
      *caption = u"ライン追加";
      return l;
    }
    case 2: {
      auto m = std::make_unique<ZQShape::ZQMLine>();
      m->Parts = {{{0, 0}, {1, 1}}};
      *caption = u"Mライン追加";
      return m;
    }
    default: {
      auto c = std::make_unique<ZQShape::ZQCircle>();
      c->Radial = static_cast<double>(random() % 5000);
      *caption = u"円追加";
      return c;
    }
  }
}

TEST_F(SketchHistoryScript, UndoAndRedoFollowTheModelOverTwoSketches) {
  ZQShape first, second;
  ZQShape* sketches[] = {&first, &second};
  // A fixed seed makes the script repeatable, so a failure at a given step comes back on the next
  // run.
  std::mt19937 random(60);
  // The list starts with the state before any edit, so it is one entry longer than the captions:
  // states[k] is the state before step k and states[k + 1] the one after it.
  std::vector<State> states = {Snapshot(first, second)};
  std::vector<std::u16string> captions;
  for (int step = 0; step < 120; ++step) {
    ZQShape& s = *sketches[random() % 2];
    // An empty sketch can only be added to. The other actions need an element, and the two that
    // pick one take a remainder by GetCount(), which must not be zero.
    const int action = s.GetCount() == 0 ? 0 : static_cast<int>(random() % 4);
    const char16_t* caption = u"";
    if (action == 0) {
      std::unique_ptr<ZQShape::ZQElm> e = NewElement(random, &caption);
      ZQBeginUndoStep(caption);
      // An addition is recorded after it is made, because the record needs the number AddElement
      // returns.
      s.RecordAdded(s.AddElement(std::move(e)));
    } else if (action == 1) {
      const int n = 1 + static_cast<int>(random() % s.GetCount());
      caption = u"編集";
      ZQBeginUndoStep(caption);
      // A change is recorded before it is made, while the element still has the values that undo
      // must bring back.
      s.RecordModified(n);
      s.GetElement(n)->Name += u"改";
      s.GetElement(n)->HideState ^= 1;
    } else if (action == 2) {
      caption = u"移動";
      ZQBeginUndoStep(caption);
      // Moves every element: one step of many records.
      for (int n = 1; n <= s.GetCount(); ++n) {
        s.RecordModified(n);
        s.GetElement(n)->Offset(0.5, -0.25);
      }
    } else {
      const int n = 1 + static_cast<int>(random() % s.GetCount());
      caption = u"削除";
      ZQBeginUndoStep(caption);
      // A removal too is recorded first, while element n can still be read from the sketch.
      ZQRecordRemoved(s, n);
      s.RemoveElement(n, 1);
    }
    captions.push_back(caption);
    states.push_back(Snapshot(first, second));
  }
  // Undo everything, checking the caption and the state after each step.
  for (size_t k = captions.size(); k-- > 0;) {
    std::u16string caption;
    ASSERT_GT(ZQUndoCaption(&caption), 0);
    EXPECT_EQ(caption, captions[k]);
    EXPECT_GT(ZQUndo(), 0);
    // Stops at the first difference, since each later state is reached from this one.
    ASSERT_EQ(Snapshot(first, second), states[k]) << "undo to " << k;
  }
  EXPECT_EQ(ZQUndo(), 0);
  for (size_t k = 0; k < captions.size(); ++k) {
    std::u16string caption;
    ASSERT_GT(ZQRedoCaption(&caption), 0);
    EXPECT_EQ(caption, captions[k]);
    EXPECT_GT(ZQRedo(), 0);
    ASSERT_EQ(Snapshot(first, second), states[k + 1]) << "redo to " << k + 1;
  }
  // Half undone again, then purging clears both histories.
  for (int k = 0; k < 10; ++k) ZQUndo();
  EXPECT_GT(ZQRedoCaption(nullptr), 0);
  // Purging is asked of one sketch only, yet the steps of the other go too, as both sketches
  // record into the same pair of histories.
  first.PurgeDeleted();
  EXPECT_EQ(ZQUndoCaption(nullptr), 0);
  EXPECT_EQ(ZQRedoCaption(nullptr), 0);
  EXPECT_EQ(ZQUndoHistory().RecordCount(), 0);
  EXPECT_EQ(ZQRedoHistory().RecordCount(), 0);
}

TEST_F(SketchHistoryScript, AnUndoneChangeGivesBackDashTypeAndHiddenState) {
  ZQShape sketch;
  auto line = std::make_unique<ZQShape::ZQLine>();
  line->Points = {{0, 0}, {1, 1}};
  line->DashType = 2;
  line->HideState = 1;
  // The line is added without a record, so the edit below is the only thing the undo can take
  // back.
  sketch.AddElement(std::move(line));
  ZQBeginUndoStep(u"編集");
  EXPECT_EQ(sketch.RecordModified(1), 1);
  auto* l = static_cast<ZQShape::ZQLine*>(sketch.GetElement(1));
  l->DashType = 0, l->HideState = 0;
  EXPECT_EQ(ZQUndo(), 1);
  // The element is fetched again, so the checks do not rely on the old pointer outliving the undo.
  l = static_cast<ZQShape::ZQLine*>(sketch.GetElement(1));
  EXPECT_EQ(l->DashType, 2);
  EXPECT_EQ(l->HideState, 1);
  ASSERT_EQ(ZQRedoHistory().RecordCount(), 1);
  // The inverse of a change is again a change.
  EXPECT_EQ(ZQRedoHistory().RecordKind(0), ZQShapeHistory::kChanged);
}

TEST_F(SketchHistoryScript, ARecordOfAPositionNoLongerHeldIsDropped) {
  ZQShape sketch;
  sketch.AddElement(std::make_unique<ZQShape::ZQPoint>());
  ZQBeginUndoStep(u"編集");
  sketch.RecordModified(1);
  sketch.RecordAdded(5);  // nothing at 5 by the time of the undo
  sketch.RemoveElement(1, 1);
  // Replayed newest first, the addition at 5 finds nothing and the change of element 1 finds it
  // already removed, a removal that was not recorded. Both still count in the answer of 2.
  EXPECT_EQ(ZQUndo(), 2);
  EXPECT_EQ(sketch.GetCount(), 0);
  EXPECT_EQ(ZQRedoHistory().RecordCount(), 0);
  // The redo side has the step with its caption although neither record left an inverse in it.
  EXPECT_EQ(ZQRedoCaption(nullptr), 1);
}

}  // namespace
