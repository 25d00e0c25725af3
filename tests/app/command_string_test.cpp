// Command strings: commands, tokens, %...% replacement and running them.
#include <gtest/gtest.h>

#include "app/command_runner.h"
#include "app/command_string.h"
#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "../support/scoped_env.h"

namespace {

using Texts = std::vector<std::u16string>;

struct SplitCase {
  const char16_t* text;
  Texts commands;
};

TEST(CommandString, SplitsAtSemicolonsOutsideQuotes) {
  const SplitCase cases[] = {
      {u"  ;;ZoomFit; GpsPos", {u"ZoomFit", u"GpsPos"}},
      {u"Find \"a;b\";Next", {u"Find \"a;b\"", u"Next"}},
      {u"A \"odd;B;C", {u"A \"odd;B;C"}},
      {u"Keep blank ;X", {u"Keep blank ", u"X"}},
      {u"", {}},
      {u" ; ; ", {}},
  };
  for (const SplitCase& c : cases) {
    Texts commands = {u"before"};
    const int count = SplitCommandString(c.text, commands);
    Texts expected = {u"before"};
    expected.insert(expected.end(), c.commands.begin(), c.commands.end());
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(count, static_cast<int>(expected.size()));
  }
}

TEST(CommandString, CutsTokens) {
  const SplitCase cases[] = {
      {u"Open \"/data/my maps/a.orv\",-ro", {u"Open", u"/data/my maps/a.orv", u"-ro"}},
      {u"Say \"\"", {u"Say", u""}},
      {u"Cmd\ta\r\nb;c", {u"Cmd", u"a", u"b", u"c"}},
      {u"Q \"x\"tail next", {u"Q", u"x", u"next"}},
      {u"Q a\"\"b \"c\"\"d\"", {u"Q", u"a\"b", u"c\"d"}},
  };
  for (const SplitCase& c : cases) {
    Texts tokens;
    EXPECT_EQ(TokenizeCommand(c.text, tokens), static_cast<int>(c.commands.size()));
    EXPECT_EQ(tokens, c.commands);
  }
}

class FakeSource : public CommandTokenSource {
 public:
  std::u16string CurrentItemUid() const override { return uid; }
  OrvMgr* MapProject() const override { return project; }
  std::u16string uid = u"U-17";
  OrvMgr* project = nullptr;
};

class TokenExpansion : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetCommandTokenSource(&source); }
  void TearDown() override { SetCommandTokenSource(previous_); }
  FakeSource source;
  CommandTokenSource* previous_ = nullptr;
};

TEST_F(TokenExpansion, VariablesAndPlainTokens) {
  ScopedEnv env("VELUNOR_TEST_TOKEN", "from-env");
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"%CurItemUid%", u"U-17"},
      {u"%curitemUID%", u"U-17"},
      {u"%%", u"%%"},
      {u"%a", u"%a"},
      {u"%a%", u"%a%"},
      {u"%VELUNOR_TEST_TOKEN%", u"from-env"},
      {u"%VELUNOR_NO_SUCH_NAME_%", u"%VELUNOR_NO_SUCH_NAME_%"},
      {u"", u""},
      {u"plain", u"plain"},
  };
  for (const auto& [token, expanded] : cases) EXPECT_EQ(ExpandCommandToken(token), expanded);
}

TEST_F(TokenExpansion, ParametersOfPointTableLayerAndProject) {
  OrvMgr project(1);
  auto* layer = new OrvLayer();
  project.AddLayer(layer);
  project.SetCurrentLayer(0, 1);
  OrvDb* points = layer->GetKindDb(4);
  ASSERT_NE(points, nullptr);
  source.project = &project;
  project.SetParam(u"Where", u"project");
  EXPECT_EQ(ExpandCommandToken(u"%Where%"), u"project");
  points->SetParam(u"Where", u"table");
  EXPECT_EQ(ExpandCommandToken(u"%Where%"), u"table");
  // A parameter beats an environment variable of the same name.
  ScopedEnv env("Where", "env");
  EXPECT_EQ(ExpandCommandToken(u"%Where%"), u"table");
}

// An executor that records what it got and answers from a table.
class RecordingExecutor : public CommandExecutor {
 public:
  explicit RecordingExecutor(std::map<std::u16string, int> answers) : answers_(std::move(answers)) {}
  int ExecuteCommand(int32_t id, const Texts& tokens) override {
    calls.push_back({id, tokens});
    const auto found = answers_.find(tokens.front());
    return found == answers_.end() ? command_result::kNoSuchCommand : found->second;
  }
  std::vector<std::pair<int32_t, Texts>> calls;

 private:
  std::map<std::u16string, int> answers_;
};

TEST(CommandRunner, HandsUnknownNamesToTheRecordExecutorAndAnswersTheLast) {
  using namespace command_result;
  struct Case {
    const char16_t* text;
    int result;
    size_t mapCalls, recordCalls;
  };
  const Case cases[] = {
      {u"ZoomFit", kDone, 1, 0},
      {u"Save", kDeclinedDiscard, 1, 1},
      {u"Unknown", kNoSuchCommand, 1, 1},
      {u"", kEmptyOrOutOfRange, 0, 0},
      {u"ZoomFit;Unknown", kNoSuchCommand, 2, 1},
      {u"Unknown;ZoomFit", kDone, 2, 1},
      {u"Tool;Busy;Same;Cancel;Ro;Range", kEmptyOrOutOfRange, 6, 0},
      {u"Range;Tool", kStarted, 2, 0},
      {u"Ro", kNotAvailableNow, 1, 0},
      {u"Same", kNothingToDo, 1, 0},
      {u"Busy", kCannotRunWithData, 1, 0},
      {u"Cancel", kCancelled, 1, 0},
  };
  for (const Case& c : cases) {
    RecordingExecutor map({{u"ZoomFit", kDone}, {u"Tool", kStarted}, {u"Busy", kCannotRunWithData},
                           {u"Same", kNothingToDo}, {u"Cancel", kCancelled}, {u"Ro", kNotAvailableNow},
                           {u"Range", kEmptyOrOutOfRange}});
    RecordingExecutor record({{u"Save", kDeclinedDiscard}});
    EXPECT_EQ(RunCommandString(c.text, 101, map, &record), c.result);
    EXPECT_EQ(map.calls.size(), c.mapCalls);
    EXPECT_EQ(record.calls.size(), c.recordCalls);
    for (const auto& call : map.calls) EXPECT_EQ(call.first, 101);
    for (const auto& call : record.calls) EXPECT_EQ(static_cast<uint32_t>(call.first), 101u | kHandedOverBit);
  }
}

TEST(CommandRunner, EachCommandIsTokenisedWhenItsTurnComes) {
  // The first command changes the current UID; the second sees the change.
  struct Source : CommandTokenSource {
    std::u16string CurrentItemUid() const override { return uid; }
    OrvMgr* MapProject() const override { return nullptr; }
    std::u16string uid = u"old";
  } source;
  CommandTokenSource* previous = SetCommandTokenSource(&source);
  struct Map : CommandExecutor {
    explicit Map(Source& s) : source(s) {}
    int ExecuteCommand(int32_t, const Texts& tokens) override {
      seen.push_back(tokens);
      if (tokens[0] == u"Next") source.uid = u"new";
      return command_result::kDone;
    }
    Source& source;
    std::vector<Texts> seen;
  } map(source);
  EXPECT_EQ(RunCommandString(u"Show %CurItemUid%;Next;Show %CurItemUid%", 0, map, nullptr), 1);
  ASSERT_EQ(map.seen.size(), 3u);
  EXPECT_EQ(map.seen[0][1], u"old");
  EXPECT_EQ(map.seen[2][1], u"new");
  SetCommandTokenSource(previous);
}

}  // namespace
