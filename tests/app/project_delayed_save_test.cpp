// The project's delayed save beside the records': a change of the project
// (a sketch, a note, a trace, a switch, the initial view) is written about a
// second after the last one, the sketch layers beside the project as KML and
// the project file, through a background writer; a burst is written once; a
// survey layer with a file of its own does not make the project file be
// written; a failed write keeps the change for the next save; a protected
// project keeps its sketches inside. The kill test changes the project of
// every kind through the program's own commands in child processes, kills
// them with SIGKILL at a spread of moments, before, around and after the
// save and while it is written, and opens what is left: never a damaged
// project, always the state before a change or after it, and once the
// delay has passed the change itself.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../mapview/map_command_fakes.h"
#include "../support/spawn_self.h"
#include "../support/test_scratch.h"
#include "app/app_message_box.h"
#include "app/project_delayed_save.h"
#include "app/project_session.h"
#include "app/project_sketch_files.h"
#include "foundation/qy_file.h"
#include "core/orv_bookmark.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/husen_exchange.h"
#include "mapview/map_display_commands.h"
#include "mapview/map_gps_log_import.h"
#include "mapview/map_layer_menus.h"
#include "mapview/map_view_commands.h"
#include "mapview/map_zoom_commands.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "project/orv_web_tile_member.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "shapes/zq_shape.h"
#include "survey_project_fixture.h"

namespace {

class QuietHost : public ProjectSessionHost {
 public:
  bool AskPassword(const std::u16string&, std::u16string&) override { return false; }
};

// A point of the memo sketch named by the text.
std::unique_ptr<ZQShape::ZQPoint> NamedPoint(const std::u16string& name, double lon = 139.5) {
  auto point = std::make_unique<ZQShape::ZQPoint>();
  point->Position = {lon, 35.5};
  point->Url = u"0";
  point->Name = name;
  return point;
}

bool NoTemporaryFiles(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().find("-.") != std::string::npos) return false;
  return true;
}

class ProjectDelayedSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetMessageBoxPresenter([](const MessageBoxRequest&) { return mb::kIdOk; });
    ASSERT_EQ(survey_fixture::SaveSurveyProject(path), 1);
  }
  void TearDown() override { SetMessageBoxPresenter(previous_); }

  // The session's project opened anew from the disk (the first session's
  // file lock let go first).
  std::unique_ptr<ProjectSession> Reopen(ProjectSession& session) {
    session.CloseProjects();
    auto again = std::make_unique<ProjectSession>(host);
    std::u16string error;
    EXPECT_EQ(again->OpenProject(path, error), 1) << plat::ToUtf8(error);
    return again;
  }

  TestScratch scratch;
  QuietHost host;
  const std::u16string path = scratch.Wide("field.orv");
  MessageBoxPresenter previous_;
};

TEST_F(ProjectDelayedSaveTest, AChangeIsWrittenOneDelayAfterTheLastOneAndABurstOnce) {
  ProjectSession session(host);
  std::u16string error;
  ASSERT_EQ(session.OpenProject(path, error), 1);
  ProjectDelayedSave save(session);
  const auto projectBytes = TestScratch::ReadBytes(scratch.Path("field.orv"));
  save.Poll(0);
  ZQShape* memo = ZQGetProjectShape(*session.GetProject(), 0);
  // Three sketches 400 ms apart: each restarts the delay.
  for (int n = 0; n < 3; ++n) {
    memo->AddElement(NamedPoint(u"杭" + plat::FromUtf8(std::to_string(n))));
    save.Poll(400 * n);
    save.Poll(400 * n + 300);
    EXPECT_EQ(save.ImagesHandedOver(), 0) << "written before the delay ran out";
  }
  EXPECT_TRUE(save.Due());
  save.Poll(800 + ProjectDelayedSave::kDelayMs - 1);
  EXPECT_EQ(save.ImagesHandedOver(), 0);
  save.Poll(800 + ProjectDelayedSave::kDelayMs);
  // The memo sketch's KML and the project file, once.
  EXPECT_EQ(save.ImagesHandedOver(), 2);
  ASSERT_TRUE(save.WaitForWrites(10000));
  EXPECT_FALSE(save.Due());
  EXPECT_EQ(save.TakeFailure(), u"");
  save.Poll(5000);
  save.Poll(9000);
  EXPECT_EQ(save.ImagesHandedOver(), 2) << "written again without a change";
  EXPECT_NE(TestScratch::ReadBytes(scratch.Path("field.orv")), projectBytes);
  EXPECT_TRUE(NoTemporaryFiles(scratch.Path()));
  // The project's lock went over to the new file.
  const QyFile* lock = session.GetProject()->GetLockFile();
  ASSERT_NE(lock, nullptr);
  struct stat held {}, onDisk {};
  ASSERT_EQ(::fstat(lock->m_hFile, &held), 0);
  ASSERT_EQ(::stat(scratch.Path("field.orv").c_str(), &onDisk), 0);
  EXPECT_EQ(held.st_ino, onDisk.st_ino);
  EXPECT_EQ(std::system(("xmllint --noout '" + scratch.Path("field_shp.kml") + "'").c_str()), 0);
  auto back = Reopen(session);
  ZQShape* reread = ZQGetProjectShape(*back->GetProject(), 0);
  ASSERT_EQ(reread->CountLiveElements(), 3);
  EXPECT_EQ(reread->GetElement(3)->Name, u"杭2");
}

TEST_F(ProjectDelayedSaveTest, ChangesThatKeepComingAreWrittenAfterTheLongestWait) {
  ProjectSession session(host);
  std::u16string error;
  ASSERT_EQ(session.OpenProject(path, error), 1);
  ProjectDelayedSave save(session);
  save.Poll(0);
  ZQShape* memo = ZQGetProjectShape(*session.GetProject(), 0);
  int64_t now = 0;
  for (; save.ImagesHandedOver() == 0 && now < 20000; now += 500) {
    memo->AddElement(NamedPoint(u"点"));
    save.Poll(now);
  }
  EXPECT_EQ(now - 500, ProjectDelayedSave::kLongestWaitMs);
  ASSERT_TRUE(save.WaitForWrites(10000));
}

TEST_F(ProjectDelayedSaveTest, WhatIsNotTheProjectFilesDoesNotWriteThem) {
  ProjectSession session(host);
  std::u16string error;
  ASSERT_EQ(session.OpenProject(path, error), 1);
  OrvMgr& project = *session.GetProject();
  // The survey layer in a file of its own, as the records' first save leaves it.
  OrvLayer* survey = project.FindLayer(u"Survey");
  ASSERT_NE(survey, nullptr);
  int code = 0;
  ASSERT_EQ(survey->SaveFileSafely(scratch.Wide("field_Survey.nav"), nullptr, 0, &code, nullptr), 1);
  ASSERT_EQ(session.SaveProject(nullptr, 1, 0), 1);
  ProjectDelayedSave save(session);
  save.Poll(0);
  survey->SetModified(1);
  EXPECT_FALSE(save.Due());
  save.Poll(2000);
  EXPECT_EQ(save.ImagesHandedOver(), 0);
  EXPECT_EQ(survey->IsModified(), 1) << "the records' own save is left its mark";
  // A switch of the display mode next to it is the project file's.
  project.GetDispMode()->SetModified(1);
  save.Poll(2500);
  save.Poll(4000);
  EXPECT_EQ(save.ImagesHandedOver(), 1);
  ASSERT_TRUE(save.WaitForWrites(10000));
  EXPECT_EQ(survey->IsModified(), 1);
  EXPECT_EQ(project.IsModifiedApartFromLayerFiles(), 0);
}

// The survey layer kept inside the project moves to a file of its own (the
// records' first save) while the project's image, which held it inside, is
// on its way: the project is written again, so that the file on the disk
// refers to the layer's file and not to the copy inside it.
TEST_F(ProjectDelayedSaveTest, AnImageThatHeldALayerInsideThatHasMovedSinceIsWrittenAgain) {
  ProjectSession session(host);
  std::u16string error;
  ASSERT_EQ(session.OpenProject(path, error), 1);
  OrvMgr& project = *session.GetProject();
  OrvLayer* survey = project.FindLayer(u"Survey");
  ASSERT_NE(survey, nullptr);
  ASSERT_TRUE(survey->GetPathName().empty());
  ProjectDelayedSave save(session);
  ZQGetProjectShape(project, 0)->AddElement(NamedPoint(u"杭"));
  ASSERT_TRUE(save.SaveNow());
  EXPECT_EQ(save.ImagesHandedOver(), 2);
  // The records' save, on the window thread, before the writes are collected.
  int code = 0;
  ASSERT_EQ(survey->SaveFileSafely(scratch.Wide("field_Survey.nav"), nullptr, 0, &code, nullptr), 1);
  ASSERT_EQ(project.SaveFile(path, &code, nullptr), 1);
  ASSERT_TRUE(save.WaitForWrites(10000));
  EXPECT_EQ(save.ImagesHandedOver(), 3) << "the project was not written again";
  auto back = Reopen(session);
  OrvLayer* reread = back->GetProject()->FindLayer(u"Survey");
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->GetPathName(), scratch.Wide("field_Survey.nav"));
  EXPECT_EQ(ZQGetProjectShape(*back->GetProject(), 0)->CountLiveElements(), 1);
}

TEST_F(ProjectDelayedSaveTest, AFailedWriteKeepsTheChangeForTheNextSave) {
  ProjectSession session(host);
  std::u16string error;
  ASSERT_EQ(session.OpenProject(path, error), 1);
  ProjectDelayedSave save(session);
  save.Poll(0);
  ZQGetProjectShape(*session.GetProject(), 0)->AddElement(NamedPoint(u"杭"));
  // Folders where the temporary files go: nothing can be written (not even
  // by root), and the files there stay as they were.
  const auto projectBytes = TestScratch::ReadBytes(scratch.Path("field.orv"));
  for (const char* temporary : {"field-.orv", "field_shp-.kml"}) std::filesystem::create_directory(scratch.Path(temporary));
  save.Poll(100);
  save.Poll(100 + ProjectDelayedSave::kDelayMs);
  EXPECT_EQ(save.ImagesHandedOver(), 2);
  EXPECT_FALSE(save.WaitForWrites(10000));
  EXPECT_NE(save.TakeFailure(), u"");
  EXPECT_TRUE(save.Due()) << "the change is no longer waiting";
  EXPECT_EQ(TestScratch::ReadBytes(scratch.Path("field.orv")), projectBytes);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("field_shp.kml")));
  // The next save takes it.
  for (const char* temporary : {"field-.orv", "field_shp-.kml"}) std::filesystem::remove(scratch.Path(temporary));
  EXPECT_TRUE(save.SaveNow());
  EXPECT_TRUE(save.WaitForWrites(10000));
  EXPECT_FALSE(save.Due());
  EXPECT_EQ(save.TakeFailure(), u"");
  auto back = Reopen(session);
  EXPECT_EQ(ZQGetProjectShape(*back->GetProject(), 0)->CountLiveElements(), 1);
}

TEST_F(ProjectDelayedSaveTest, AProtectedProjectKeepsItsSketchesInsideAndDeletionsReachTheSideFiles) {
  ProjectSession session(host);
  std::u16string error;
  ASSERT_EQ(session.OpenProject(path, error), 1);
  ProjectDelayedSave save(session);
  // Layer 2 with two sketches, written beside the project.
  ZQShape* second = ZQGetProjectShape(*session.GetProject(), 1);
  second->AddElement(NamedPoint(u"a"));
  second->AddElement(NamedPoint(u"b"));
  ASSERT_TRUE(save.SaveNow());
  ASSERT_TRUE(save.WaitForWrites(10000));
  ASSERT_TRUE(std::filesystem::exists(scratch.Path("field_shp_2.kml")));
  // Both deleted: the side file follows, else they would come back.
  second->RemoveElement(2, 1);
  second->RemoveElement(1, 1);
  ASSERT_TRUE(save.SaveNow());
  ASSERT_TRUE(save.WaitForWrites(10000));
  {
    ZQShape back;
    ASSERT_EQ(back.ReadKmlFile(scratch.Wide("field_shp_2.kml")), 1);
    EXPECT_EQ(back.CountLiveElements(), 0);
  }
  // With a password no KML is written; the project file holds the sketch.
  session.GetProject()->SetPassword(u"secret", 0);
  const auto kml = TestScratch::ReadBytes(scratch.Path("field_shp.kml"));
  ZQGetProjectShape(*session.GetProject(), 0)->AddElement(NamedPoint(u"秘"));
  ASSERT_TRUE(save.SaveNow());
  ASSERT_TRUE(save.WaitForWrites(10000));
  EXPECT_EQ(TestScratch::ReadBytes(scratch.Path("field_shp.kml")), kml);
  EXPECT_EQ(save.ImagesHandedOver(), 5);
}

// ---- the kill test ----

constexpr char kFolderVariable[] = "VELUNOR_PROJECT_KILL_FOLDER";
constexpr char kKindVariable[] = "VELUNOR_PROJECT_KILL_KIND";
constexpr int kRounds = 3;          // changes in the child, kRoundGapMs apart
constexpr int kRoundGapMs = 300;
constexpr int kDeleted = 10;        // sketches of layer 2 that the deletions take from
constexpr int kBulkPoints = 30000;  // a layer inside the project, so that a write takes a while

// The kinds of change, each made through the program's own command.
const std::vector<std::string>& Kinds() {
  static const std::vector<std::string> kinds = {"sketch",     "sketch-edit", "sketch-delete", "note",
                                                 "trace",      "background",  "layer",         "view"};
  return kinds;
}

// The number a kind's state reads as after round r (0: as the child began).
int Expected(const std::string& kind, int round) {
  if (kind == "sketch-delete") return kDeleted - round;
  if (kind == "layer") return round % 2 == 0 ? 1 : 0;  // the bulk layer shown, hidden, shown...
  return round;
}

// The kind's state in an opened project; -1 when it cannot be told.
int StateOf(const std::string& kind, OrvMgr& project) {
  ZQShape* memo = ZQGetProjectShape(project, 0);
  if (kind == "sketch") return memo ? memo->CountLiveElements() : -1;
  if (kind == "sketch-edit") {
    if (memo && memo->CountLiveElements() == 0) return 0;
    if (!memo || memo->CountLiveElements() != 1) return -1;
    return std::atoi(plat::ToUtf8(memo->GetElement(1)->Name).c_str());
  }
  if (kind == "sketch-delete") {
    ZQShape* second = ZQGetProjectShape(project, 1);
    return second ? second->CountLiveElements() : -1;
  }
  if (kind == "note") return project.GetPictureCount();
  if (kind == "trace") {
    OrvLayer* trace = project.FindLayer(kGpsTraceTitle);
    return trace ? trace->GetCount(kOrvKindPoint, 1) : 0;
  }
  if (kind == "background") {
    OrvWebTileMember* background = project.GetWebTileBackground();
    return background ? background->Alpha : -1;
  }
  if (kind == "layer") {
    OrvLayer* bulk = project.FindLayer(u"bulk");
    return bulk ? (bulk->GetStatus() != 0 ? 1 : 0) : -1;
  }
  if (kind == "view") return project.GetBookmarkList()->GetBookMarkCount();
  return -1;
}

// The child's project: the survey project with a large layer inside it and
// the ten sketches of layer 2 beside it.
void WriteKillProject(const std::u16string& path) {
  OrvMgr project;
  survey_fixture::BuildSurveyProject(project);
  auto* bulk = new OrvLayer;
  bulk->SetTitle(u"bulk");
  for (int n = 0; n < kBulkPoints; ++n) {
    const _FPOINT at(survey_fixture::kCx + n % 500, survey_fixture::kCy + n / 500.0);
    bulk->AddPoint(1, &at, 0);
  }
  project.AddLayer(bulk);
  project.RebuildLayerList();
  int code = 0;
  ASSERT_EQ(project.SaveFile(path, &code, nullptr), 1) << code;
  ZQShape second;
  for (int n = 0; n < kDeleted; ++n) second.AddElement(NamedPoint(u"d", 139.5 + n * 0.001));
  OrvFileImage image;
  ASSERT_EQ(MakeSketchKmlImage(second, &image), 1);
  ASSERT_EQ(WriteSketchKml(image, SketchSideFilePath(path, 2), false), 1);
}

// The map commands' surroundings of the child: the view shows the project;
// the shell's project mark is the session's.
struct ChildShell : FakeShell {
  explicit ChildShell(ProjectSession& session) : session_(session) {}
  void SetProjectModified() override { session_.SetProjectModified(true); }
  ProjectSession& session_;
};

void Say(const std::string& line) {
  const std::string text = line + "\n";
  if (write(1, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(4);
}

// Round r of the kind, through the command the user runs for it.
void Change(const std::string& kind, int round, OrvMgr& project, MapDisplayCommands& display,
            MapLayerMenus& layers, MapZoomCommands& zoom, FakeView& view, FakeWindow& window) {
  ZQShape* memo = ZQGetProjectShape(project, 0);
  const std::u16string name = plat::FromUtf8(std::to_string(round));
  OrvMgrCommandProject commands(&project);
  if (kind == "sketch") {
    memo->AddElement(NamedPoint(name));
  } else if (kind == "sketch-edit") {
    if (memo->GetCount() == 0)
      memo->AddElement(NamedPoint(name));
    else if (std::unique_ptr<ZQShape::ZQElm> edited = NamedPoint(name); !memo->ReplaceElement(1, edited))
      _exit(15);
  } else if (kind == "sketch-delete") {
    ZQShape* second = ZQGetProjectShape(project, 1);
    second->RemoveElement(second->GetCount(), 1);
  } else if (kind == "note") {
    auto* image = new OrvImage();
    image->CreateDibFilled(8, 8, 24, 0, nullptr, 1, 0x30C0F0);
    auto* picture = new OrvPicture();
    picture->SetImage(image, kOrvPictureReleaseOld);
    picture->SetTitle((u"付箋" + name).c_str());
    if (!HusenAdoptPicture(project, picture)) _exit(10);
    project.SetModified(1);
  } else if (kind == "trace") {
    GpsTracePoint point;
    point.lon = 139.76 + round * 1e-4;
    point.lat = 35.68;
    point.time = 45000 + round;
    if (commands.AppendGpsTrace({point}, nullptr, nullptr) != 1) _exit(11);
  } else if (kind == "background") {
    if (display.OnDispCJ({u"-on", u"-Alpha", name}) != command_result::kDone) _exit(12);
  } else if (kind == "layer") {
    int bulk = -1;
    for (const MapLayerChoice& layer : commands.DisplayLayers())
      if (layer.title == u"bulk") bulk = layer.index;
    int entry = 0;
    for (const MapLayerChoice& layer : commands.DisplayLayers()) {
      ++entry;
      if (layer.index == bulk) break;
    }
    window.cursorChoices = {kMenuFirstEntry + entry - 1};
    if (layers.OnLayerDisp({}) != command_result::kDone) _exit(13);
  } else if (kind == "view") {
    view.area = QyRotRect{survey_fixture::kCx + round, survey_fixture::kCy, 200, 100, 0};
    if (zoom.OnViewSetInit({}) != command_result::kDone) _exit(14);
  }
}

// The child: opens the project, makes kRounds changes of its kind
// kRoundGapMs apart with the delayed save polled as the window's timer
// polls it, and says what happened: "changed r", "handed" when images went
// to the writer, "saved" once everything is on the disk.
TEST(ProjectDelayedSaveKill, Child) {
  const char* folder = std::getenv(kFolderVariable);
  const char* kindText = std::getenv(kKindVariable);
  if (!folder || !kindText) GTEST_SKIP() << "runs only as the child of the kill test";
  const std::string kind = kindText;
  SetMessageBoxPresenter([](const MessageBoxRequest&) { return mb::kIdOk; });
  QuietHost host;
  ProjectSession session(host);
  std::u16string error;
  if (session.OpenProject(plat::FromUtf8(std::string(folder) + "/field.orv"), error) != 1) _exit(5);
  OrvMgr& project = *session.GetProject();
  OrvMgrCommandProject commandProject(&project);
  FakeView view;
  view.project = &commandProject;
  FakeWindow window;
  ChildShell shell(session);
  MapDisplayCommands display(view, window, shell);
  MapLayerMenus layers(view, window, shell, nullptr);
  MapZoomCommands zoom(view, window, shell);
  ProjectDelayedSave save(session);
  const auto start = std::chrono::steady_clock::now();
  auto now = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  save.Poll(now());
  int handed = 0;
  bool saidSaved = false;
  for (int round = 1;; ++round) {
    if (round <= kRounds) {
      Change(kind, round, project, display, layers, zoom, view, window);
      Say("changed " + std::to_string(round));
      saidSaved = false;
    }
    const int64_t until = now() + kRoundGapMs;
    while (now() < until) {
      save.Poll(now());
      if (save.ImagesHandedOver() != handed) {
        handed = save.ImagesHandedOver();
        Say("handed");
      }
      if (!saidSaved && handed > 0 && save.WaitForWrites(0) && !save.Due()) {
        if (!save.TakeFailure().empty()) _exit(6);
        Say("saved");
        saidSaved = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(ProjectDelayedSave::kPollMs / 10));
    }
  }
}

// One child under the parent's watch.
struct Killed {
  std::string kind;
  int moment = 0;
  std::string folder;
  pid_t pid = 0;
  int out = -1;
  std::string buffer;
  int changed = 0;       // the last round the child said it made
  int saved = 0;         // the last round on the disk by the child's word
  bool handed = false;   // images went to the writer since the last change
  int64_t changedAt = 0, handedAt = 0;
  bool killed = false;
  int status = 0;
};

// The moments of the kill: ms after the last change, or at once when the
// images were handed to the writer (kDuringWrite) or when the child said
// they are on the disk (kAfterSaved).
constexpr int kDuringWrite = -1;
constexpr int kAfterSaved = -2;
const std::vector<int>& Moments() {
  static const std::vector<int> moments = {0, 600, kDuringWrite, ProjectDelayedSave::kDelayMs + 80, kAfterSaved};
  return moments;
}

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reads what the child said; the bytes read (0 at the end).
ssize_t ReadLines(Killed& child) {
  char bytes[512];
  const ssize_t got = read(child.out, bytes, sizeof bytes);
  if (got <= 0) return 0;
  child.buffer.append(bytes, static_cast<size_t>(got));
  for (size_t end; (end = child.buffer.find('\n')) != std::string::npos; child.buffer.erase(0, end + 1)) {
    const std::string line = child.buffer.substr(0, end);
    if (line.rfind("changed ", 0) == 0) {
      child.changed = std::atoi(line.c_str() + 8);
      child.changedAt = SteadyMs();
      child.handed = false;
    } else if (line == "handed") {
      child.handed = true;
      child.handedAt = SteadyMs();
    } else if (line == "saved") {
      child.saved = child.changed;
    }
  }
  return got;
}

// Whether the kill is due: the last round made and the moment come.
bool KillDue(const Killed& child, int64_t now) {
  if (child.changed < kRounds) return false;
  if (child.moment == kDuringWrite) return child.handed;
  if (child.moment == kAfterSaved) return child.saved == kRounds;
  return now - child.changedAt >= child.moment;
}

TEST(ProjectDelayedSaveKill, AKillAtAnyMomentLeavesTheStateBeforeOrAfterAChange) {
  SetMessageBoxPresenter([](const MessageBoxRequest&) { return mb::kIdOk; });
  TestScratch scratch;
  std::vector<Killed> children;
  for (const std::string& kind : Kinds())
    for (size_t m = 0; m < Moments().size(); ++m) {
      Killed child;
      child.kind = kind;
      child.moment = Moments()[m];
      child.folder = scratch.Path(kind + "-" + std::to_string(m));
      std::filesystem::create_directories(child.folder);
      WriteKillProject(plat::FromUtf8(child.folder + "/field.orv"));
      children.push_back(std::move(child));
    }
  // The moments of one kind run side by side, a few kinds at a time.
  constexpr size_t kAtOnce = 20;
  for (size_t first = 0; first < children.size(); first += kAtOnce) {
    const size_t last = std::min(children.size(), first + kAtOnce);
    for (size_t i = first; i < last; ++i) {
      children[i].pid = SpawnSelf("ProjectDelayedSaveKill.Child",
                                  {std::string(kFolderVariable) + "=" + children[i].folder,
                                   std::string(kKindVariable) + "=" + children[i].kind},
                                  &children[i].out);
      ASSERT_GT(children[i].pid, 0);
    }
    const int64_t deadline = SteadyMs() + 60000;
    for (size_t live = last - first; live > 0 && SteadyMs() < deadline;) {
      std::vector<pollfd> fds;
      for (size_t i = first; i < last; ++i)
        if (!children[i].killed) fds.push_back({children[i].out, POLLIN, 0});
      ::poll(fds.data(), fds.size(), 2);
      for (size_t i = first; i < last; ++i) {
        Killed& child = children[i];
        if (child.killed) continue;
        for (const pollfd& fd : fds)
          if (fd.fd == child.out && (fd.revents & (POLLIN | POLLHUP))) ReadLines(child);
        if (!KillDue(child, SteadyMs())) continue;
        ::kill(child.pid, SIGKILL);
        waitpid(child.pid, &child.status, 0);
        // What the child said before it died is still in the pipe, up to its end.
        while (ReadLines(child) > 0) {
        }
        close(child.out);
        child.killed = true;
        --live;
      }
    }
    for (size_t i = first; i < last; ++i)
      if (!children[i].killed) {
        ::kill(children[i].pid, SIGKILL);
        waitpid(children[i].pid, &children[i].status, 0);
        close(children[i].out);
      }
  }

  int damaged = 0, lost = 0, outside = 0, afterDelay = 0, midWrite = 0;
  std::map<std::string, int> byKind;
  for (const Killed& child : children) {
    SCOPED_TRACE(child.kind + " moment " + std::to_string(child.moment));
    ASSERT_TRUE(child.killed) << "the child never reached its moment (exit " << child.status << ")";
    EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGKILL) << child.status;
    // A temporary file left beside the project: the kill came while it was written.
    midWrite += NoTemporaryFiles(child.folder) ? 0 : 1;
    QuietHost host;
    ProjectSession back(host);
    std::u16string error;
    if (back.OpenProject(plat::FromUtf8(child.folder + "/field.orv"), error) != 1) {
      ++damaged;
      ADD_FAILURE() << "the project does not open: " << plat::ToUtf8(error);
      continue;
    }
    OrvMgr& project = *back.GetProject();
    if (project.FindLayer(u"bulk") == nullptr || project.FindLayer(u"bulk")->GetCount(kOrvKindPoint, 1) != kBulkPoints)
      ++damaged;
    const int state = StateOf(child.kind, project);
    // The state of a round between the last the child had on the disk and
    // the last it made.
    bool allowed = false;
    for (int r = child.saved; r <= child.changed; ++r) allowed = allowed || state == Expected(child.kind, r);
    if (!allowed) ++outside;
    EXPECT_TRUE(allowed) << "state " << state << " after rounds " << child.saved << ".." << child.changed;
    if (child.saved == child.changed) {
      ++afterDelay;
      if (state != Expected(child.kind, child.changed)) ++lost;
    }
    ++byKind[child.kind];
  }
  std::printf(
      "kill test: %zu kinds x %zu moments = %zu kills (%d during a write), %d damaged, %d outside, %d after the "
      "save, %d lost\n",
      Kinds().size(), Moments().size(), children.size(), midWrite, damaged, outside, afterDelay, lost);
  EXPECT_EQ(damaged, 0);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(byKind.size(), Kinds().size());
}

}  // namespace
