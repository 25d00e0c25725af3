// The main dialog's progress object over a recording status bar and a
// scripted Escape key: the percentage drawn, the pane of a nested progress,
// Escape stopping the work, asking before it stops, the global progress and
// its cancel button, and the work started before the main dialog exists.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/app_message_box.h"
#include "app/cancel_button.h"
#include "app/status_panes.h"
#include "app/velunor_dlg_progress.h"
#include "foundation/qy_progress_hooks.h"

namespace {

// One call on the recording sink. Equality covers all three fields, so a test can compare a whole
// run of calls, in order, with a written-out list.
struct PaneEvent {
  std::string what;
  int pane;
  int value;
  bool operator==(const PaneEvent& o) const { return what == o.what && pane == o.pane && value == o.value; }
};

// Totals and positions share one list, which keeps their order across panes. Texts have a list of
// their own, so the order of a text against a bar event is not recorded.
class RecordingPanes : public StatusPaneSink {
 public:
  void SetPaneText(int pane, const std::u16string& text, unsigned colorRef) override {
    texts.push_back({pane, text, colorRef});
  }
  void SetPaneProgressTotal(int pane, int total) override { events.push_back({"total", pane, total}); }
  void SetPaneProgressPos(int pane, int position) override { events.push_back({"pos", pane, position}); }
  void SaveForegroundWindow() override { ++saved; }
  void RestoreForegroundWindow() override { ++restored; }
  struct Text {
    int pane;
    std::u16string text;
    unsigned colour;
  };
  std::vector<Text> texts;
  std::vector<PaneEvent> events;
  int saved = 0, restored = 0;
};

// The Escape key's answers, one per poll; 0 once the script runs out.
std::deque<int> g_escape;
// Counts the polls answered after the script ran out as well, so it gives the length of a drain
// loop.
int g_polls = 0;
// A plain function without a context argument, which is why the script and the counter stand at
// namespace scope and SetUp has to reset them for each test.
int ScriptedEscape() {
  ++g_polls;
  if (g_escape.empty()) return 0;
  const int state = g_escape.front();
  g_escape.pop_front();
  return state;
}
void NoPeek() {}

int g_buttonsMade = 0, g_buttonsClosed = 0;
class FakeButton : public CancelButtonWindow {
 public:
  // The button ends its own life here. By the time of this call no unique_ptr may own it any more,
  // or it would be deleted twice, and nothing may touch it afterwards.
  void PostClose() override {
    ++g_buttonsClosed;
    delete this;
  }
};
std::unique_ptr<CancelButtonWindow> MakeFakeButton() {
  ++g_buttonsMade;
  return std::make_unique<FakeButton>();
}

// Replaces the process-wide hooks that the progress code calls (Escape poll, message peek, pane
// sink, button factory, message box) and puts the earlier ones back after each test.
class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    g_escape.clear();
    g_polls = 0;
    g_buttonsMade = g_buttonsClosed = 0;
    previousPoller_ = QySetEscapePoller(&ScriptedEscape);
    previousPeeker_ = QySetMessagePeeker(&NoPeek);
    previousSink_ = SetStatusPaneSink(&panes);
    previousFactory_ = SetCancelButtonFactory(&MakeFakeButton);
    // The presenter captures the fixture, and the sink above points at its member, so both must be
    // gone before the fixture is destroyed. Each request is kept for the test to inspect.
    previousPresenter_ = SetMessageBoxPresenter([this](const MessageBoxRequest& r) {
      questions.push_back(r);
      return answer;
    });
  }
  void TearDown() override {
    // Comes first so that a button left standing by a test that failed halfway is closed before
    // the hooks are taken away. The hooks then go back in the reverse order of SetUp.
    StopCancelButton();
    SetMessageBoxPresenter(previousPresenter_);
    SetCancelButtonFactory(previousFactory_);
    SetStatusPaneSink(previousSink_);
    QySetMessagePeeker(previousPeeker_);
    QySetEscapePoller(previousPoller_);
  }

  RecordingPanes panes;
  std::vector<MessageBoxRequest> questions;
  // With No as the default, a question that a test did not expect lets the work go on.
  int answer = mb::kIdNo;

 private:
  QyEscapePoller previousPoller_ = nullptr;
  QyMessagePeeker previousPeeker_ = nullptr;
  StatusPaneSink* previousSink_ = nullptr;
  CancelButtonFactory previousFactory_ = nullptr;
  MessageBoxPresenter previousPresenter_;
};

TEST_F(Progress, FractionsBecomeLimitedPercentagesInPaneOne) {
  VelunorDlgProgress progress;
  EXPECT_EQ(progress.Begin(0), 1);
  struct Case {
    double fraction;
    int percent;
  };
  // Percentages round to the nearest whole number and are then held to 0..100: 0.004 gives 0.4 and
  // so 0, 0.005 gives 1, 0.996 gives 99.6 and so 100, while 1.2 and -0.3 end at the limits.
  for (const Case c : {Case{0.0, 0}, Case{0.004, 0}, Case{0.005, 1}, Case{0.5, 50}, Case{0.996, 100},
                       Case{1.2, 100}, Case{-0.3, 0}}) {
    panes.events.clear();
    EXPECT_EQ(progress.OnProgress(c.fraction), 0);
    ASSERT_EQ(panes.events.size(), 1u) << c.fraction;
    EXPECT_EQ(panes.events[0], (PaneEvent{"pos", 1, c.percent})) << c.fraction;
  }
  // The ratio form, a zero total included.
  panes.events.clear();
  progress.SetPosRatio(3, 4);
  // With a total of zero the position decides: 1 of 0 counts as finished, 0 of 0 as not begun.
  progress.SetPosRatio(1, 0);
  progress.SetPosRatio(0, 0);
  EXPECT_EQ(panes.events, (std::vector<PaneEvent>{{"pos", 1, 75}, {"pos", 1, 100}, {"pos", 1, 0}}));
  progress.End();
  // A total of 0 is how the end of a bar shows up in the record.
  EXPECT_EQ(panes.events.back(), (PaneEvent{"total", 1, 0}));
}

TEST_F(Progress, BeginTurnsThePaneIntoABarAndTheDestructorEnds) {
  {
    VelunorDlgProgress progress;
    progress.Begin(0);
    EXPECT_EQ(panes.events, (std::vector<PaneEvent>{{"total", 1, 100}}));
  }
  // End was not called here, so the second event comes from the destructor.
  EXPECT_EQ(panes.events, (std::vector<PaneEvent>{{"total", 1, 100}, {"total", 1, 0}}));
}

TEST_F(Progress, ANestedProgressDrawsIntoTheNextPane) {
  VelunorDlgProgress outer;
  outer.Begin(0);
  // The caller owns the object that CreateSubProgress returns. Being declared after the outer
  // progress, the nested ones are destroyed before it, innermost first.
  std::unique_ptr<QyProgress> inner(outer.CreateSubProgress());
  std::unique_ptr<QyProgress> innermost(inner->CreateSubProgress());
  inner->Begin(0, 0, 0, 0, 0);
  innermost->Begin(0, 0, 0, 0, 0);
  outer.OnProgress(0.1);
  inner->OnProgress(0.2);
  innermost->OnProgress(0.3);
  inner->End();
  // Ending the middle progress resets pane 2 alone. Pane 3 has no closing event because the
  // innermost one is still running at this point.
  EXPECT_EQ(panes.events, (std::vector<PaneEvent>{{"total", 1, 100},
                                                  {"total", 2, 100},
                                                  {"total", 3, 100},
                                                  {"pos", 1, 10},
                                                  {"pos", 2, 20},
                                                  {"pos", 3, 30},
                                                  {"total", 2, 0}}));
}

TEST_F(Progress, EscapeStopsTheWorkAndAnEarlierPressDoesNot) {
  struct Case {
    const char* name;
    std::deque<int> escape;  // polls from Begin on
    int flags;
    int answer;
    int stops;         // OnProgress's result
    size_t questions;  // asked
  };
  // Begin polls until it reads a 0, so the first 0 of a script marks where the work starts. In
  // "pressed before" the drain takes all four answers and OnProgress finds nothing; in "pressed
  // during" it takes the leading 0 and OnProgress meets the 0x0001. Of the three answers to the
  // question, just kIdYes stops the work.
  const Case cases[] = {
      // An Escape pressed before the work began is drained by Begin.
      {"pressed before", {0x0001, 0x8000, 0x8001, 0}, 0, mb::kIdNo, 0, 0},
      {"pressed during", {0, 0x0001}, 0, mb::kIdNo, 1, 0},
      {"held during", {0, 0x8000}, 0, mb::kIdNo, 1, 0},
      {"asked, yes", {0, 0x0001, 0}, 0x10, mb::kIdYes, 1, 1},
      {"asked, no", {0, 0x0001, 0}, 0x10, mb::kIdNo, 0, 1},
      // The question closing by itself after its 10 seconds.
      {"asked, timed out", {0, 0x0001, 0}, 0x10, mb::kIdOk, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    questions.clear();
    panes.saved = panes.restored = 0;
    // The script has to be in place before Begin, whose drain reads the first answers.
    g_escape = c.escape;
    answer = c.answer;
    // A new object for each case, because a stop is remembered by the progress and would carry
    // over into the next one.
    VelunorDlgProgress progress;
    progress.Begin(c.flags);
    EXPECT_EQ(progress.OnProgress(0.5) != 0, c.stops != 0);
    ASSERT_EQ(questions.size(), c.questions);
    if (c.questions) {
      EXPECT_EQ(questions[0].text, u"処理を中止しますか？");
      EXPECT_EQ(questions[0].flags & (mb::kButtonMask | mb::kDefButton2 | mb::kIconMask),
                mb::kYesNo | mb::kDefButton2 | mb::kIconInformation);
      EXPECT_EQ(questions[0].autoCloseSeconds, 10);
      // The foreground window is saved and restored once around the question.
      EXPECT_EQ(panes.saved, 1);
      EXPECT_EQ(panes.restored, 1);
    }
    // A stopped work stays stopped without asking again; a continued one
    // goes on.
    g_escape.clear();
    // The script is empty now, so a nonzero result can come only from the stop remembered by the
    // object.
    EXPECT_EQ(progress.OnProgress(0.6) != 0, c.stops != 0);
    EXPECT_EQ(questions.size(), c.questions);
  }
}

TEST_F(Progress, EscapeDrainingStopsAfterAThousandAndOnePolls) {
  // Every scripted answer says the key is held and there are far more of them than the limit, so
  // the drain ends by its own bound. Without one, a stuck key would keep it looping.
  g_escape.assign(5000, 0x8000);
  DrainEscapeKey();
  EXPECT_EQ(g_polls, 1001);
}

TEST_F(Progress, WithoutTheMainDialogNothingIsDrawnButEscapeWorks) {
  SetStatusPaneSink(nullptr);
  VelunorDlgProgress progress;
  // Begin reports 0 when there is no sink to draw into, against 1 with one.
  EXPECT_EQ(progress.Begin(0), 0);
  // Set after Begin, since its drain would otherwise swallow the press.
  g_escape = {0x0001};
  EXPECT_NE(progress.OnProgress(0.5), 0);
  progress.SetText(u"ignored");
  progress.End();
  EXPECT_TRUE(panes.events.empty());
  EXPECT_TRUE(panes.texts.empty());
}

TEST_F(Progress, TextGoesToTheMessagePaneInDarkBlue) {
  VelunorDlgProgress progress;
  progress.SetText(u"読み込み中");
  // A null text is passed on as an empty one, which clears the line.
  progress.SetText(nullptr);
  ASSERT_EQ(panes.texts.size(), 2u);
  EXPECT_EQ(panes.texts[0].pane, 0);
  EXPECT_EQ(panes.texts[0].text, u"読み込み中");
  // The colour is a COLORREF, with blue in the high byte: 0xC00000 is blue 192 with no green or
  // red.
  EXPECT_EQ(panes.texts[0].colour, 0xC00000u);
  EXPECT_EQ(panes.texts[1].text, u"");
}

// The layers' names that a read or a save shows while it works ("@ZqShape",
// "Survey") do not stay on the message line; a message put after them does.
TEST_F(Progress, ItsTextGoesWhenTheWorkEndsUnlessAMessageCameAfter) {
  {
    VelunorDlgProgress progress;
    progress.Begin(0, 0, 0, 0, 0);
    progress.SetText(u"@ZqShape");
    progress.End();
  }
  // Two records, the name and the empty text written by End. The destructor that runs after it
  // adds no third.
  ASSERT_EQ(panes.texts.size(), 2u);
  EXPECT_EQ(panes.texts[1].pane, 0);
  EXPECT_EQ(panes.texts[1].text, u"");
  panes.texts.clear();
  {
    VelunorDlgProgress progress;
    progress.Begin(0, 0, 0, 0, 0);
    progress.SetText(u"Survey");
    // Goes to the pane without passing through the progress object. End must then notice that the
    // line no longer shows its own text and leave it alone, so the count below stays at two.
    SetStatusPaneText(0, u"保存しました", 0);
    progress.End();
  }
  ASSERT_EQ(panes.texts.size(), 2u);
  EXPECT_EQ(panes.texts.back().text, u"保存しました");
}

TEST_F(Progress, TheGlobalProgressRaisesTheButtonAndIsCancelledThroughIt) {
  VelunorDlgProgress global;
  global.Begin(VelunorDlgProgress::kGlobal | VelunorDlgProgress::kConfirmCancel);
  EXPECT_EQ(GetGlobalProgress(), &global);
  EXPECT_EQ(g_buttonsMade, 1);
  EXPECT_TRUE(IsCancelButtonRunning());
  // A nested progress that ends leaves the button standing.
  {
    std::unique_ptr<QyProgress> inner(global.CreateSubProgress());
    // Ended by its destructor at the close of the block.
    inner->Begin(0, 0, 0, 0, 0);
  }
  EXPECT_TRUE(IsCancelButtonRunning());
  // The button's cancel asks nothing, even with ask-before-cancel.
  CancelGlobalProgress();
  // No Escape is scripted, so the stop comes from CancelGlobalProgress alone.
  EXPECT_NE(global.OnProgress(0.5), 0);
  EXPECT_TRUE(questions.empty());
  global.End();
  EXPECT_EQ(GetGlobalProgress(), nullptr);
  EXPECT_FALSE(IsCancelButtonRunning());
  EXPECT_EQ(g_buttonsClosed, 1);
  CancelGlobalProgress();  // none: nothing happens
}

// Runs without the fixture, so it installs the factory, resets the counters and restores the
// previous factory itself.
TEST(CancelButton, StopWithoutStartAndTwoStartsLeaveOne) {
  const CancelButtonFactory previous = SetCancelButtonFactory(&MakeFakeButton);
  g_buttonsMade = g_buttonsClosed = 0;
  EXPECT_EQ(StopCancelButton(), 0);
  EXPECT_EQ(StartCancelButton(), 1);
  // A second start replaces the running button instead of keeping it: two are made and one is
  // closed, which leaves a single one for the first stop below to close.
  EXPECT_EQ(StartCancelButton(), 1);
  EXPECT_EQ(g_buttonsMade, 2);
  EXPECT_EQ(g_buttonsClosed, 1);  // the first was told to end
  EXPECT_EQ(StopCancelButton(), 1);
  EXPECT_EQ(StopCancelButton(), 0);
  EXPECT_EQ(g_buttonsClosed, 2);
  SetCancelButtonFactory(nullptr);
  EXPECT_EQ(StartCancelButton(), 0);  // no window can be made
  SetCancelButtonFactory(previous);
}

}  // namespace
