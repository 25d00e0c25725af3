// The project's saved display modes: held in the display-mode folder as
// modes, looked up by title, applied to the current mode, written to the
// project image and read back as modes, byte for byte. A section whose saved
// modes do not read as modes is written back as it was read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../support/test_scratch.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_change_hook.h"
#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_file.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "project/folder_tree.h"
#include "project/orv_carried_member.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"
#include "project_image.h"
#include "../support/block_save_stamps.h"

namespace {

// Projects are read with at least one layer.
void AddLayer(OrvMgr& project) {
  auto* layer = new OrvLayer();
  layer->SetTitle(u"Survey");
  project.AddLayer(layer);
}

OrvDispMode* Mode(const char16_t* title, uint8_t grid, uint8_t webTiles) {
  auto* mode = new OrvDispMode();
  mode->SetTitle(title);
  mode->GetSwitches().Set(kDmGrid, grid);
  mode->GetSwitches().Set(kDmWebTileMode, webTiles);
  return mode;
}

// The first offset at which two images differ, -1 when they are equal.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(common);
}

std::vector<uint8_t> ReadBack(std::vector<uint8_t>& image, OrvMgr& into) {
  QyMemFile file(image.data(), image.size(), 0, false);
  int code = 0;
  EXPECT_EQ(into.ReadProjectSections(&file, &code, nullptr, 0xFFFFFFFFu), 1) << code;
  return ProjectImage(into);
}

// The item kinds and item bytes of the display-mode section of an image.
std::vector<std::pair<int32_t, std::vector<uint8_t>>> ModeItems(std::vector<uint8_t>& image) {
  const OrvProjectHeader header = ProjectHeaderOf(image);
  QyMemFile file(image.data(), image.size(), 0, false);
  std::vector<OrvSectionEntry> items;
  EXPECT_EQ(OrvReadItemTable(&file, header.sections[kOrvSectionDispModes], 0, &items), 1);
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> out;
  for (const OrvSectionEntry& item : items)
    out.emplace_back(item.count, std::vector<uint8_t>(image.begin() + item.offset,
                                                      image.begin() + item.offset + item.length));
  return out;
}

// The display-mode section of the image read into the project and written
// again is the same, item for item and byte for byte (but for the second in
// which each block header records it was saved, blanked in both).
void ExpectModesRoundTrip(const std::function<std::vector<uint8_t>()>& make, OrvMgr& into) {
  std::vector<uint8_t> image = make();
  std::vector<uint8_t> again = ReadBack(image, into);
  ZeroSaveStamps(image);
  ZeroSaveStamps(again);
  const auto a = ModeItems(image);
  const auto b = ModeItems(again);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].first, b[i].first) << "item " << i;
    EXPECT_EQ(FirstDifference(a[i].second, b[i].second), -1) << "item " << i;
  }
}


TEST(ProjectDispModes, SavedModesAreHeldLookedUpAndApplied) {
  OrvMgr project;
  EXPECT_EQ(project.ClearDispModes(1), 0);
  EXPECT_EQ(project.AddDisplayMode(nullptr, 0), 0);
  ASSERT_EQ(project.AddDisplayMode(Mode(u"測量", 1, kWebTileOff), 0), 1);
  ASSERT_EQ(project.AddDisplayMode(Mode(u"閲覧", 0, kWebTileCatalogue), 0), 1);
  ASSERT_EQ(project.AddDisplayMode(Mode(u"印刷", 1, kWebTileList), 0), 1);
  EXPECT_EQ(project.GetDisplayModeCount(), 3);
  EXPECT_EQ(project.GetDisplayModeAt(-1), project.GetDispMode());
  EXPECT_EQ(project.GetDisplayModeItem(-1, 1), project.GetDispMode());
  ASSERT_NE(project.FindDisplayMode(u"閲覧"), nullptr);
  EXPECT_EQ(project.FindDisplayMode(u"閲覧"), project.GetDisplayModeAt(1));
  EXPECT_EQ(project.FindDisplayMode(u"なし"), nullptr);
  EXPECT_TRUE(project.IsModified());

  EXPECT_EQ(project.ApplyDisplayModeByName(u"なし"), 0);
  ASSERT_EQ(project.ApplyDisplayModeByName(u"閲覧"), 1);
  EXPECT_EQ(project.GetDispMode()->GetSwitches().Get(kDmWebTileMode), kWebTileCatalogue);
  EXPECT_EQ(project.GetDispMode()->GetTitle(), u"閲覧");
  project.SetDisplayMode(project.FindDisplayMode(u"印刷"));
  EXPECT_EQ(project.GetDispMode()->GetSwitches().Get(kDmWebTileMode), kWebTileList);
  // The saved modes stay as they were.
  EXPECT_EQ(project.FindDisplayMode(u"閲覧")->GetSwitches().Get(kDmWebTileMode), kWebTileCatalogue);

  EXPECT_EQ(project.RemoveDisplayMode(-1, 1, 1), 0);  // the current mode is not a saved one
  EXPECT_EQ(project.RemoveDisplayMode(0, 1, 1), 1);
  EXPECT_EQ(project.GetDisplayModeCount(), 2);
  EXPECT_EQ(project.ClearDispModes(1), 0);
  EXPECT_EQ(project.GetDisplayModeCount(), 0);
}

TEST(ProjectDispModes, SavedModesRoundTripAsModesByteForByte) {
  auto make = [] {
    OrvMgr project(1);
    AddLayer(project);
    project.GetDispMode()->GetSwitches().Set(kDmGrid, 1);
    project.AddDisplayMode(Mode(u"測量", 1, kWebTileOff), 0);
    project.AddDisplayMode(Mode(u"閲覧", 0, kWebTileCatalogue), 0);
    return ProjectImage(project);
  };
  OrvMgr back(1);
  ExpectModesRoundTrip(make, back);
  ASSERT_EQ(back.GetDisplayModeCount(), 2);
  EXPECT_TRUE(back.GetCarriedSection(kOrvSectionDispModes).empty());
  ASSERT_NE(back.FindDisplayMode(u"閲覧"), nullptr);
  EXPECT_EQ(back.FindDisplayMode(u"閲覧")->GetSwitches().Get(kDmWebTileMode), kWebTileCatalogue);
  EXPECT_EQ(back.GetDispMode()->GetSwitches().Get(kDmGrid), 1);
  EXPECT_FALSE(back.GetDispModeFolder()->IsModified(kOrvFolderAllLevels));

  // A mode added after reading is written after the ones read.
  back.AddDisplayMode(Mode(u"印刷", 1, kWebTileList), 0);
  OrvMgr again(1);
  ExpectModesRoundTrip([&] { return ProjectImage(back); }, again);
  ASSERT_EQ(again.GetDisplayModeCount(), 3);
  EXPECT_EQ(again.GetDisplayModeAt(2)->GetTitle(), u"印刷");
}

TEST(ProjectDispModes, ModesStoredAnotherWayStayCarriedAndComeBackUnchanged) {
  auto make = [] {
    OrvMgr project(1);
    AddLayer(project);
    project.AddDisplayMode(Mode(u"測量", 1, kWebTileOff), 0);
    project.AddDisplayMode(Mode(u"閲覧", 0, kWebTileCatalogue), 0);
    std::vector<uint8_t> image = ProjectImage(project);
    // The second saved mode's item says storage kind 3 (inline, as an older
    // writer put it).
    OrvProjectHeader header = ProjectHeaderOf(image);
    uint8_t* entry = image.data() + header.sections[kOrvSectionDispModes].offset + 2 * OrvBlockEntry::kSize;
    OrvBlockEntry item;
    item.LoadFrom(entry);
    EXPECT_EQ(item.count, 1);
    item.count = 3;
    item.StoreTo(entry);
    return image;
  };
  OrvMgr back(1);
  ExpectModesRoundTrip(make, back);
  EXPECT_EQ(back.GetDisplayModeCount(), 0);
  EXPECT_EQ(back.GetCarriedSection(kOrvSectionDispModes).size(), 2u);
}

}  // namespace

// A saved mode with a file of its own is written as its path (item kind 2),
// saved to that file first when it was changed, and read back from it.
TEST(ProjectDispModes, AModeWithAFileOfItsOwnIsWrittenAsItsPath) {
  TestScratch scratch;
  const std::string file = scratch.Path("survey-mode.dmd");
  const std::u16string path(file.begin(), file.end());
  OrvMgr project(1);
  AddLayer(project);
  project.AddDisplayMode(Mode(u"測量", 1, kWebTileOff), 0);
  OrvDispMode* filed = Mode(u"閲覧", 0, kWebTileCatalogue);
  filed->SetPathName(path.c_str());
  filed->SetModified(1);
  project.AddDisplayMode(filed, 0);
  std::vector<uint8_t> image = ProjectImage(project);
  const auto items = ModeItems(image);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].first, 1);  // the current mode, always inline
  EXPECT_EQ(items[1].first, 1);
  EXPECT_EQ(items[2].first, 2);
  EXPECT_TRUE(std::filesystem::exists(file));
  OrvMgr back(1);
  ReadBack(image, back);
  ASSERT_EQ(back.GetDisplayModeCount(), 2);
  ASSERT_NE(back.FindDisplayMode(u"閲覧"), nullptr);
  EXPECT_EQ(back.FindDisplayMode(u"閲覧")->GetSwitches().Get(kDmWebTileMode), kWebTileCatalogue);
}

namespace {

struct ProjectNotice {
  int kind, id, other;
};
std::vector<ProjectNotice> g_projectNotices;

int RecordProjectNotice(int32_t kind, int32_t id, int32_t other, int32_t, int32_t, int32_t) {
  g_projectNotices.push_back({kind, id, other});
  return 0;
}

// The project (kind 1) and its current display mode (kind 13, with the
// project's id) report each real change of their own modified flags.
TEST(ProjectDispModes, TheProjectAndItsModeAnnounceTheirChanges) {
  OrvMgr project;
  project.OrvBase::SetModified(0);
  OrvDispMode* mode = project.GetDispMode();
  ASSERT_NE(mode, nullptr);
  mode->OrvBase::SetModified(0);
  QyScopedHook callback(&OrvSetChangeCallback, &RecordProjectNotice);
  OrvChangeHookScope scope(10);
  g_projectNotices.clear();
  project.SetModified(1);
  project.SetModified(1);
  mode->SetModified(1);
  ASSERT_EQ(g_projectNotices.size(), 2u);
  EXPECT_EQ(g_projectNotices[0].kind, 1);
  EXPECT_EQ(g_projectNotices[0].id, project.GetObjectId());
  EXPECT_EQ(g_projectNotices[1].kind, 13);
  EXPECT_EQ(g_projectNotices[1].id, mode->GetObjectId());
  EXPECT_EQ(g_projectNotices[1].other, project.GetObjectId());
}

}  // namespace
