// A project that carries a point cloud: the office's copy of the program
// adds a point-cloud layer (its index file and the point file beside it,
// written by the layer's own tree writer) to a subfolder of the sample
// project's point-cloud folder and saves the project in the binary form.
// The user picks that file in the management tool as the project of the
// next start; the program opens it with the layer in its point-cloud
// folder, loaded with its quadtree and points. No part of the program
// draws a point cloud: the map shows the sample's data as before.
#include <random>
#include <string>
#include <vector>

#include "../../project/point_cloud_index_writer.h"
#include "acceptance_walk.h"
#include "app/app_services.h"
#include "project/folder_tree.h"
#include "project/orv_wclp.h"
#include "walk_next_start.h"

namespace acceptance_walk {
namespace {

constexpr int kWalkCloudPoints = 5000;

// An index file and its point file of kWalkCloudPoints coloured points.
void WriteWalkCloud(const fs::path& index) {
  OrvWClp cloud;
  cloud.MakeEmptyPointStore();
  const double bounds[6] = {-1000, -1000, 1000, 1000, 0, 0};
  cloud.MakeMainRoot(bounds);
  std::mt19937 random(97);
  std::uniform_real_distribution<double> across(-1000, 1000), up(10, 60);
  std::vector<OrvWClp::Point> points(kWalkCloudPoints);
  for (auto& p : points) {
    p.x = across(random);
    p.y = across(random);
    p.z = up(random);
    p.green = 200;
  }
  ASSERT_EQ(cloud.AddPoints(points), 1);
  ASSERT_EQ(project_test::WritePointCloudFiles(plat::FromUtf8(index.string()), u"航空レーザ 第1区", bounds,
                                               cloud.GetMainRoot()),
            1);
}

int64_t CloudPointCount(OrvWClp& cloud) {
  const OrvWClp::Rect all{-1e300, -1e300, 1e300, 1e300};
  return cloud.GetMainRoot() ? cloud.QueryRect(cloud.GetMainRoot(), all, nullptr, nullptr, 1) : -1;
}

TEST_F(AcceptanceWalk, AProjectWithAPointCloudOpensWithTheCloudInItsFolder) {
  const fs::path folder = site / "点群";
  fs::create_directories(folder);
  const fs::path index = folder / "第1区.pcl";
  WriteWalkCloud(index);
  ASSERT_TRUE(fs::exists(folder / "第1区.pcl.cps"));
  const fs::path withCloud = site / "点群入りの調査.orv";
  VelunorInstallServices();
  {
    OrvMgr sample(1);
    int code = 0;
    ASSERT_EQ(sample.OpenFile(plat::FromUtf8(project.string()), &code, nullptr), 1) << code;
    auto* sub = new OrvFolder<OrvWClp>(0);
    sub->SetTitle(u"航空レーザ");
    sample.GetCloudFolder()->AddSubfolder(sub);
    auto* cloud = new OrvWClp();
    ASSERT_EQ(cloud->LoadIndex(plat::FromUtf8(index.string()), 0), 1);
    cloud->SetOwnerProject(&sample);
    sub->AddItem(cloud);
    ASSERT_EQ(sample.SaveFile(plat::FromUtf8(withCloud.string()), &code, nullptr), 1) << code;
  }

  RunProgram([&](CVelunorDlg& dialog) {
    ChooseNextStartProject(dialog, plat::FromUtf8(withCloud.string()), "point-cloud-1-next-start");
  });
  RunProgramOnMap([&](CVelunorDlg&, MapCtrlViewWidget* map, OrvMgr* opened) {
    EXPECT_EQ(opened->GetPathName(), plat::FromUtf8(withCloud.string()));
    ASSERT_EQ(opened->GetCloudCount(), 1);
    OrvFolder<OrvWClp>* clouds = opened->GetCloudFolder();
    EXPECT_EQ(clouds->CountItems(0), 0);
    ASSERT_EQ(clouds->CountSubfolders(0), 1);
    OrvFolder<OrvWClp>* sub = clouds->GetSubfolderAt(0);
    EXPECT_EQ(sub->GetTitle(), u"航空レーザ");
    ASSERT_EQ(sub->CountItems(0), 1);
    OrvWClp* cloud = sub->GetItemAt(0);
    EXPECT_EQ(cloud->IsIndexLoaded(), 1);
    EXPECT_EQ(cloud->GetPathName(), plat::FromUtf8(index.string()));
    EXPECT_EQ(cloud->GetTitle(), u"航空レーザ 第1区");
    EXPECT_EQ(CloudPointCount(*cloud), kWalkCloudPoints);
    EXPECT_EQ(opened->GetUnloadedMembers().size(), 0u);
    Shot("point-cloud-2-opened");
    (void)map;
  });
}

}  // namespace
}  // namespace acceptance_walk
