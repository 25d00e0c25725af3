// Photo intake: files dropped into a camera folder of the test's own are
// taken into the current record's folder under the UID-date-counter name,
// once (the immediate intake) or by the watch of timer 900; GPS side values
// come from a recent fix through the photo services.
#include "survey/photo_intake.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileSystemWatcher>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/scoped_env.h"
#include "foundation/qy_clipboard.h"
#include "support/register_fixture.h"
#include "survey/capture_dialog_hooks.h"

namespace {

namespace fs = std::filesystem;
using register_fixture::RegisterRig;

int64_t RealNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A pane whose clock runs an hour ahead of the files' birth times, so that
// the write time a test gives a camera file alone decides whether it is new.
struct Camera : RegisterRig {
  std::string cam;
  std::string record;  // the folder of record 1 (UID 12)
  Camera() {
    cam = scratch.Path("cam");
    record = scratch.Path("field/pts/12");
    fs::create_directories(cam);
    rig.host.now = RealNowMs() + 3'600'000;
    rig.shell.ints[u"App/CameraMode"] = 1;
    rig.shell.texts[u"App/CameraFolder"] = plat::FromUtf8(cam);
    rig.shell.ints[u"App/CameraWatchMode"] = 0;
    MakePane();
    // The pane started a while ago: the immediate intake looks back to then.
    rig.host.now += 600'000;
    pane->SetPhotoMovePause(&CountPause);
    pauses = 0;
  }
  // Writes a camera file with the write time `ago` ms before the pane's now.
  std::string Drop(const std::string& name, int64_t agoMs = 0) {
    const std::string path = cam + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "photo " << name;
    const int64_t ms = rig.host.now - agoMs;
    const timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path;
  }
  std::string Stamp(int64_t agoMs = 0) const { return plat::ToUtf8(CameraTimeStamp(rig.host.now - agoMs)); }
  std::vector<std::string> Files(const std::string& folder) const {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void Tick() { pane->OnTimer(photo_intake::kCameraWatchTimer); }
  bool QuietWait() const { return rig.host.timers.count(photo_intake::kCameraQuietTimer) != 0; }
  // The wait for quiet before a scan runs out (timer 902), when it runs.
  void EndQuietWait() {
    if (QuietWait()) pane->OnTimer(photo_intake::kCameraQuietTimer);
  }
  bool WatchTimer() const { return rig.host.timers.count(photo_intake::kCameraWatchTimer) != 0; }

  static int pauses;
  static void CountPause() { ++pauses; }
};
int Camera::pauses = 0;

TEST(PhotoIntake, ImmediateIntakeTakesRecentFilesInPathOrder) {
  Camera c;
  c.rig.shell.ints[u"App/CameraAppN"] = 1;
  c.Drop("b.jpeg", 10'000);
  c.Drop("a.jpg", 5'000);
  c.Drop("sub/c.jpg", 1'000);  // subfolders are not entered (CameraMaxRecur 0)
  c.Drop("old.jpg", 120'000);  // before the 60 s look-back
  c.Drop("note.txt", 1'000);
  c.pane->TakePhoto(-1, -1);
  // a.jpg comes first in path order and gets the counter 1; .jpeg is kept.
  EXPECT_EQ((std::vector<std::string>{"12-" + c.Stamp(10'000) + "-2.jpeg", "12-" + c.Stamp(5'000) + "-1.jpg"}),
            c.Files(c.record));
  EXPECT_EQ((std::vector<std::string>{"note.txt", "old.jpg"}), c.Files(c.cam));
  EXPECT_FALSE(c.WatchTimer());
  // The next intake looks back no further than the last one.
  c.Drop("d.jpg", 20'000);
  c.rig.host.now += 1'000;
  c.pane->TakePhoto(-1, -1);
  EXPECT_EQ(2u, c.Files(c.record).size());
}

// The system's camera mode with no camera program on the desktop: the
// notice, the word on the clipboard, and the user's key string (none by
// default) to the key sender.
TEST(PhotoIntake, CameraNotStartedShowsTheNoticeAndSendsTheUsersKeyString) {
  Camera c;
  ScopedEnv path("PATH", c.scratch.Path("no-programs"));
  c.rig.shell.ints[u"App/CameraMode"] = 0;
  c.rig.shell.texts[u"App/CameraFolder8"] = plat::FromUtf8(c.cam + "/");
  std::vector<std::u16string> sent;
  const CameraKeySender previous =
      SetCameraKeySender([&sent](const std::u16string& keys) { sent.push_back(keys); });
  QySetClipboardText(u"before");
  c.pane->TakePhoto(-1, -1);
  ASSERT_EQ(1u, c.rig.shell.notices.size());
  EXPECT_NE(std::u16string::npos, c.rig.shell.notices[0].find(plat::FromUtf8(c.cam)));
  std::u16string clipboard;
  QyGetClipboardText(clipboard);
  EXPECT_EQ(u"カメラ", clipboard);
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(c.WatchTimer());

  c.rig.shell.texts[u"App/CameraInvoke"] = u"{LWIN}{DELAY=250}^V{DELAY=150}{ENTER}";
  c.pane->TakePhoto(-1, -1);
  EXPECT_EQ((std::vector<std::u16string>{u"{LWIN}{DELAY=250}^V{DELAY=150}{ENTER}"}), sent);
  SetCameraKeySender(previous);
}

TEST(PhotoIntake, PollingWatchTakesPhotosTogetherAndEnds) {
  Camera c;
  c.rig.shell.texts[u"App/CameraApp"] = u"/bin/true --camera";
  c.pane->OnSetCameraFHD({u"FHD"});
  EXPECT_EQ(u"写真を撮る FHD", c.pane->GetPhotoButtonTip());
  c.Drop("before.jpg", 1'000);  // older than the watch
  c.pane->TakePhoto(-1, -1);
  ASSERT_TRUE(c.WatchTimer());
  EXPECT_EQ(1000u, c.rig.host.timers.at(photo_intake::kCameraWatchTimer));
  c.rig.host.now += 2'000;
  c.Drop("y.jpeg");
  c.Drop("x.jpg", 500);
  c.Tick();  // first tick: the folder settles
  EXPECT_TRUE(c.Files(c.record).empty());
  c.Tick();
  EXPECT_EQ((std::vector<std::string>{"12-FHD-" + c.Stamp(500) + "-1.jpg", "12-FHD-" + c.Stamp() + "-2.jpg"}),
            c.Files(c.record));
  EXPECT_EQ((std::vector<std::string>{"before.jpg"}), c.Files(c.cam));
  // Polling ends with the first intake.
  EXPECT_FALSE(c.WatchTimer());
  c.pane->OnSetCameraFHD({});
  EXPECT_EQ(u"写真を撮る ", c.pane->GetPhotoButtonTip());
}

TEST(PhotoIntake, CounterOnlyNamesSkipTakenNumbers) {
  Camera c;
  c.rig.shell.ints[u"App/CameraNoDateTime"] = 1;
  c.rig.shell.texts[u"App/CameraApp"] = u"/bin/true";
  c.MakePane();
  fs::create_directories(c.record);
  std::ofstream(c.record + "/12-1.jpg") << "taken";
  c.pane->TakePhoto(-1, -1);
  c.rig.host.now += 2'000;
  c.Drop("p.jpg");
  c.Tick();
  c.Tick();
  EXPECT_EQ((std::vector<std::string>{"12-1.jpg", "12-2.jpg"}), c.Files(c.record));
}

TEST(PhotoIntake, APhotoForAFieldGoesIntoItsSubfolderAndTheFieldGetsItsPath) {
  Camera c;
  const int photoField = c.survey.AddField(kOrvFieldString, u"写真");
  const std::string sub = "F" + std::to_string(photoField + 1);
  c.MakeCurrent(0);
  c.rig.shell.texts[u"App/CameraApp"] = u"/bin/true";
  c.pane->TakePhoto(photoField, -3);
  c.rig.host.now += 2'000;
  c.Drop("f.jpg");
  c.Tick();
  c.Tick();
  const std::string name = "12-" + c.Stamp() + "-1.jpg";
  EXPECT_EQ((std::vector<std::string>{name}), c.Files(c.record + "/" + sub));
  // The watch writes the path relative to the project file and marks the edit.
  EXPECT_EQ(plat::FromUtf8("field/pts/12/" + sub + "/" + name), c.survey.table->CellText(photoField, -3));
  EXPECT_EQ(1, c.pane->GetEditFlag());
}

TEST(PhotoIntake, MovingToAnotherRecordEndsTheWatch) {
  Camera c;
  c.rig.shell.texts[u"App/CameraApp"] = u"/bin/true";
  c.pane->TakePhoto(-1, -1);
  ASSERT_TRUE(c.pane->IsCameraWatchRunning());
  c.MakeCurrent(1);
  c.rig.host.now += 2'000;
  c.Drop("late.jpg");
  c.Tick();
  EXPECT_FALSE(c.pane->IsCameraWatchRunning());
  EXPECT_FALSE(c.WatchTimer());
  c.Tick();
  EXPECT_EQ((std::vector<std::string>{"late.jpg"}), c.Files(c.cam));
}

TEST(PhotoIntake, AVideoStillBeingWrittenWaitsForTheNextScan) {
  Camera c;
  c.rig.shell.texts[u"App/CameraApp"] = u"/bin/true";
  c.pane->TakePhoto(-1, -1);
  c.rig.host.now += 2'000;
  const std::string video = c.Drop("v.mp4");
  const int writer = open(video.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  c.Tick();
  c.Tick();
  c.Tick();
  EXPECT_TRUE(c.Files(c.record).empty());
  EXPECT_TRUE(c.WatchTimer());
  close(writer);
  c.Tick();
  EXPECT_EQ((std::vector<std::string>{"12-" + c.Stamp() + "-1.mp4"}), c.Files(c.record));
}

TEST(PhotoIntake, AFailedMoveIsReportedAndLeftForTheNextScan) {
  Camera c;
  c.rig.shell.texts[u"App/CameraApp"] = u"/bin/true";
  c.pane->TakePhoto(-1, -1);
  c.rig.host.now += 2'000;
  c.Drop("m.jpg");
  // A folder in the way of the destination name makes every try fail.
  const std::string blocked = c.record + "/12-" + c.Stamp() + "-1.jpg";
  fs::create_directories(blocked + "/inside");
  c.Tick();
  c.Tick();
  EXPECT_EQ(photo_intake::kMoveTries - 1, Camera::pauses);
  ASSERT_EQ(1u, c.rig.shell.notices.size());
  EXPECT_NE(std::u16string::npos, c.rig.shell.notices[0].find(u"m.jpg"));
  EXPECT_EQ((std::vector<std::string>{"m.jpg"}), c.Files(c.cam));
  // Nothing was recorded as taken in, so the watch goes on and tries again.
  EXPECT_TRUE(c.WatchTimer());
  fs::remove_all(blocked);
  c.Tick();
  c.Tick();
  EXPECT_TRUE(c.Files(c.cam).empty());
  EXPECT_EQ((std::vector<std::string>{"12-" + c.Stamp() + "-1.jpg"}), c.Files(c.record));
}

TEST(PhotoIntake, ChangeNoticesStartTheScan) {
  Camera c;
  c.rig.shell.ints[u"App/CameraWatchMode"] = 1;
  c.rig.shell.ints[u"App/CameraTimerEnd"] = 2;  // 8 ticks of 250 ms
  c.rig.shell.texts[u"App/CameraApp"] = u"/bin/true";
  c.pane->TakePhoto(-1, -1);
  ASSERT_EQ(250u, c.rig.host.timers.at(photo_intake::kCameraWatchTimer));
  c.Tick();  // no change yet: nothing happens
  c.rig.host.now += 2'000;
  c.Drop("n.jpg");
  for (int i = 0; i < 100 && c.Files(c.record).empty(); ++i) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    c.Tick();
    // The scan waits 100 ms for quiet on timer 902 first.
    if (c.QuietWait()) {
      EXPECT_EQ(100u, c.rig.host.timers.at(photo_intake::kCameraQuietTimer));
    }
    c.EndQuietWait();
  }
  EXPECT_EQ(1u, c.Files(c.record).size());
  EXPECT_FALSE(c.QuietWait());
  // With notices the watch goes on after an intake and ends after quiet ticks.
  EXPECT_TRUE(c.WatchTimer());
  for (int i = 0; i < 9; ++i) c.Tick();
  EXPECT_FALSE(c.WatchTimer());
}

// A change within the wait for quiet postpones the scan: photos arriving
// one after the other are taken in together once the folder is quiet.
TEST(PhotoIntake, AChangeWithinTheQuietWaitPostponesTheScan) {
  Camera c;
  c.rig.shell.ints[u"App/CameraWatchMode"] = 1;
  c.rig.shell.texts[u"App/CameraApp"] = u"/bin/true";
  c.pane->TakePhoto(-1, -1);
  QFileSystemWatcher probe({QString::fromStdString(c.cam)});
  bool changed = false;
  QObject::connect(&probe, &QFileSystemWatcher::directoryChanged, [&changed] { changed = true; });
  // Waits until the folder's change has reached the event loop.
  auto seeChange = [&] {
    for (int i = 0; i < 100 && !changed; ++i) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QCoreApplication::processEvents();
    changed = false;
  };
  c.rig.host.now += 2'000;
  c.Drop("a.jpg");
  seeChange();
  for (int i = 0; i < 3 && !c.QuietWait(); ++i) c.Tick();
  ASSERT_TRUE(c.QuietWait());
  // The ticks rest meanwhile; a second photo arrives within the wait.
  c.Tick();
  c.Drop("b.jpg");
  seeChange();
  c.EndQuietWait();
  EXPECT_FALSE(c.QuietWait());
  EXPECT_TRUE(c.Files(c.record).empty());
  EXPECT_TRUE(c.WatchTimer());
  // Quiet now: the next wait ends in a scan that takes both.
  for (int i = 0; i < 4 && !c.QuietWait(); ++i) c.Tick();
  ASSERT_TRUE(c.QuietWait());
  c.EndQuietWait();
  EXPECT_EQ((std::vector<std::string>{"12-" + c.Stamp() + "-1.jpg", "12-" + c.Stamp() + "-2.jpg"}),
            c.Files(c.record));
}

TEST(PhotoIntake, TheCameraProgramMustBeNamedByItsFullPath) {
  Camera c;
  c.rig.shell.texts[u"App/CameraApp"] = u"true";
  c.pane->TakePhoto(-1, -1);
  EXPECT_EQ((std::vector<std::u16string>{u"指定のカメラアプリ true を起動できませんでした。"}), c.rig.shell.messages);
  EXPECT_FALSE(c.WatchTimer());
}

TEST(PhotoIntake, WithoutACurrentRecordNothingHappens) {
  Camera c;
  c.MakeCurrent(-1);
  c.pane->OnDoCamera({});
  EXPECT_EQ((std::vector<std::u16string>{u"対象とするポイントデータがありません"}), c.rig.shell.messages);
  EXPECT_FALSE(fs::exists(c.scratch.Path("field")));
}

TEST(PhotoIntake, UnsafeUidsNeverLeadOutsideTheProject) {
  for (const char16_t* uid : {u"..\\..\\x", u"/etc", u"C:\\x", u"a/b", u"..", u"../x"}) {
    Camera c;
    c.rig.shell.ints[u"App/CameraAppN"] = 1;
    c.survey.table->SetCellParsed(c.survey.uidField, 1, uid, 0);
    c.MakeCurrent(0);
    const std::string photo = c.Drop("u.jpg", 1'000);
    c.pane->TakePhoto(-1, -1);
    // Either the photo stays, or it is inside the layer's folder of the project.
    for (const auto& entry : fs::recursive_directory_iterator(c.scratch.Path()))
      if (entry.path().filename().string().find(".jpg") != std::string::npos && entry.path() != photo)
        EXPECT_EQ(0u, entry.path().string().rfind(c.scratch.Path("field/pts/"), 0)) << entry.path();
    EXPECT_FALSE(fs::exists("/etc/u.jpg"));
  }
}

// Photo services that record what they were asked.
struct FakeServices : PhotoServices {
  PhotoExifState state;
  bool haveFix = false;
  PhotoGpsFix fix;
  int writes = 0;
  bool wroteFix = false;
  std::vector<bool> upright;  // whether each write turned the picture upright
  std::u16string utc, measured;
  bool ReadPhotoExif(const std::u16string&, PhotoExifState* s) override {
    *s = state;
    return true;
  }
  bool GetGpsFix(PhotoGpsFix* f) override {
    *f = fix;
    return haveFix;
  }
  bool WritePhotoSideValues(const std::u16string&, const PhotoGpsFix* f, const std::u16string& u,
                            const std::u16string& m, bool turn) override {
    ++writes;
    upright.push_back(turn);
    wroteFix = f != nullptr;
    utc = u;
    measured = m;
    return true;
  }
  // The stamp writes its copy as the real one would, or fails with its code.
  int stampCode = 0;
  std::vector<std::u16string> stamped;
  int AddCheckValues(const std::u16string& photo, const std::u16string& target) override {
    stamped.push_back(photo);
    if (stampCode != 0) return stampCode;
    std::ofstream(plat::ToUtf8(target)) << "stamped";
    return 0;
  }
};

TEST(PhotoIntake, SideValuesUseOnlyARecentFixAndKeepAPhotosOwnPosition) {
  struct Case {
    bool ownPosition;
    int orientation;
    bool haveFix;
    unsigned age;
    bool upright;  // asked to store the picture upright
    bool written, withFix, turned;
  };
  const Case cases[] = {
      {true, 1, true, 0, true, false, false, false},      // own position, upright: left alone
      {false, 0, true, 29'999, true, true, true, false},  // a fix younger than 30 s; nothing to turn
      {false, 0, true, 30'000, true, false, false, false},
      {false, 6, false, 0, true, true, false, true},      // turned, no fix: the times, stored upright
      {false, 6, false, 0, false, true, false, false},    // the watch keeps the picture as it is
      {true, 6, true, 0, true, true, false, true},        // own position kept
  };
  for (const Case& k : cases) {
    FakeServices services;
    services.state = {k.ownPosition, k.orientation};
    services.haveFix = k.haveFix;
    services.fix.ageMs = k.age;
    PhotoServices* previous = SetPhotoServices(&services);
    // 2023-11-14 22:13:20 UTC.
    EXPECT_EQ(k.written, ApplyPhotoSideValues(u"p.jpg", 1'700'000'000'000, k.upright));
    SetPhotoServices(previous);
    EXPECT_EQ(k.written ? 1 : 0, services.writes);
    EXPECT_EQ(k.withFix, services.wroteFix);
    if (k.written) EXPECT_EQ(u"22:13:20", services.utc);
    if (k.written) {
      EXPECT_EQ(std::vector<bool>{k.turned}, services.upright);
    }
  }
}

TEST(PhotoIntake, TakenPhotosAreTagged) {
  Camera c;
  FakeServices services;
  services.haveFix = true;
  services.state.orientation = 6;
  PhotoServices* previous = SetPhotoServices(&services);
  c.rig.shell.ints[u"App/CameraAppN"] = 1;
  c.Drop("t.jpg", 1'000);
  c.Drop("t.mov", 1'000);
  c.pane->TakePhoto(-1, -1);
  EXPECT_EQ(2u, c.Files(c.record).size());
  EXPECT_EQ(1, services.writes);  // the JPEG only
  EXPECT_TRUE(services.wroteFix);
  // The immediate intake stores a turned photo upright, the watch does not.
  c.rig.shell.ints[u"App/CameraAppN"] = 0;
  c.rig.shell.texts[u"App/CameraApp"] = u"/bin/true";
  c.pane->TakePhoto(-1, -1);
  ASSERT_TRUE(c.WatchTimer());
  c.rig.host.now += 2'000;
  c.Drop("w.jpg");
  c.Tick();
  c.Tick();
  SetPhotoServices(previous);
  EXPECT_EQ(3u, c.Files(c.record).size());
  EXPECT_EQ((std::vector<bool>{true, false}), services.upright);
}

TEST(PhotoIntake, InTheAdministratorModeATakenPhotoIsStampedInPlace) {
  for (const bool admin : {false, true}) {
    for (const int code : {0, -302}) {
      SCOPED_TRACE(std::string(admin ? "administrator" : "user") + ", stamp answers " + std::to_string(code));
      Camera c;
      c.rig.shell.admin = admin;
      FakeServices services;
      services.stampCode = code;
      PhotoServices* previous = SetPhotoServices(&services);
      c.rig.shell.ints[u"App/CameraAppN"] = 1;
      c.Drop("t.jpg", 1'000);
      c.pane->TakePhoto(-1, -1);
      SetPhotoServices(previous);
      const std::vector<std::string> files = c.Files(c.record);
      ASSERT_EQ(files.size(), 1u) << "no stamped copy is left beside the photo";
      EXPECT_EQ(services.stamped.size(), admin ? 1u : 0u);
      std::ifstream in(c.record + "/" + files[0]);
      const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(content, admin && code == 0 ? "stamped" : "photo t.jpg");
    }
  }
}

TEST(PhotoIntake, InTheAdministratorModeTheBoardCopyIsStampedToo) {
  for (const bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "automatic board" : "no board");
    Camera c;
    c.rig.shell.admin = true;
    c.rig.shell.autoBoard = automatic;
    FakeServices services;
    PhotoServices* previous = SetPhotoServices(&services);
    c.rig.shell.ints[u"App/CameraAppN"] = 1;
    c.Drop("t.jpg", 1'000);
    c.pane->TakePhoto(-1, -1);
    SetPhotoServices(previous);
    const std::vector<std::string> files = c.Files(c.record);
    ASSERT_EQ(files.size(), automatic ? 2u : 1u);
    ASSERT_EQ(services.stamped.size(), automatic ? 2u : 1u);
    if (automatic) {
      EXPECT_NE(plat::ToUtf8(services.stamped[1]).find("-BM.jpg"), std::string::npos);
      std::ifstream in(c.record + "/" + files[0].substr(0, files[0].find(".jpg")) + ".jpg");
      EXPECT_TRUE(in.good());
    }
  }
}

TEST(PhotoIntake, CopyPicWritesTheSheetPictureIntoTheRecordFolder) {
  Camera c;
  const size_t shownBefore = c.rig.host.shownFolders.size();
  // Twice in the same second: the second picture takes the next number.
  EXPECT_EQ(1, c.pane->OnCopyPic({}));
  EXPECT_EQ(1, c.pane->OnCopyPic({u"/sheets/board.xlsx"}));
  ASSERT_EQ(c.rig.shell.sheetPictures.size(), 2u);
  const std::string stem = c.record + "/12-" + c.Stamp();
  EXPECT_EQ(plat::ToUtf8(c.rig.shell.sheetPictures[0]), stem + ".png");
  EXPECT_EQ(plat::ToUtf8(c.rig.shell.sheetPictures[1]), stem + "-2.png");
  EXPECT_EQ(c.rig.shell.sheetWorkbooks, (std::vector<std::u16string>{u"", u"/sheets/board.xlsx"}));
  EXPECT_EQ(c.rig.host.shownFolders.size(), shownBefore + 2);
  // No picture: nothing is shown again, the answer stays 1.
  c.rig.shell.sheetPictureAvailable = false;
  EXPECT_EQ(1, c.pane->OnCopyPic({}));
  EXPECT_EQ(c.rig.host.shownFolders.size(), shownBefore + 2);
}

TEST(PhotoIntake, AutoCameraBoardToggles) {
  Camera c;
  EXPECT_FALSE(c.pane->IsAutoCameraBoardOn());
  EXPECT_EQ(1, c.pane->OnAutoCameraBoard({}));
  EXPECT_TRUE(c.pane->IsAutoCameraBoardOn());
  c.pane->OnAutoCameraBoard({u"ON"});
  EXPECT_TRUE(c.pane->IsAutoCameraBoardOn());
  c.pane->OnAutoCameraBoard({u"on", u"off"});
  EXPECT_FALSE(c.pane->IsAutoCameraBoardOn());
}

}  // namespace
