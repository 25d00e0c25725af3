// The record pane's map-picture button (1032): the map as shown is saved into
// the current record's folder under the UID and the time, and the strip shows
// the folder again; refused with a beep in read-only mode.
#include <gtest/gtest.h>

#include <filesystem>

#include "survey/db_list_wnd.h"
#include "survey/photo_intake.h"
#include "support/register_fixture.h"

namespace {

namespace fs = std::filesystem;
using register_fixture::RegisterRig;

TEST(MapSnapshotButton, TheMapPictureGoesIntoTheRecordFolderByUidAndTime) {
  RegisterRig r;
  r.rig.host.shownFolders.clear();  // those the set-up's navigation showed
  r.pane->OnAttachmentButton(1032);
  const std::string folder = r.scratch.Path("field/pts/12");
  const std::string expected = folder + "/12-" + plat::ToUtf8(CameraTimeStamp(r.rig.host.now)) + ".png";
  ASSERT_EQ(r.rig.shell.mapPictures, (std::vector<std::u16string>{plat::FromUtf8(expected)}));
  EXPECT_TRUE(fs::exists(expected));
  EXPECT_EQ(r.rig.host.shownFolders, (std::vector<std::u16string>{plat::FromUtf8(folder)}));
  EXPECT_EQ(0, r.rig.host.waitDepth);
  EXPECT_EQ(0, r.rig.host.beeps);
}

TEST(MapSnapshotButton, WithoutAPictureNoFileIsLeftAndTheStripIsShownAgain) {
  RegisterRig r;
  r.rig.shell.mapPictureAvailable = false;
  r.rig.host.shownFolders.clear();
  r.pane->OnAttachmentButton(1032);
  const std::string folder = r.scratch.Path("field/pts/12");
  ASSERT_EQ(1u, r.rig.shell.mapPictures.size());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(r.rig.host.shownFolders, (std::vector<std::u16string>{plat::FromUtf8(folder)}));
}

TEST(MapSnapshotButton, ReadOnlyModeBeepsAndSavesNothing) {
  RegisterRig r;
  r.rig.shell.editable = false;
  r.pane->OnAttachmentButton(1032);
  EXPECT_EQ(1, r.rig.host.beeps);
  EXPECT_TRUE(r.rig.shell.mapPictures.empty());
  EXPECT_FALSE(fs::exists(r.scratch.Path("field/pts/12")));
}

}  // namespace
