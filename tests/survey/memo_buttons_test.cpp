// The record pane's memo buttons: the voice memo (1031) through the recorder
// the application installs, named by the time recording ended; the hand memo
// (1033), whose clipboard watch saves the picture the memo program copies.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "../support/run_command.h"
#include "platform/plat_bitmap_info.h"
#include "platform/plat_clipboard.h"
#include "survey/capture_dialog_hooks.h"
#include "survey/db_list_wnd.h"
#include "survey/photo_intake.h"
#include "support/register_fixture.h"

namespace {

namespace fs = std::filesystem;
using register_fixture::RegisterRig;

// A recorder of the test's own: it writes a file at the path it is given,
// lets the clock move on while "recording", and ends as told.
struct RecorderRig {
  RegisterRig r;
  std::vector<std::u16string> paths;
  bool ok = true;
  int64_t recordingMs = 120'000;
  VoiceMemoRunner previous;
  RecorderRig() {
    previous = SetVoiceMemoRunner([this](const std::u16string& path) {
      paths.push_back(path);
      std::ofstream(plat::ToUtf8(path)) << "RIFF";
      r.rig.host.now += recordingMs;
      return ok;
    });
    r.rig.host.shownFolders.clear();  // those the set-up's navigation showed
    r.rig.host.waitCursors = 0;
  }
  ~RecorderRig() { SetVoiceMemoRunner(previous); }
  std::string Folder() const { return r.scratch.Path("field/pts/12"); }
  std::string Name(int64_t at) const { return Folder() + "/12-" + plat::ToUtf8(CameraTimeStamp(at)) + ".wav"; }
};

TEST(VoiceMemoButton, AKeptMemoIsNamedByTheTimeRecordingEnded) {
  RecorderRig v;
  const int64_t opened = v.r.rig.host.now;
  v.r.pane->OnAttachmentButton(1031);
  ASSERT_EQ(v.paths, (std::vector<std::u16string>{plat::FromUtf8(v.Name(opened))}));
  EXPECT_FALSE(fs::exists(v.Name(opened)));
  EXPECT_TRUE(fs::exists(v.Name(opened + v.recordingMs)));
  EXPECT_EQ(v.r.rig.host.shownFolders, (std::vector<std::u16string>{plat::FromUtf8(v.Folder())}));
  EXPECT_EQ(1, v.r.rig.host.waitCursors);
  EXPECT_EQ(0, v.r.rig.host.waitDepth);
}

TEST(VoiceMemoButton, ACancelledRecorderLeavesTheFileAndTheStripAlone) {
  RecorderRig v;
  v.ok = false;
  const int64_t opened = v.r.rig.host.now;
  v.r.pane->OnAttachmentButton(1031);
  EXPECT_TRUE(fs::exists(v.Name(opened)));
  EXPECT_FALSE(fs::exists(v.Name(opened + v.recordingMs)));
  EXPECT_TRUE(v.r.rig.host.shownFolders.empty());
}

TEST(VoiceMemoButton, ANameInUseKeepsTheFirstName) {
  RecorderRig v;
  const int64_t opened = v.r.rig.host.now;
  fs::create_directories(v.Folder());
  std::ofstream(v.Name(opened + v.recordingMs)) << "older memo";
  v.r.pane->OnAttachmentButton(1031);
  EXPECT_TRUE(fs::exists(v.Name(opened)));
  std::ifstream older(v.Name(opened + v.recordingMs));
  EXPECT_EQ("older memo", std::string(std::istreambuf_iterator<char>(older), {}));
}

TEST(VoiceMemoButton, ReadOnlyModeBeepsAndOpensNoRecorder) {
  RecorderRig v;
  v.r.rig.shell.editable = false;
  v.r.pane->OnAttachmentButton(1031);
  EXPECT_EQ(1, v.r.rig.host.beeps);
  EXPECT_TRUE(v.paths.empty());
}

// A packed 24-bit bitmap of w x h pixels, all of the colour.
plat::ClipboardBlock Bitmap(int w, int h, uint8_t red, uint8_t green, uint8_t blue) {
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = w;
  header.biHeight = h;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = static_cast<uint32_t>(stride * static_cast<size_t>(h));
  plat::ClipboardBlock block(40 + header.biSizeImage, 0);
  std::memcpy(block.data(), &header, 40);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = block.data() + 40 + stride * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
      p[0] = blue, p[1] = green, p[2] = red;
    }
  return block;
}

void PutOnClipboard(unsigned format, plat::ClipboardBlock block) {
  ASSERT_TRUE(plat::OpenClipboard());
  plat::EmptyClipboard();
  plat::SetClipboardData(format, std::move(block));
  plat::CloseClipboard();
}

bool ClipboardHas(unsigned format) {
  plat::ClipboardBlock block;
  if (!plat::OpenClipboard()) return false;
  const bool has = plat::GetClipboardData(format, block);
  plat::CloseClipboard();
  return has;
}

struct HandMemoRig {
  RegisterRig r;
  HandMemoRig() {
    // A memo program that does not exist: not reported, the watch runs.
    r.rig.shell.texts[u"App/HandMemo"] = plat::FromUtf8(r.scratch.Path("no-such-memo-program"));
    r.rig.host.shownFolders.clear();
  }
  void Tick() { r.pane->OnTimer(photo_intake::kClipboardWatchTimer); }
  bool Watching() const { return r.rig.host.timers.count(photo_intake::kClipboardWatchTimer) != 0; }
};

TEST(HandMemoButton, ThePictureCopiedAfterTheStartIsSavedAsTheRecordsMemo) {
  HandMemoRig m;
  PutOnClipboard(plat::kCfDib, Bitmap(4, 3, 200, 10, 10));  // copied before: not the memo
  m.r.pane->OnAttachmentButton(1033);
  ASSERT_TRUE(m.Watching());
  EXPECT_EQ(1000u, m.r.rig.host.timers[photo_intake::kClipboardWatchTimer]);
  EXPECT_FALSE(ClipboardHas(plat::kCfDib));
  EXPECT_TRUE(m.r.rig.shell.messages.empty());
  m.Tick();
  PutOnClipboard(plat::kCfUnicodeText, {'a', 0, 0, 0});  // text is no memo
  m.Tick();
  EXPECT_TRUE(m.Watching());

  PutOnClipboard(plat::kCfDib, Bitmap(6, 5, 0, 0, 255));
  m.r.rig.host.now += 5000;
  m.Tick();
  EXPECT_FALSE(m.Watching());
  const std::string folder = m.r.scratch.Path("field/pts/12");
  const std::string memo = folder + "/12-" + plat::ToUtf8(CameraTimeStamp(m.r.rig.host.now)) + "-M.png";
  ASSERT_TRUE(fs::exists(memo));
  EXPECT_EQ(m.r.rig.host.shownFolders, (std::vector<std::u16string>{plat::FromUtf8(folder)}));
  // ImageMagick reads the memo: 6 x 5, blue.
  const std::string info = RunCommand("identify -format '%w %h %[pixel:p{2,2}]' '" + memo + "'");
  EXPECT_TRUE(info == "6 5 blue" || info == "6 5 srgb(0,0,255)") << info;
}

TEST(HandMemoButton, TheWatchEndsWhenTheRecordChangesOrTheTimeIsUp) {
  HandMemoRig m;
  m.r.pane->OnAttachmentButton(1033);
  m.r.MakeCurrent(1);
  PutOnClipboard(plat::kCfDib, Bitmap(2, 2, 0, 0, 0));
  m.Tick();
  EXPECT_FALSE(m.Watching());
  EXPECT_TRUE(m.r.rig.host.shownFolders.empty());

  m.r.MakeCurrent(0);
  m.r.rig.shell.ints[u"App/CameraTimerEnd"] = 2;
  m.r.pane->OnAttachmentButton(1033);
  m.Tick();
  m.Tick();
  EXPECT_TRUE(m.Watching());
  m.Tick();
  EXPECT_FALSE(m.Watching());
}

TEST(HandMemoButton, WithoutACurrentRecordItSaysSo) {
  HandMemoRig m;
  m.r.MakeCurrent(-1);
  m.r.pane->OnAttachmentButton(1033);
  EXPECT_EQ(m.r.rig.shell.messages, (std::vector<std::u16string>{u"対象とするポイントデータがありません"}));
  EXPECT_FALSE(m.Watching());
}

}  // namespace
