// Project-wide state: the coordinate block that fits the shown layers, the
// cost-bounded cache of loaded pictures, and the order of the elevation
// layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "crs/coord_info.h"
#include "foundation/qy_rect.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace {

OrvLayer* BoxLayer(const char16_t* title, uint8_t type, const QyDRect& box, int status = 1) {
  auto* layer = new OrvLayer;
  layer->SetTitle(title);
  CoordBlock& b = layer->Block();
  b.Type = type;
  b.JGD = 2;
  b.RectKei = 9;
  layer->Recompute();
  CoordPoint* corners = type == kCoordDegrees ? layer->Block().DegQP : layer->Block().RectQP;
  corners[0] = _FPOINT(box.x1, box.y1);
  corners[1] = _FPOINT(box.x1, box.y2);
  corners[2] = _FPOINT(box.x2, box.y2);
  corners[3] = _FPOINT(box.x2, box.y1);
  layer->SetStatus(status);
  return layer;
}

QyDRect CornerBox(const CoordBlock& block) {
  QyDRect box(1e300, 1e300, -1e300, -1e300);
  for (const CoordPoint& p : block.RectQP) {
    box.x1 = std::min(box.x1, p.x);
    box.y1 = std::min(box.y1, p.y);
    box.x2 = std::max(box.x2, p.x);
    box.y2 = std::max(box.y2, p.y);
  }
  return box;
}

TEST(ProjectWideState, TheFitBlockTakesTheCurrentAndTheShownLayersOfAFittingType) {
  OrvMgr project(1);
  CoordBlock block{};
  EXPECT_EQ(project.GetFitExtentOf(&block), 0);
  OrvLayer* current = BoxLayer(u"current", kCoordPlane, QyDRect(0, 0, 100, 50), 0);
  project.AddLayer(current);
  project.AddLayer(BoxLayer(u"shown", kCoordPlane, QyDRect(-50, 10, 20, 80)));
  project.AddLayer(BoxLayer(u"hidden", kCoordPlane, QyDRect(-900, -900, 900, 900), 0));
  project.AddLayer(BoxLayer(u"degrees", kCoordDegrees, QyDRect(139, 35, 140, 36)));
  project.RebuildLayerList();
  project.SetCurrentLayer(static_cast<uint32_t>(current->GetObjectId()), 0);
  ASSERT_EQ(project.GetFitExtentOf(&block), 1);
  const QyDRect box = CornerBox(block);
  EXPECT_DOUBLE_EQ(box.x1, -50);
  EXPECT_DOUBLE_EQ(box.y1, 0);
  EXPECT_DOUBLE_EQ(box.x2, 100);
  EXPECT_DOUBLE_EQ(box.y2, 80);
}

OrvPicture* ImagePicture(int width, int height) {
  auto* image = new OrvImage();
  image->CreateDibFilled(width, height, 24, 0, nullptr, 1, 0x808080u);
  auto* picture = new OrvPicture();
  picture->SetImage(image, kOrvPictureReleaseOld);
  return picture;
}

TEST(ProjectWideState, PictureCostsFollowTheKindAndTheBitmapSize) {
  EXPECT_EQ(OrvPictureCacheCost(nullptr), 0u);
  std::unique_ptr<OrvPicture> small(ImagePicture(10, 10));
  EXPECT_EQ(OrvPictureCacheCost(small.get()), 1u);
  // 1024 x 1024 at 24 bits: 3 MB of bitmap and its header.
  std::unique_ptr<OrvPicture> large(ImagePicture(1024, 1024));
  EXPECT_EQ(OrvPictureCacheCost(large.get()), 4u);
  OrvPicture palette;
  palette.Type = kOrvPicturePalette;
  EXPECT_EQ(OrvPictureCacheCost(&palette), 1u);
  OrvPicture project;
  project.Type = kOrvPictureProject;
  EXPECT_EQ(OrvPictureCacheCost(&project), 16u);
  OrvPicture table;
  table.Type = kOrvPictureDb;
  EXPECT_EQ(OrvPictureCacheCost(&table), 4u);
  OrvMgr owner;
  EXPECT_EQ(owner.GetPictureCacheCount(), 8);
}

TEST(ProjectWideState, ThePictureCacheReleasesTheLeastRecentlyUsed) {
  OrvMgr project;
  std::vector<OrvPicture*> pictures;
  for (int i = 0; i < 10; ++i) {
    OrvPicture* picture = ImagePicture(8, 8);
    picture->MemFixMode = 1;
    project.AddPicture(picture);
    pictures.push_back(picture);
  }
  // Eight at most stay listed; touching a listed one moves it to the end.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(project.TouchPictureCache(pictures[i]), 1);
  EXPECT_EQ(project.TouchPictureCache(pictures[0]), 1);
  EXPECT_EQ(project.TouchPictureCache(pictures[8]), 1);
  // pictures[1] was the least recently used: its content is gone.
  EXPECT_EQ(pictures[1]->GetContent(), nullptr);
  EXPECT_NE(pictures[0]->GetContent(), nullptr);
  EXPECT_NE(pictures[2]->GetContent(), nullptr);
  // A picture that is not loaded on demand is not listed.
  OrvPicture* fixed = ImagePicture(4, 4);
  project.AddPicture(fixed);
  EXPECT_EQ(project.TouchPictureCache(fixed), 1);
  EXPECT_EQ(project.TouchPictureCache(nullptr), 0);
}

TEST(ProjectWideState, ElevationLayersSwapPlaces) {
  OrvMgr project;
  auto* first = new OrvHMeshMgr();
  auto* second = new OrvHMeshMgr();
  project.AddHMeshMgr(first);
  project.AddHMeshMgr(second);
  project.ClearModified();
  EXPECT_EQ(project.SwapHMeshMgrs(0, 0), 0);
  EXPECT_EQ(project.SwapHMeshMgrs(0, 2), 0);
  EXPECT_FALSE(project.IsModified());
  ASSERT_EQ(project.SwapHMeshMgrs(1, 0), 1);
  EXPECT_EQ(project.GetHMeshMgr(0), second);
  EXPECT_EQ(project.GetHMeshMgr(1), first);
  EXPECT_TRUE(project.IsModified());
}

}  // namespace
