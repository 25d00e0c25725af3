// Command strings: commands, tokens, %...% replacement and running them
// through the map executor.
#include <gtest/gtest.h>

#include "app/command_string.h"
#include "app/gui/app_map_shell.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_command_executor.h"
#include "mapview/map_record_pane.h"
#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "../support/scoped_env.h"

namespace {

using Texts = std::vector<std::u16string>;

// Shared by the splitting and the token test: commands holds the expected commands in the first
// and the expected tokens in the second.
struct SplitCase {
  const char16_t* text;
  Texts commands;
};

// Blanks before a command are dropped but those after it stay, as in "Keep blank ". Empty commands
// vanish, and a quote that is never closed takes the rest of the text, semicolons included, into
// one command.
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
    // The list starts with an entry to show that commands are appended and that the count returned
    // is the size of the whole list: two commands found give 3.
    Texts commands = {u"before"};
    const int count = SplitCommandString(c.text, commands);
    Texts expected = {u"before"};
    expected.insert(expected.end(), c.commands.begin(), c.commands.end());
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(count, static_cast<int>(expected.size()));
  }
}

// Blanks, tabs, line ends, commas and semicolons all separate tokens here; quotes keep them inside
// one and can yield an empty token. A closing quote ends its token, so "tail" after "x" is lost. A
// doubled quote inside a token stands for one quote character: a""b becomes a"b.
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

// Its fields are public so that a test can change what the expansion sees between two calls.
// Without a project there are no parameters to look up.
class FakeSource : public CommandTokenSource {
 public:
  std::u16string CurrentItemUid() const override { return uid; }
  OrvMgr* MapProject() const override { return project; }
  std::u16string uid = u"U-17";
  OrvMgr* project = nullptr;
};

// Installs its source for one test and puts the earlier one back. The source is a member of the
// fixture, so leaving it installed would keep a pointer to a destroyed object.
class TokenExpansion : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetCommandTokenSource(&source); }
  void TearDown() override { SetCommandTokenSource(previous_); }
  FakeSource source;
  CommandTokenSource* previous_ = nullptr;
};

// CurItemUid is matched in any case. A token whose name is not found comes back unchanged with its
// percent signs, as does one without a closing sign or with nothing between the two.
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
  // With the parameter set on the project alone, the lookup passes the point table without a match
  // and ends at the project.
  project.SetParam(u"Where", u"project");
  EXPECT_EQ(ExpandCommandToken(u"%Where%"), u"project");
  // Now both hold the name and the point table wins; the project's value is still there, just
  // hidden.
  points->SetParam(u"Where", u"table");
  EXPECT_EQ(ExpandCommandToken(u"%Where%"), u"table");
  // A parameter beats an environment variable of the same name.
  ScopedEnv env("Where", "env");
  EXPECT_EQ(ExpandCommandToken(u"%Where%"), u"table");
}

// The map executor over the program's own command-string functions.
struct StringShell : AppMapShell {};

// A record pane that sees every command the map does not know.
struct SeeingRecords : MapRecordPane {
  // Holds a reference to the caller's string, not a copy: what ExecuteCommand writes here is what
  // the token source returns for the next command.
  explicit SeeingRecords(std::u16string& uid) : uid(uid) {}
  int ExecuteCommand(int32_t, Texts& tokens) override {
    seen.push_back(tokens);
    // Changes the UID while the command string is still running, which makes the moment of
    // expansion visible to the test.
    if (tokens[0] == u"Next") uid = u"new";
    return command_result::kDone;
  }
  int QueryCommandState(int32_t, Texts&) override { return command_state::kUnknown; }
  std::u16string GetCurrentUid() const override { return uid; }
  bool IsEditing() const override { return false; }
  std::u16string& uid;
  std::vector<Texts> seen;
};

// A view with no project, no visible window and no rectangle, so that the map has nothing to act
// on and the test's commands end up in the record pane.
struct NoView : MapCommandView {
  MapCommandProject* Project() const override { return nullptr; }
  bool IsWindowVisible() const override { return false; }
  bool GetViewRect(QyRotRect&) const override { return false; }
  void SetViewRect(const QyRotRect&) override {}
  bool IsAtZoomLimit(bool) const override { return true; }
  void ZoomToExtent() override {}
  void ReattachProject() override {}
  void SetScaleDenominator(double) override {}
  double GetRotation() const override { return 0; }
  void SetRotation(double) override {}
  int StartZoomTool(int, const Texts&) override { return 0; }
  void Redraw() override {}
};

// Layout and update calls do nothing here, since the test looks at the recorded tokens alone.
struct NoWindow : MapCommandWindow {
  void LayoutChildren() override {}
  void SyncSlaveView(int) override {}
  bool IsMapViewShown() const override { return true; }
  void ShowMapView(bool) override {}
  void ReloadRecordList() override {}
  void UpdateButtonStates() override {}
};

// The string gives three commands. The first Show is expanded to "old", Next then sets the UID to
// "new", and the last Show must pick that up. Expanding the whole string before running it would
// give "old" twice.
TEST(CommandRunner, EachCommandIsTokenisedWhenItsTurnComes) {
  // The first command changes the current UID; the second sees the change.
  struct Source : CommandTokenSource {
    std::u16string CurrentItemUid() const override { return uid; }
    OrvMgr* MapProject() const override { return nullptr; }
    std::u16string uid = u"old";
  } source;
  // The source is a local object, so the earlier one is kept here and put back at the end of the
  // test.
  CommandTokenSource* previous = SetCommandTokenSource(&source);
  SeeingRecords records(source.uid);
  NoView view;
  NoWindow window;
  StringShell shell;
  MapCommandExecutor map(view, window, shell, &records);
  EXPECT_EQ(map.RunCommandString(0, u"Show %CurItemUid%;Next;Show %CurItemUid%"), command_result::kDone);
  ASSERT_EQ(records.seen.size(), 3u);
  EXPECT_EQ(records.seen[0][1], u"old");
  EXPECT_EQ(records.seen[2][1], u"new");
  // A quoted ";" stays inside its command.
  records.seen.clear();
  EXPECT_EQ(map.RunCommandString(0, u"Show \"a;b\" ; Next"), command_result::kDone);
  ASSERT_EQ(records.seen.size(), 2u);
  // The quotes protect the semicolon while the string is split and are gone once the tokens are
  // cut.
  EXPECT_EQ(records.seen[0][1], u"a;b");
  SetCommandTokenSource(previous);
}

}  // namespace
