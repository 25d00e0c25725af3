// The tablet dies after 保存: the surveyor draws a point 杭A, a text, a
// line and a polygon, imports a GPS log as a trace and switches the GSI
// background on, presses 保存 (the status bar says it is saved), and the
// program is killed with SIGKILL. The program started again shows every one
// of them. The program that is killed runs in a child process of the walk
// (the walk's own executable on this scene's settings and site).
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "../../support/spawn_self.h"
#include "acceptance_walk.h"
#include "app/gui/zq_status_bar.h"
#include "layers/orv_disp_mode.h"
#include "mapview/map_gps_log_import.h"
#include "shapes/zq_shape.h"
#include "walk_sketching.h"

namespace acceptance_walk {
namespace save_kill {

constexpr char kSettingsVariable[] = "VELUNOR_WALK_KILL_SETTINGS";

struct Sketch {
  const char* menu;
  const char16_t* name;
  int kind;
};
const Sketch kSketches[] = {{"ポイント作図", u"杭A", ZQShape::kPoint},
                            {"テキスト作図", u"注記", ZQShape::kPoint},
                            {"ライン作図", u"水路", ZQShape::kLine},
                            {"ポリゴン作図", u"区画", ZQShape::kPolygon}};

void Say(const char* line) {
  if (write(1, line, std::strlen(line)) < 0) _exit(4);
}

// The scene the child runs: everything made, 保存 pressed, then the event
// loop runs on (the delayed saves with it) until the kill.
TEST_F(AcceptanceWalk, SaveKillChildMakesEverythingAndSaves) {
  const char* settings = std::getenv(kSettingsVariable);
  if (settings == nullptr) GTEST_SKIP() << "runs only as the child of the kill scene";
  settingsFolder = plat::FromUtf8(settings);
  QyResetProfileStore();
  QySetProfileFile((settingsFolder + u"/velunor.ini").c_str());
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* project) {
    QAbstractButton* sketchButton = ButtonNamed(&dialog, QStringLiteral("作図"));
    ASSERT_NE(sketchButton, nullptr);
    const int w = map->width(), h = map->height();
    ElementDialogAnswers answers;
    ZQShape* sketch = ZQGetProjectShape(*project, 0);
    ASSERT_NE(sketch, nullptr);
    for (const Sketch& s : kSketches) {
      answers.name = s.name;
      const int before = sketch->CountLiveElements();
      ASSERT_TRUE(ChooseFromMenu(sketchButton, QString::fromUtf8(s.menu)));
      if (s.kind == ZQShape::kPoint) {
        Click(map, QPoint(w * 64 / 100, h * (s.name[0] == u'杭' ? 30 : 42) / 100));
      } else {
        const int y = s.kind == ZQShape::kLine ? 52 : 64;
        Click(map, QPoint(w * 60 / 100, h * y / 100));
        Click(map, QPoint(w * 72 / 100, h * y / 100));
        DoubleTap(map, QPoint(w * 72 / 100, h * (y + 8) / 100));
      }
      ASSERT_EQ(sketch->CountLiveElements(), before + 1) << s.menu;
    }
    // The GPS log from the ツール menu.
    bool chosen = false;
    ChooseFileWhenAsked(QStringLiteral("track_own.log"), &chosen);
    ASSERT_TRUE(ChooseFromMenu(ButtonNamed(&dialog, QStringLiteral("ツール")), QStringLiteral("GPSログ 軌跡表示")));
    ASSERT_TRUE(WaitFor([&] { return chosen && project->FindLayer(kGpsTraceTitle) != nullptr; }));
    // The GSI background.
    ASSERT_TRUE(ChooseFromMenu(ButtonNamed(&dialog, QStringLiteral("背景")), QStringLiteral("地理院地図を表示")));
    ASSERT_NE(project->GetDispMode()->GetSwitches().Get(kDmWebTileMode), 0);
    // 保存, and the status bar says it is on the disk.
    QAbstractButton* save = ButtonNamed(&dialog, QStringLiteral("保存"));
    ASSERT_NE(save, nullptr);
    Click(save);
    ASSERT_TRUE(WaitFor([&] { return dialog.GetStatusBar()->PaneText(0) == QStringLiteral("保存しました"); }));
    map->repaint();
    Shot("save-kill-1-saved");
    const std::string trace = "trace " + std::to_string(project->FindLayer(kGpsTraceTitle)->GetCount(kOrvKindPoint, 1)) + "\n";
    Say(trace.c_str());
    Say("saved\n");
    for (;;) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  });
}

TEST_F(AcceptanceWalk, EverythingSavedWithTheSaveButtonIsBackAfterAKill) {
  PrepareGpsLogFolder(site, scratch);

  int out = -1;
  const pid_t child = SpawnSelf("AcceptanceWalk.SaveKillChildMakesEverythingAndSaves",
                                {std::string(kSettingsVariable) + "=" + scratch.Path("settings")}, &out);
  ASSERT_GT(child, 0);
  // What the child says, up to "saved" (a child that hangs is given two minutes).
  bool saved = false;
  std::string said;
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
       !saved && std::chrono::steady_clock::now() < deadline;) {
    pollfd ready{out, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char bytes[512];
    const ssize_t got = read(out, bytes, sizeof bytes);
    if (got <= 0) break;
    said.append(bytes, static_cast<size_t>(got));
    saved = said.find("saved\n") != std::string::npos;
  }
  // The tablet dies.
  ::kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(out);
  ASSERT_TRUE(saved) << "the child ended before it saved:\n" << said;
  ASSERT_TRUE(WIFSIGNALED(status));

  RunProgramOnMap([&](CVelunorDlg&, MapCtrlViewWidget* map, OrvMgr* project) {
    ZQShape* sketch = ZQGetProjectShape(*project, 0);
    ASSERT_NE(sketch, nullptr);
    ASSERT_EQ(sketch->CountLiveElements(), 4) << "the sketches did not come back";
    for (int n = 1; n <= 4; ++n) {
      EXPECT_EQ(sketch->GetElement(n)->Name, kSketches[n - 1].name);
      EXPECT_EQ(sketch->GetElement(n)->Kind, kSketches[n - 1].kind);
    }
    OrvLayer* trace = project->FindLayer(kGpsTraceTitle);
    ASSERT_NE(trace, nullptr) << "the trace did not come back";
    const size_t at = said.find("trace ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(trace->GetCount(kOrvKindPoint, 1), std::atoi(said.c_str() + at + 6));
    EXPECT_GT(trace->GetCount(kOrvKindPoint, 1), 0);
    EXPECT_NE(project->GetDispMode()->GetSwitches().Get(kDmWebTileMode), 0) << "the background is off again";
    map->View()->Redraw(1);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    map->repaint();
    Shot("save-kill-2-after-restart");
  });
}

// A kill in the middle of the save leaves the save's temporary files beside
// the project: the first megabyte of the project file under its temporary
// name and a half-written sketch file. The program started again removes
// them as it opens the project, and only them: a file of the user's of a
// like name, a temporary name of another project and the same names in
// another folder stay, as do the project and its files.
TEST_F(AcceptanceWalk, WhatAKillDuringTheSaveLeftIsRemovedAtTheNextOpen) {
  const std::string stem = project.stem().string();
  const std::string bytes = TestScratch::ReadFile(project.string());
  const auto write = [](const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  };
  const std::vector<fs::path> leftovers = {site / (stem + "-.orv"), site / (stem + "_shp-.kml"),
                                           site / (stem + "_shp_2-.kml")};
  write(leftovers[0], bytes.substr(0, std::min<size_t>(bytes.size(), 1 << 20) / 2));
  write(leftovers[1], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Docu");
  write(leftovers[2], "<?xml version=\"1.0\"");
  const std::vector<fs::path> others = {site / (stem + "-notes.orv"), site / "other-.orv", site / (stem + "-.txt"),
                                        site / "older" / (stem + "-.orv")};
  for (const fs::path& other : others) write(other, "kept\n");
  const auto before = FolderBytes(site);

  RunProgramOnMap([&](CVelunorDlg&, MapCtrlViewWidget* map, OrvMgr*) {
    map->repaint();
    Shot("save-kill-3-leftovers-removed");
  });
  for (const fs::path& leftover : leftovers) EXPECT_FALSE(fs::exists(leftover)) << leftover << " was left";
  for (const fs::path& other : others) EXPECT_TRUE(fs::exists(other)) << other << " was removed";
  // Nothing else beside the project went.
  const auto after = FolderBytes(site);
  for (const auto& [name, content] : before) {
    const bool leftover = std::any_of(leftovers.begin(), leftovers.end(),
                                      [&](const fs::path& p) { return fs::relative(p, site).string() == name; });
    if (!leftover) EXPECT_EQ(after.count(name), 1u) << name << " went";
  }
}

}  // namespace save_kill
}  // namespace acceptance_walk
