// The record pane's photo through the camera dialog (App/CameraMode 2): the
// dialog runs again after a resolution choice, a written still is renamed by
// the time the dialog closed and handed to the record or its photo field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "attrdb/orv_field_types.h"
#include "survey/db_list_wnd.h"
#include "survey/photo_intake.h"
#include "survey/capture_dialog_hooks.h"
#include "support/register_fixture.h"

namespace {

namespace fs = std::filesystem;
using register_fixture::RegisterRig;

// A dialog of the test's own: the first run ends with 0 (a new
// resolution), the second writes the still; the pane's clock moves on while
// the dialog is open.
struct FakeDialog {
  RegisterRig& rig;
  std::vector<std::u16string> targets;
  bool writes = true;
  int operator()(const std::u16string& target, int* stillTaken) {
    targets.push_back(target);
    rig.rig.host.now += 5'000;
    if (targets.size() == 1) return 0;
    if (writes) std::ofstream(plat::ToUtf8(target)) << "jpeg";
    *stillTaken = writes ? 1 : 0;
    return 2;
  }
};

struct CaptureRig : RegisterRig {
  VideoCaptureRunner previous;
  FakeDialog dialog{*this};
  CaptureRig() {
    rig.shell.ints[u"App/CameraMode"] = 2;
    previous = SetVideoCaptureRunner([this](const std::u16string& t, int* s) { return dialog(t, s); });
    MakePane();
  }
  ~CaptureRig() { SetVideoCaptureRunner(previous); }
};

TEST(PhotoCaptureDialog, RunsAgainAfterAResolutionChoiceAndNamesThePhotoByTheClosingTime) {
  CaptureRig c;
  const int64_t opened = c.rig.host.now;
  c.pane->TakePhoto(-1, -1);
  const std::string folder = c.scratch.Path("field/pts/12");
  const std::u16string first = plat::FromUtf8(folder + "/12-" + plat::ToUtf8(CameraTimeStamp(opened)) + ".jpg");
  ASSERT_EQ(c.dialog.targets, (std::vector<std::u16string>{first, first}));
  const std::string photo = folder + "/12-" + plat::ToUtf8(CameraTimeStamp(opened + 10'000)) + ".jpg";
  EXPECT_TRUE(fs::exists(photo));
  EXPECT_FALSE(fs::exists(plat::ToUtf8(first)));
}

TEST(PhotoCaptureDialog, APhotoForAFieldGoesIntoItsSubfolderAndTheField) {
  CaptureRig c;
  const int photoField = c.survey.AddField(kOrvFieldString, u"写真");
  c.MakeCurrent(0);
  c.pane->TakePhoto(photoField, -3);
  const std::string sub = "field/pts/12/F" + std::to_string(photoField + 1);
  const std::u16string path =
      c.Path(sub + "/12-" + plat::ToUtf8(CameraTimeStamp(c.rig.host.now)) + ".jpg");
  EXPECT_TRUE(fs::exists(plat::ToUtf8(path)));
  EXPECT_EQ(c.survey.table->CellText(photoField, -3), path);
  EXPECT_EQ(c.pane->GetEditFlag(), 0);
}

TEST(PhotoCaptureDialog, NoStillLeavesTheRecordAlone) {
  CaptureRig c;
  c.dialog.writes = false;
  const int photoField = c.survey.AddField(kOrvFieldString, u"写真");
  c.MakeCurrent(0);
  c.pane->TakePhoto(photoField, -3);
  EXPECT_EQ(c.dialog.targets.size(), 2u);
  EXPECT_EQ(c.survey.table->CellText(photoField, -3), u"");
}

}  // namespace
