// The tool stack without a window: push, pop, replacement, deferred deletion
// and the modal loop over a scripted host.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/qy_track.h"

namespace {

// A tool that writes what happens to it into a shared journal.
class JournalTool : public QyTrack {
 public:
  // The journal is borrowed and must outlive the tool, because the destructor still writes to it.
  // The destroyed flag is optional and may be null.
  JournalTool(std::string name_in, int kind_in, std::vector<std::string>* journal_in, bool* destroyed = nullptr)
      : QyTrack(kind_in), name(std::move(name_in)), journal(journal_in), destroyedFlag(destroyed) {}
  ~JournalTool() override {
    journal->push_back(name + ".destroyed");
    if (destroyedFlag) *destroyedFlag = true;
  }
  // Logs the question and answers with the canEnd field, so a test can make the tool refuse to be
  // replaced.
  bool CanEnd() override {
    journal->push_back(name + ".CanEnd");
    return canEnd;
  }
  // Logs first, then runs the base End, which clears captured and state. Suspend, Resume and
  // StepBack below only log and do not call the base.
  void End() override {
    journal->push_back(name + ".End");
    QyTrack::End();
  }
  void Suspend() override { journal->push_back(name + ".Suspend"); }
  void Resume() override { journal->push_back(name + ".Resume"); }
  void StepBack() override { journal->push_back(name + ".StepBack"); }
  // A nonzero answer means the tool has taken the key.
  int OnFunctionKey(int key) override {
    journal->push_back(name + ".Key" + std::to_string(key));
    return takesKeys ? 1 : 0;
  }

  std::string name;
  std::vector<std::string>* journal;
  bool* destroyedFlag;
  bool canEnd = true;
  bool takesKeys = false;
};

// The chain and the queue of finished tools are global, so each test has to start and finish with
// both empty. The journal is a member and is still alive while TearDown destroys the remaining
// tools.
class TrackStackTest : public ::testing::Test {
 protected:
  void SetUp() override { QyTrackResetChain(); }
  void TearDown() override {
    // Killing comes first and the queue is emptied second: the pop that empties the chain leaves
    // its own tool queued, and that tool would otherwise outlive the journal it writes to.
    QyTrackKillAll();
    QyTrackDeleteFinished();
    QyTrackResetChain();
  }
  // The caller gets a raw pointer. A push that returns 1 hands the tool to the stack; after a
  // refused push the test still has to delete it.
  JournalTool* Tool(const std::string& name, int kind, bool* destroyed = nullptr) {
    return new JournalTool(name, kind, &journal, destroyed);
  }
  std::vector<std::string> journal;
};

TEST_F(TrackStackTest, ConstructorsSetTheBaseRecord) {
  // The default constructor leaves the signature at 0, while the constructor that takes a kind
  // sets kQyTrackSignature. The checked functions tell a valid tool by that value.
  QyTrack plain;
  EXPECT_EQ(plain.signature, 0u);
  EXPECT_EQ(plain.kind, 0);
  QyTrack* made = QyTrackNew();
  EXPECT_EQ(made->link, nullptr);
  EXPECT_EQ(made->signature, 0u);
  delete made;
  QyTrack tool(3);
  EXPECT_EQ(tool.kind, 3);
  EXPECT_EQ(tool.signature, kQyTrackSignature);
  EXPECT_EQ(tool.captured, 0);
  EXPECT_EQ(tool.state, 0);
  EXPECT_EQ(tool.finished, 0);
  EXPECT_EQ(tool.GetToolCursor(), nullptr);
}

TEST_F(TrackStackTest, EndTwiceLeavesCapturedAndStateCleared) {
  QyTrack tool(0);
  tool.captured = 1;
  tool.state = 7;
  tool.End();
  tool.End();
  EXPECT_EQ(tool.captured, 0);
  EXPECT_EQ(tool.state, 0);
}

// What a push onto a current tool does, by the two kinds and the current
// tool's capture and CanEnd answer.
struct PushCase {
  int currentKind;
  int newKind;
  bool captured;
  bool canEnd;
  // Expected return value of QyTrackPush: 1 when the new tool becomes current, 0 when it is
  // refused.
  int result;
  const char* outcome;  // "stacked", "replaced" or "refused"
};

class TrackPushRules : public TrackStackTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(TrackPushRules, PushFollowsKindAndCapture) {
  const PushCase& c = GetParam();
  JournalTool* bottom = Tool("bottom", -1);
  ASSERT_EQ(QyTrackPush(bottom), 1);
  bool currentDestroyed = false;
  JournalTool* current = Tool("current", c.currentKind, &currentDestroyed);
  // Kind -1 below everything: the current tool always stacks on it.
  ASSERT_EQ(QyTrackPush(current), 1);
  // Set only after both setup pushes, so these values influence nothing but the push under test.
  current->captured = c.captured ? 1 : 0;
  current->canEnd = c.canEnd;
  // Drops the entries of the setup pushes, such as the suspension of the bottom tool.
  journal.clear();
  JournalTool* fresh = Tool("new", c.newKind);
  EXPECT_EQ(QyTrackPush(fresh), c.result);
  const std::string outcome = c.outcome;
  if (outcome == "stacked") {
    EXPECT_EQ(QyTrackGetCurrent(), fresh);
    EXPECT_EQ(fresh->link, current);
    // Stacking suspends the current tool without asking CanEnd, which is why the case 9, 3 with
    // canEnd false still succeeds.
    EXPECT_EQ(journal, std::vector<std::string>({"current.Suspend"}));
  } else if (outcome == "replaced") {
    EXPECT_EQ(QyTrackGetCurrent(), fresh);
    EXPECT_EQ(fresh->link, bottom);
    // A replaced tool is destroyed during the push and not queued, so current dangles from here on
    // and only the flag may be read. The bottom tool is neither resumed nor suspended again.
    EXPECT_TRUE(currentDestroyed);
    EXPECT_EQ(journal, std::vector<std::string>({"current.CanEnd", "current.End", "current.destroyed"}));
    EXPECT_EQ(QyTrackQueuedCount(), 0u);
  } else {
    EXPECT_EQ(QyTrackGetCurrent(), current);
    EXPECT_FALSE(currentDestroyed);
    // The refused tool still belongs to the test. Deleting it before the journal is compared is
    // what puts new.destroyed into both expected lists.
    delete fresh;
    // CanEnd is asked only when the kinds match and nothing is captured: 2 onto 2 with canEnd
    // false logs it, whereas 0 onto 3, or 9 onto a captured 9, is refused without asking.
    if (c.currentKind == c.newKind && !c.captured) {
      EXPECT_EQ(journal, std::vector<std::string>({"current.CanEnd", "new.destroyed"}));
    } else {
      EXPECT_EQ(journal, std::vector<std::string>({"new.destroyed"}));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TrackPushRules,
    ::testing::Values(PushCase{0, 3, false, true, 1, "stacked"},   // higher kind stacks
                      PushCase{3, 0, false, true, 0, "refused"},   // lower kind refused
                      PushCase{2, 2, false, true, 1, "replaced"},  // same kind replaces
                      PushCase{2, 2, false, false, 0, "refused"},  // ... unless CanEnd says no
                      PushCase{0, 3, true, true, 0, "refused"},    // capture refuses all
                      PushCase{9, 9, true, true, 0, "refused"},
                      PushCase{9, 0, false, true, 1, "stacked"},   // kind 9 takes anything
                      PushCase{9, 9, false, true, 1, "stacked"},
                      PushCase{9, 3, false, false, 1, "stacked"}));

TEST_F(TrackStackTest, PushOntoEmptyChainLeavesLinkNull) {
  JournalTool* tool = Tool("a", 5);
  // A junk pointer that must never be followed; the push has to overwrite it with null because
  // there is no tool below.
  tool->link = reinterpret_cast<QyTrack*>(0x10);
  EXPECT_EQ(QyTrackPush(tool), 1);
  EXPECT_EQ(tool->link, nullptr);
  EXPECT_EQ(QyTrackGetCurrentChecked(), tool);
}

TEST_F(TrackStackTest, PopResumesBelowAndDefersDeletion) {
  bool aDestroyed = false, bDestroyed = false;
  JournalTool* a = Tool("a", 0, &aDestroyed);
  JournalTool* b = Tool("b", 3, &bDestroyed);
  QyTrackPush(a);
  QyTrackPush(b);
  journal.clear();
  QyTrackPop();
  EXPECT_EQ(journal, std::vector<std::string>({"b.End", "a.Resume"}));
  EXPECT_EQ(QyTrackGetCurrent(), a);
  // Reading b is still valid here, since the pop has only queued it for deletion.
  EXPECT_TRUE(b->IsFinished());
  EXPECT_FALSE(bDestroyed);
  EXPECT_EQ(QyTrackQueuedCount(), 1u);
  // The pop that empties the chain destroys the earlier pops, not itself.
  QyTrackPop();
  EXPECT_TRUE(bDestroyed);
  EXPECT_FALSE(aDestroyed);
  EXPECT_TRUE(a->IsFinished());
  EXPECT_EQ(QyTrackQueuedCount(), 1u);
  QyTrackDeleteFinished();
  EXPECT_TRUE(aDestroyed);
}

TEST_F(TrackStackTest, CancelOfAnotherToolStillPopsTheCurrentOne) {
  JournalTool* a = Tool("a", 0);
  JournalTool* b = Tool("b", 3);
  QyTrackPush(a);
  QyTrackPush(b);
  journal.clear();
  // Cancel ends the tool it is called on and then pops whatever is current. So a gets End, b is
  // ended and popped, and a is resumed as the current tool although its own End has already run.
  a->Cancel();
  EXPECT_EQ(journal, std::vector<std::string>({"a.End", "b.End", "a.Resume"}));
  EXPECT_EQ(QyTrackGetCurrent(), a);
}

// A tool that pops itself from inside its own handler and carries on.
class SelfPoppingTool : public JournalTool {
 public:
  using JournalTool::JournalTool;
  void StepBack() override {
    Cancel();
    // Reads a member after the tool has popped itself. This works only because deletion is
    // deferred; an immediate delete in the pop would make it a use after free.
    journal->push_back(name + (signature == kQyTrackSignature ? ".alive" : ".dead"));
  }
  void Resume() override {
    JournalTool::Resume();
    // Resume is called while the outer pop is still in progress. If this pop were carried out, a
    // would leave the chain as well.
    QyTrackPop();  // a nested pop is ignored
  }
};

TEST_F(TrackStackTest, ToolPoppingItselfKeepsRunningAndNestedPopsAreIgnored) {
  auto* a = new SelfPoppingTool("a", 0, &journal);
  auto* b = new SelfPoppingTool("b", 3, &journal);
  QyTrackPush(a);
  QyTrackPush(b);
  journal.clear();
  b->StepBack();
  // b.End appears twice, once from Cancel itself and once from the pop it triggers, so End has to
  // tolerate a second call.
  EXPECT_EQ(journal, std::vector<std::string>({"b.End", "b.End", "a.Resume", "b.alive"}));
  EXPECT_EQ(QyTrackGetCurrent(), a);
}

TEST_F(TrackStackTest, KillAllPopsEveryToolResumingEachBelow) {
  QyTrackPush(Tool("a", 0));
  QyTrackPush(Tool("b", 1));
  QyTrackPush(Tool("c", 2));
  journal.clear();
  QyTrackKillAll();
  // The last pop empties the chain and then deletes the queued tools in the order they were
  // popped, c before b. Tool a stays queued, which gives the count of 1 below.
  EXPECT_EQ(journal, std::vector<std::string>({"c.End", "b.Resume", "b.End", "a.Resume", "a.End", "c.destroyed",
                                               "b.destroyed"}));
  EXPECT_EQ(QyTrackGetCurrent(), nullptr);
  EXPECT_EQ(QyTrackQueuedCount(), 1u);
}

TEST_F(TrackStackTest, BrokenSignatureAbandonsTheChainUntouched) {
  JournalTool* a = Tool("a", 0);
  JournalTool* b = Tool("b", 3);
  QyTrackPush(a);
  QyTrackPush(b);
  // Makes the current tool look invalid, as a stale or overwritten object would.
  b->signature = 0;
  journal.clear();
  EXPECT_EQ(QyTrackGetCurrentChecked(), nullptr);
  QyTrackPop();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(QyTrackGetCurrent(), nullptr);
  // The chain was dropped without ending or deleting its tools, so the test has to free both
  // itself.
  delete a;
  delete b;
}

TEST_F(TrackStackTest, IsInChainLooksStrictlyBelow) {
  JournalTool* a = Tool("a", 0);
  JournalTool* b = Tool("b", 1);
  JournalTool* c = Tool("c", 2);
  QyTrackPush(a);
  QyTrackPush(b);
  QyTrackPush(c);
  // The search starts below the first argument and follows the links downwards, so a tool does not
  // find itself, and a cannot find c above it.
  EXPECT_TRUE(QyTrackIsInChain(c, a));
  EXPECT_TRUE(QyTrackIsInChain(c, b));
  EXPECT_FALSE(QyTrackIsInChain(c, c));
  EXPECT_FALSE(QyTrackIsInChain(a, c));
}

// A host whose messages are a script: each message may run an action when it
// is dispatched; the journal records what the loop asked.
class ScriptedHost : public QyTrackHost {
 public:
  struct Step {
    QyTrackMessage message;
    std::function<void()> onDispatch;
    bool quit = false;
  };
  // Says no idleRounds times and yes from then on: with 0 the first call already says yes, with 5
  // the sixth does.
  bool HasMessage() override { return idleRounds-- <= 0; }
  // Asks for another idle call after count 0 and declines after count 1.
  bool OnIdle(long count) override {
    idleCounts.push_back(count);
    return count < 1;
  }
  bool IsIdleMessage(const QyTrackMessage& /*message*/) override { return false; }
  bool GetMessage(QyTrackMessage* message) override {
    if (steps.empty()) {
      // A loop that fails to stop ends up here. Returning false sends it down the quit path, so
      // the test fails instead of hanging.
      ADD_FAILURE() << "the loop asked for more messages than scripted";
      return false;
    }
    // The step is copied before it leaves the queue, because DispatchMessage later runs its action
    // from current.
    current = steps.front();
    steps.pop_front();
    *message = current.message;
    ++taken;
    return !current.quit;
  }
  void DispatchMessage(const QyTrackMessage& /*message*/) override {
    if (current.onDispatch) current.onDispatch();
  }
  void ExitApplication() override { exited = true; }
  bool IsShiftDown() override { return shift; }
  void SendMainWindowCommand(int commandId) override { commands.push_back(commandId); }
  void ReleaseCapture() override { ++releases; }

  std::deque<Step> steps;
  Step current;
  int taken = 0;
  int idleRounds = 0;
  std::vector<long> idleCounts;
  bool exited = false;
  bool shift = false;
  std::vector<int> commands;
  int releases = 0;
};

class TrackLoopTest : public TrackStackTest {
 protected:
  void SetUp() override {
    TrackStackTest::SetUp();
    previous = QySetTrackHost(&host);
  }
  void TearDown() override {
    // The previous host goes back first, so the kills in the base teardown no longer reach the
    // scripted host.
    QySetTrackHost(previous);
    TrackStackTest::TearDown();
  }
  static QyTrackMessage Message(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0, bool toMain = false) {
    QyTrackMessage m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.toMainWindow = toMain;
    return m;
  }
  ScriptedHost host;
  QyTrackHost* previous = nullptr;
};

TEST_F(TrackLoopTest, WithoutToolOrHostTheLoopReturnsAtOnce) {
  QyTrackModalLoop(0);
  EXPECT_EQ(host.taken, 0);
  // Now a tool is present but the host is missing; the loop must return for this reason as well.
  QySetTrackHost(nullptr);
  QyTrackPush(Tool("a", 0));
  QyTrackModalLoop(0);
  QySetTrackHost(&host);
  EXPECT_EQ(host.taken, 0);
}

TEST_F(TrackLoopTest, FlagsZeroWaitsUntilTheStartingToolLeaves) {
  JournalTool* a = Tool("a", 0);
  QyTrackPush(a);
  // While b is on top, a is no longer current but still in the chain, so the loop goes on. It
  // stops only after the fourth message has popped a.
  host.steps.push_back({Message(0x0200), [this] { QyTrackPush(Tool("b", 3)); }});
  host.steps.push_back({Message(0x0200), nullptr});
  host.steps.push_back({Message(0x0200), [] { QyTrackPop(); }});  // b leaves: a is current again
  host.steps.push_back({Message(0x0200), [] { QyTrackPop(); }});  // a leaves
  QyTrackModalLoop(0);
  EXPECT_EQ(host.taken, 4);
  EXPECT_FALSE(QyTrackModalLoopRunning());
}

TEST_F(TrackLoopTest, FlagsZeroEndsWhenTheStartingToolIsReplaced) {
  QyTrackPush(Tool("a", 2));
  // Equal kinds replace, so a is destroyed inside the dispatch. The loop ends after this one
  // message although b is current.
  host.steps.push_back({Message(0x0200), [this] { QyTrackPush(Tool("b", 2)); }});
  QyTrackModalLoop(0);
  EXPECT_EQ(host.taken, 1);
}

TEST_F(TrackLoopTest, FlagOneWaitsUntilNoToolIsLeft) {
  QyTrackPush(Tool("a", 0));
  host.steps.push_back({Message(0x0200), [] { QyTrackPop(); }});
  host.steps.push_back({Message(0x0200), nullptr});  // not reached: the chain is empty
  QyTrackPush(Tool("b", 3));
  // b is current when the loop starts; a stays below it.
  host.steps.front().onDispatch = [] { QyTrackPop(); };
  // The first message pops b and leaves a, so the loop takes the second one, whose action pops a
  // and empties the chain.
  host.steps.back().onDispatch = [] { QyTrackPop(); };
  QyTrackModalLoop(kQyTrackLoopUntilEmpty);
  EXPECT_EQ(host.taken, 2);
  EXPECT_EQ(QyTrackGetCurrent(), nullptr);
}

TEST_F(TrackLoopTest, MenuAndCaptionClicksOnTheMainWindowPopEverything) {
  for (unsigned message : {0x007Bu, 0x00A1u, 0x00A4u, 0x00A7u, 0x0104u, 0x0106u, 0x0112u, 0x0116u, 0x011Fu}) {
    QyTrackPush(Tool("a", 0));
    QyTrackPush(Tool("b", 3));
    host.steps.push_back({Message(message, 0, 0, false), nullptr});  // elsewhere: nothing happens
    host.steps.push_back({Message(message, 0, 0, true), nullptr});
    // The host is shared by all rounds, so the counter restarts for each message value. A count of
    // 2 shows that the first message left the chain alone.
    host.taken = 0;
    QyTrackModalLoop(kQyTrackLoopUntilEmpty);
    EXPECT_EQ(host.taken, 2) << message;
    EXPECT_EQ(QyTrackGetCurrent(), nullptr) << message;
  }
}

TEST_F(TrackLoopTest, StepBackMessageNeedsBothParametersOne) {
  JournalTool* a = Tool("a", 0);
  QyTrackPush(a);
  host.steps.push_back({Message(kQyTrackStepBackMessage, 1, 0), nullptr});
  // The message is still dispatched after StepBack has been called; the tool's StepBack only logs,
  // so it is this action that pops a and ends the loop.
  host.steps.push_back({Message(kQyTrackStepBackMessage, 1, 1), [] { QyTrackPop(); }});
  journal.clear();
  QyTrackModalLoop(0);
  EXPECT_EQ(journal, std::vector<std::string>({"a.StepBack", "a.End"}));
}

TEST_F(TrackLoopTest, FunctionKeysGoToTheToolAndShiftF5ToTheMainWindow) {
  JournalTool* a = Tool("a", 0);
  QyTrackPush(a);
  host.shift = true;
  host.steps.push_back({Message(0x0100, kQyVkF5), nullptr});   // not taken, Shift held
  host.steps.push_back({Message(0x0100, kQyVkF12), nullptr});  // not taken, not F5
  host.steps.push_back({Message(0x0100, 65), [] { QyTrackPop(); }});  // 'A' is no function key
  journal.clear();
  QyTrackModalLoop(0);
  // Both function keys are offered to the tool first, and only the refused F5 becomes a command.
  // Key 65 never reaches the tool but is dispatched, which pops it.
  EXPECT_EQ(journal, std::vector<std::string>({"a.Key116", "a.Key123", "a.End"}));
  EXPECT_EQ(host.commands, std::vector<int>({kQyTrackShiftF5Command}));
}

TEST_F(TrackLoopTest, FunctionKeyTakenOrWithoutShiftSendsNothing) {
  JournalTool* a = Tool("a", 0);
  QyTrackPush(a);
  a->takesKeys = true;
  host.shift = true;
  // A key the tool takes returns 1 and sends no command, even with Shift held.
  EXPECT_EQ(QyTrackFunctionKey(kQyVkF5), 1);
  a->takesKeys = false;
  host.shift = false;
  EXPECT_EQ(QyTrackFunctionKey(kQyVkF5), 0);
  EXPECT_TRUE(host.commands.empty());
}

TEST_F(TrackLoopTest, IdleHandlerRunsUntilItAnswersFalse) {
  QyTrackPush(Tool("a", 0));
  host.idleRounds = 5;
  host.steps.push_back({Message(0x0200), [] { QyTrackPop(); }});
  QyTrackModalLoop(0);
  // The host would report no message five times, but the handler answers false at count 1 and is
  // not asked again; the loop then goes on to fetch the message.
  EXPECT_EQ(host.idleCounts, std::vector<long>({0, 1}));
}

TEST_F(TrackLoopTest, QuitMessageExitsTheApplicationAndKeepsTheLoopMarked) {
  QyTrackPush(Tool("a", 0));
  ScriptedHost::Step quit;
  quit.quit = true;
  host.steps.push_back(quit);
  QyTrackModalLoop(0);
  EXPECT_TRUE(host.exited);
  EXPECT_TRUE(QyTrackModalLoopRunning());
  // A second loop does not start while the first is marked running.
  QyTrackModalLoop(0);
  // The count stays at 1 because the second call returns before asking for a message; with the
  // script used up, asking would have failed the test.
  EXPECT_EQ(host.taken, 1);
}

TEST_F(TrackLoopTest, EndReleasesTheCaptureThroughTheHost) {
  QyTrack tool(0);
  // The release depends on captured being set when End runs. The tool need not be on the chain for
  // it.
  tool.captured = 1;
  tool.End();
  EXPECT_EQ(host.releases, 1);
}

}  // namespace
