// The project's elevation layers in its image: the first mesh manager in
// section 15 and the others as the items of section 50, each behind its
// mesh record; a manager kept in a file of its own with the record's five
// display values; and the replace-first rule.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../support/test_scratch.h"
#include "project_image.h"
#include "core/orv_block_header.h"
#include "core/orv_scale_disp_control.h"
#include "foundation/qy_mem_file.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "../raster/mesh/mesh_test_util.h"
#include "../support/block_save_stamps.h"

namespace {

OrvHMeshMgr* Manager(const char16_t* title, float minimum, int blend) {
  auto* manager = new OrvHMeshMgr();
  manager->SetTitle(title);
  ScaleDispControl control;
  control.Ctrl = 1;
  control.MinDenomi = minimum;
  control.MaxDenomi = 500;
  manager->SetScaleDispControl(control);
  manager->SetBlendLevel(blend);
  manager->SetKeyColor(0x00FF00);
  // A manager holds at least one mesh to be stored.
  auto* mesh = new OrvHMesh();
  mesh_test::FillMesh(mesh, 4, 3, QyDRect(0, 0, 40, 30), kHMeshPlane, 1, [](int c, int r) { return c * 10 + r; });
  mesh->KEI = 9;
  manager->AddMesh(mesh);
  manager->Rebuild(0);
  return manager;
}

}  // namespace

TEST(ProjectMeshes, TheFirstManagerStandsInSectionFifteenAndTheOthersInTheList) {
  TestScratch scratch;
  OrvMgr project(1);
  project.AddHMeshMgr(Manager(u"標高1", 25000, 100));
  OrvHMeshMgr* inFile = Manager(u"標高2", 50000, 120);
  int code = 0;
  ASSERT_EQ(inFile->SaveFile(scratch.Wide("terrain.mem"), &code, nullptr), 1) << code;
  inFile->SetBlendLevel(77);  // the record's value, not the file's, is the one read
  inFile->SetKeyColorFlag(0);
  project.AddHMeshMgr(inFile);
  project.AddHMeshMgr(Manager(u"標高3", 10000, 140));
  std::vector<uint8_t> image = ProjectImage(project);
  const OrvProjectHeader header = ProjectHeaderOf(image);
  EXPECT_EQ(header.sections[kOrvSectionMesh].count, 1);
  EXPECT_EQ(header.sections[kOrvSectionMeshList].count, 2);

  OrvMgr copy(1);
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  copy.ReadProjectSections(&file, &code, nullptr, 0xFFFFFFFFu);  // no layers: 1010
  EXPECT_TRUE(copy.GetCarriedMembers().empty());
  ASSERT_EQ(copy.GetHMeshMgrCount(), 3);
  EXPECT_EQ(copy.GetFirstHMeshMgr(), copy.GetHMeshMgr(0));
  const struct {
    const char16_t* title;
    float minimum;
    int blend, keyFlag;
  } expected[] = {{u"標高1", 25000, 100, 1}, {u"標高2", 50000, 77, 0}, {u"標高3", 10000, 140, 1}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    OrvHMeshMgr* manager = copy.GetHMeshMgr(i);
    EXPECT_EQ(manager->GetTitle(), expected[i].title);
    EXPECT_EQ(manager->GetScaleDispControl().MinDenomi, expected[i].minimum);
    EXPECT_EQ(manager->GetScaleDispControl().MaxDenomi, 500);
    EXPECT_EQ(manager->GetBlendLevel(), expected[i].blend);
    EXPECT_EQ(manager->GetKeyColorFlag(), expected[i].keyFlag);
    EXPECT_EQ(manager->GetKeyColor(), 0x00FF00u);
    EXPECT_EQ(manager->IsModified(), 0);
  }
  EXPECT_EQ(copy.GetHMeshMgr(1)->GetPathName(), scratch.Wide("terrain.mem"));
  // Written again, the sections are the same bytes (but for the second in
  // which each block header records it was saved, blanked in both).
  std::vector<uint8_t> again = ProjectImage(copy);
  const OrvProjectHeader againHeader = ProjectHeaderOf(again);
  ZeroSaveStamps(image);
  ZeroSaveStamps(again);
  for (int section : {kOrvSectionMesh}) {
    const OrvSectionEntry& a = header.sections[section];
    const OrvSectionEntry& b = againHeader.sections[section];
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + a.offset, image.begin() + a.offset + a.length),
              std::vector<uint8_t>(again.begin() + b.offset, again.begin() + b.offset + b.length));
  }
  EXPECT_EQ(againHeader.sections[kOrvSectionMeshList].length, header.sections[kOrvSectionMeshList].length);

  // The replace-first rule.
  OrvHMeshMgr* replacement = Manager(u"新", 1, 1);
  copy.ClearModified();
  copy.SetHMeshMgr(replacement);
  EXPECT_EQ(copy.GetHMeshMgr(0), replacement);
  EXPECT_EQ(copy.GetHMeshMgrCount(), 3);
  EXPECT_EQ(copy.IsModified(), 1);
  copy.SetHMeshMgr(replacement);  // the same: nothing
  copy.SetHMeshMgr(nullptr);
  EXPECT_EQ(copy.GetHMeshMgrCount(), 2);
  EXPECT_EQ(copy.GetHMeshMgr(0)->GetTitle(), u"標高2");
  OrvMgr empty(1);
  empty.SetHMeshMgr(nullptr);
  EXPECT_EQ(empty.GetHMeshMgrCount(), 0);
  empty.SetHMeshMgr(Manager(u"一", 1, 1));
  EXPECT_EQ(empty.GetHMeshMgrCount(), 1);
}

// Section 51: the mesh folder tree places the managers of sections 15 and
// 50 (the first one first) in the folders they were in; a swap exchanges
// two managers of the root folder only.
TEST(ProjectMeshes, TheMeshFolderTreeKeepsEveryManagerInItsFolder) {
  OrvMgr project(1);
  project.AddHMeshMgr(Manager(u"標高1", 25000, 100));
  project.AddHMeshMgr(Manager(u"標高2", 50000, 120));
  auto* valley = new OrvFolder<OrvHMeshMgr>(0);
  valley->SetTitle(u"谷");
  project.GetHMeshFolder()->AddSubfolder(valley);
  for (const char16_t* title : {u"谷1", u"谷2"}) {
    OrvHMeshMgr* manager = Manager(title, 10000, 90);
    manager->SetOwnerProject(&project);
    valley->AddItem(manager);
  }
  ASSERT_EQ(project.GetHMeshMgrCount(), 4);
  std::vector<uint8_t> image = ProjectImage(project);
  const OrvProjectHeader header = ProjectHeaderOf(image);
  EXPECT_EQ(header.sections[kOrvSectionMesh].count, 1);
  EXPECT_EQ(header.sections[kOrvSectionMeshList].count, 3);
  EXPECT_EQ(header.sections[kOrvSectionMeshFolders].count, 2);

  OrvMgr copy(1);
  QyMemFile file(image.data(), image.size(), 0, false);
  int code = 0;
  copy.ReadProjectSections(&file, &code, nullptr, 0xFFFFFFFFu);
  EXPECT_TRUE(copy.GetCarriedMembers().empty());
  ASSERT_EQ(copy.GetHMeshMgrCount(), 4);
  OrvFolder<OrvHMeshMgr>* root = copy.GetHMeshFolder();
  ASSERT_EQ(root->CountItems(0), 2);
  ASSERT_EQ(root->CountSubfolders(0), 1);
  EXPECT_EQ(root->GetSubfolderAt(0)->GetTitle(), u"谷");
  const char16_t* titles[] = {u"標高1", u"標高2", u"谷1", u"谷2"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(copy.GetHMeshMgr(i)->GetTitle(), titles[i]) << i;
  EXPECT_EQ(root->GetSubfolderAt(0)->GetItemAt(1)->GetTitle(), u"谷2");
  EXPECT_EQ(root->IsModified(kOrvFolderAllLevels), 0);
  EXPECT_EQ(copy.GetMeshScaleDispControl().MinDenomi, 25000);
  // The tree is written the same again.
  const OrvSectionEntry& tree = header.sections[kOrvSectionMeshFolders];
  std::vector<uint8_t> again = ProjectImage(copy);
  const OrvSectionEntry& treeAgain = ProjectHeaderOf(again).sections[kOrvSectionMeshFolders];
  EXPECT_EQ(treeAgain.length, tree.length);

  EXPECT_EQ(copy.SwapHMeshMgrs(0, 2), 0);  // 谷1 is not in the root folder
  EXPECT_EQ(copy.SwapHMeshMgrs(0, 1), 1);
  EXPECT_EQ(copy.GetHMeshMgr(0)->GetTitle(), u"標高2");
  EXPECT_EQ(copy.GetMeshScaleDispControl().MinDenomi, 50000);
}
