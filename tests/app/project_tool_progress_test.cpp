// A project tool run without the main dialog (the tool modes of the
// program) shows its progress text, bar and cancel button in a window of
// its own, and a click on that button cancels the run.
#include <gtest/gtest.h>

#include <QPushButton>

#include "app/cancel_button.h"
#include "app/gui/project_tool_host.h"
#include "app/gui/tool_progress_window.h"
#include "app/status_panes.h"

namespace {

class NoMainDialog {
 public:
  NoMainDialog() : previous_(SetStatusPaneSink(nullptr)) {}
  ~NoMainDialog() { SetStatusPaneSink(previous_); }
  NoMainDialog(const NoMainDialog&) = delete;
  NoMainDialog& operator=(const NoMainDialog&) = delete;

 private:
  StatusPaneSink* previous_;
};

TEST(ProjectToolProgress, WithoutTheMainDialogTheToolsWindowShowsTheCountAndCancels) {
  const NoMainDialog none;
  AppProjectToolHost host;
  host.BeginProgress();
  ToolProgressWindow* window = host.ProgressWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(IsCancelButtonRunning()) << "no bare cancel window beside it";
  host.SetProgressText(u"Tile[10/30] Zoom  9 処理中...　");
  EXPECT_EQ(window->Text(), QStringLiteral("Tile[10/30] Zoom  9 処理中..."));
  EXPECT_FALSE(host.Progress(10, 30));
  EXPECT_EQ(window->Percent(), 33);
  auto* cancel = window->findChild<QPushButton*>("CancelButton");
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), QStringLiteral("キャンセル"));
  cancel->click();
  EXPECT_TRUE(host.Progress(20, 30)) << "the click cancels the run";
  host.EndProgress();
  EXPECT_EQ(host.ProgressWindow(), nullptr);
}

}  // namespace
