// A record's UID becomes part of folder paths: at the level of the whole
// pane (the camera command through the executor), no UID leads outside the
// project's folder tree.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/register_fixture.h"
#include "survey/record_folders.h"

namespace fs = std::filesystem;

namespace {
// True when the path lies inside the folder (both made canonical as far as
// they exist).
bool Inside(const fs::path& path, const fs::path& folder) {
  const fs::path p = fs::weakly_canonical(path), f = fs::weakly_canonical(folder);
  auto [end, at] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
  return end == f.end();
}
}  // namespace

TEST(DbListWndUidPaths, NoUidLeadsOutsideTheProjectFolder) {
  const char16_t* uids[] = {u"..\\..\\x", u"/etc", u"C:\\x", u"a/b", u"..", u"../../../tmp/y", u"a\\..\\..\\b",
                            u"\x01\x02", u"."};
  for (const char16_t* uid : uids) {
    register_fixture::RegisterRig r({uid});
    const fs::path root = r.scratch.Path();
    const fs::path tree = root / "field";  // the project's record-folder tree
    const fs::path camera = root / "camera";
    fs::create_directories(camera);
    std::ofstream(camera / "shot.jpg") << "not really a jpeg";
    // The photo was just written: within the intake's look-back from now.
    r.rig.host.now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    r.rig.shell.ints[u"App/CameraMode"] = 1;
    r.rig.shell.ints[u"App/CameraAppN"] = 1;
    r.rig.shell.texts[u"App/CameraFolder"] = plat::FromUtf8(camera.string());
    ASSERT_EQ(r.pane->GetCurrentUid(), uid);

    const std::u16string folder = GetRecordFolderPath(r.survey.layer, uid, 1, 0);
    if (!folder.empty()) EXPECT_TRUE(Inside(plat::ToUtf8(folder), tree)) << plat::ToUtf8(folder);
    r.pane->RunCommandString(302, u"DoCamera");

    // The photo either stayed in the camera folder or went into the tree;
    // every file and folder made lies inside the scratch folder's project tree.
    const bool stayed = fs::exists(camera / "shot.jpg");
    int moved = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const fs::path& p = entry.path();
      if (Inside(p, camera) || p == root / "field.orv" || p.filename() == "field_pts.nav") continue;
      EXPECT_TRUE(Inside(p, tree)) << plat::ToUtf8(uid) << ": " << p;
      moved += entry.is_regular_file();
    }
    EXPECT_EQ(stayed ? 0 : 1, moved) << plat::ToUtf8(uid);
    EXPECT_EQ(folder.empty(), stayed) << plat::ToUtf8(uid);
  }
  EXPECT_FALSE(fs::exists("/tmp/y"));
}
