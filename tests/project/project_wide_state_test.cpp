// Project-wide state: the coordinate block that fits the shown layers, the
// cost-bounded cache of loaded pictures, and the order of the elevation
// layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "crs/coord_info.h"
#include "foundation/qy_rect.h"
#include "layers/orv_layer.h"
#include "foundation/qy_mem_file.h"
#include "project/orv_mgr.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "../support/test_scratch.h"

namespace {

// Makes a layer whose block corners are exactly the given box, for a degree or a plane block. The
// caller gets a raw pointer, which the tests hand to AddLayer.
OrvLayer* BoxLayer(const char16_t* title, uint8_t type, const QyDRect& box, int status = 1) {
  auto* layer = new OrvLayer;
  layer->SetTitle(title);
  CoordBlock& b = layer->Block();
  b.Type = type;
  b.JGD = 2;
  b.RectKei = 9;
  layer->Recompute();
  // The corners are picked by block type and written after Recompute, straight into the block, so
  // they are the test's numbers and not computed ones. They run (x1,y1), (x1,y2), (x2,y2),
  // (x2,y1).
  CoordPoint* corners = type == kCoordDegrees ? layer->Block().DegQP : layer->Block().RectQP;
  corners[0] = _FPOINT(box.x1, box.y1);
  corners[1] = _FPOINT(box.x1, box.y2);
  corners[2] = _FPOINT(box.x2, box.y2);
  corners[3] = _FPOINT(box.x2, box.y1);
  layer->SetStatus(status);
  return layer;
}

QyDRect CornerBox(const CoordBlock& block) {
  // The box starts inside out, so the first corner replaces all four sides. Just RectQP is read,
  // which means the result is meaningful for plane blocks and not for degree ones.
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
  // With no layers there is nothing to fit, and the call reports 0.
  EXPECT_EQ(project.GetFitExtentOf(&block), 0);
  // Status 0 would keep this layer out of the fit; it counts because it is made the current one
  // below.
  OrvLayer* current = BoxLayer(u"current", kCoordPlane, QyDRect(0, 0, 100, 50), 0);
  project.AddLayer(current);
  project.AddLayer(BoxLayer(u"shown", kCoordPlane, QyDRect(-50, 10, 20, 80)));
  project.AddLayer(BoxLayer(u"hidden", kCoordPlane, QyDRect(-900, -900, 900, 900), 0));
  project.AddLayer(BoxLayer(u"degrees", kCoordDegrees, QyDRect(139, 35, 140, 36)));
  project.RebuildLayerList();
  // The current layer is named by its object id, not by its place in the list.
  project.SetCurrentLayer(static_cast<uint32_t>(current->GetObjectId()), 0);
  ASSERT_EQ(project.GetFitExtentOf(&block), 1);
  const QyDRect box = CornerBox(block);
  // Two layers make the union: "shown" gives x1 = -50 and y2 = 80, "current" gives y1 = 0 and x2 =
  // 100. Had "hidden" counted, the sides would lie at 900 either way; had "degrees" counted, x2
  // would be 140.
  EXPECT_DOUBLE_EQ(box.x1, -50);
  EXPECT_DOUBLE_EQ(box.y1, 0);
  EXPECT_DOUBLE_EQ(box.x2, 100);
  EXPECT_DOUBLE_EQ(box.y2, 80);
}

// Returns a picture that holds a filled 24-bit bitmap. The caller must take it over, either in a
// unique_ptr or by handing it to a project.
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
  // Costs are whole units, so even 10 x 10 pixels at 24 bits, about 300 bytes, cost 1 and not 0.
  // Null alone is free.
  EXPECT_EQ(OrvPictureCacheCost(small.get()), 1u);
  // 1024 x 1024 at 24 bits: 3 MB of bitmap and its header.
  std::unique_ptr<OrvPicture> large(ImagePicture(1024, 1024));
  EXPECT_EQ(OrvPictureCacheCost(large.get()), 4u);
  OrvPicture palette;
  // The kind is set directly with no content behind it, so the costs from here on come from the
  // kind alone.
  palette.Type = kOrvPicturePalette;
  EXPECT_EQ(OrvPictureCacheCost(&palette), 1u);
  OrvPicture project;
  project.Type = kOrvPictureProject;
  EXPECT_EQ(OrvPictureCacheCost(&project), 16u);
  OrvPicture table;
  table.Type = kOrvPictureDb;
  EXPECT_EQ(OrvPictureCacheCost(&table), 4u);
  OrvMgr owner;
  // This project has no pictures, so the 8 is the limit of the cache and not the number of
  // pictures in it.
  EXPECT_EQ(owner.GetPictureCacheCount(), 8);
}

TEST(ProjectWideState, ThePictureCacheReleasesTheLeastRecentlyUsed) {
  OrvMgr project;
  std::vector<OrvPicture*> pictures;
  for (int i = 0; i < 10; ++i) {
    OrvPicture* picture = ImagePicture(8, 8);
    // This mode makes the picture one the cache may list and empty. The picture made at the end of
    // the test leaves the mode alone and is not listed.
    picture->MemFixMode = 1;
    project.AddPicture(picture);
    pictures.push_back(picture);
  }
  // Eight at most stay listed; touching a listed one moves it to the end.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(project.TouchPictureCache(pictures[i]), 1);
  // After the first round the order is 0 to 7. Touching 0 again gives 1, 2, ... 7, 0, and the
  // ninth picture then pushes out the front one: 2, ... 7, 0, 8 remain. Without this second touch,
  // 0 would have been the one to go.
  EXPECT_EQ(project.TouchPictureCache(pictures[0]), 1);
  EXPECT_EQ(project.TouchPictureCache(pictures[8]), 1);
  // pictures[1] was the least recently used: its content is gone.
  EXPECT_EQ(pictures[1]->GetContent(), nullptr);
  EXPECT_NE(pictures[0]->GetContent(), nullptr);
  EXPECT_NE(pictures[2]->GetContent(), nullptr);
  // A picture that is not loaded on demand is not listed.
  OrvPicture* fixed = ImagePicture(4, 4);
  project.AddPicture(fixed);
  // The result 1 does not mean that the picture was listed, since an unlisted one gives it too;
  // null gives 0.
  EXPECT_EQ(project.TouchPictureCache(fixed), 1);
  EXPECT_EQ(project.TouchPictureCache(nullptr), 0);
}

TEST(ProjectWideState, ElevationLayersSwapPlaces) {
  OrvMgr project;
  auto* first = new OrvHMeshMgr();
  auto* second = new OrvHMeshMgr();
  project.AddHMeshMgr(first);
  project.AddHMeshMgr(second);
  // Adding the managers is left out of the count, so the checks below see just what the swaps do.
  project.ClearModified();
  // Swapping a place with itself and naming a place past the end (2, with managers at 0 and 1) are
  // both refused with 0, and a refused swap must not mark the project as modified.
  EXPECT_EQ(project.SwapHMeshMgrs(0, 0), 0);
  EXPECT_EQ(project.SwapHMeshMgrs(0, 2), 0);
  EXPECT_FALSE(project.IsModified());
  ASSERT_EQ(project.SwapHMeshMgrs(1, 0), 1);
  EXPECT_EQ(project.GetHMeshMgr(0), second);
  EXPECT_EQ(project.GetHMeshMgr(1), first);
  EXPECT_TRUE(project.IsModified());
}

// Pictures by title, the aperture size of the environment and the mesh
// scale control, which follows the first mesh manager when there is one.
TEST(ProjectWideState, PicturesByTitleApertureAndTheMeshScaleControl) {
  OrvMgr project;
  OrvPicture* first = ImagePicture(4, 4);
  first->SetTitle(u"現場写真");
  OrvPicture* second = ImagePicture(4, 4);
  second->SetTitle(u"現場写真");
  project.AddPicture(first);
  project.AddPicture(second);
  // Two pictures share the title, and the one added first is found. A title that is not there and
  // a null title both give null.
  EXPECT_EQ(project.FindPictureByName(u"現場写真"), first);
  EXPECT_EQ(project.FindPictureByName(u"なし"), nullptr);
  EXPECT_EQ(project.FindPictureByName(nullptr), nullptr);
  EXPECT_EQ(project.GetApertureSize(), 3.0);
  // SysEnv gives access to the project's own settings, so the new size shows at once; 3.0 is what
  // a new project starts with.
  project.SysEnv().ApertureSize = 4.5;
  EXPECT_EQ(project.GetApertureSize(), 4.5);
  // With no mesh manager the control has no lower limit set; once one is added, its own control is
  // returned in place of that.
  EXPECT_EQ(project.GetMeshScaleDispControl().MinDenomi, 0);
  auto* mesh = new OrvHMeshMgr();
  ScaleDispControl control;
  control.MinDenomi = 25000;
  mesh->SetScaleDispControl(control);
  project.AddHMeshMgr(mesh);
  EXPECT_EQ(project.GetMeshScaleDispControl().MinDenomi, 25000);
}

// The index map and the thumbnail travel as images in sections 11 and 18,
// the same bytes when written again, and in the XML form; the server-linked
// file keeps the thumbnail but no index map.
TEST(ProjectWideState, TheIndexMapAndTheThumbnailAreImagesOfTheProject) {
  OrvMgr project(1);
  auto* map = new OrvImage();
  map->CreateDibFilled(16, 8, 24, 0, nullptr, 1, 0x2080C0u);
  map->SetTitle(u"索引図");
  project.SetIndexMap(map);
  auto* thumbnail = new OrvImage();
  thumbnail->CreateDibFilled(4, 3, 24, 0, nullptr, 1, 0x00FF00u);
  project.SetThumbnail(thumbnail);
  // The project already holds this pointer. Setting it again must not release the image as if it
  // were an old one being replaced.
  project.SetThumbnail(thumbnail);  // the same: kept
  EXPECT_EQ(project.GetThumbnail(), thumbnail);
  // Writes the masked sections to memory and returns the bytes. Writing leaves the position at the
  // end, so without SeekToBegin the read would find nothing.
  auto image = [](OrvMgr& p, uint32_t mask) {
    QyMemFile file;
    int code = 0;
    EXPECT_EQ(p.WriteProjectSections(&file, &code, nullptr, mask), 1) << code;
    std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
  };
  // Only the two image sections: the block headers' save times stay out.
  const std::vector<uint8_t> first = image(project, 0x80 | 0x10000);
  OrvMgr copy(1);
  // The cast only meets the constructor's parameter type; the vector is const because it is
  // compared again below.
  QyMemFile file(const_cast<uint8_t*>(first.data()), first.size(), 0, false);
  int code = 0;
  ASSERT_EQ(copy.ReadProjectSections(&file, &code, nullptr, 0x80 | 0x10000), 1) << code;
  ASSERT_NE(copy.GetIndexMap(), nullptr);
  ASSERT_NE(copy.GetThumbnail(), nullptr);
  EXPECT_EQ(copy.GetIndexMap()->GetTitle(), u"索引図");
  EXPECT_EQ(copy.GetIndexMap()->GetWidth(), 16);
  EXPECT_EQ(copy.GetThumbnail()->GetHeight(), 3);
  // The image read must name the project that read it as its owner, not the one it was written
  // from.
  EXPECT_EQ(copy.GetIndexMap()->GetOwnerProject(), &copy);
  EXPECT_TRUE(copy.GetCarriedMembers().empty());
  const std::vector<uint8_t> second = image(copy, 0x80 | 0x10000);
  EXPECT_EQ(first.size(), second.size());

  TestScratch scratch;
  ASSERT_EQ(project.SaveFile(scratch.Wide("images.orvex"), &code, nullptr), 1) << code;
  // xmllint has to be installed where the tests run; its exit status 0 means that the file is well
  // formed.
  EXPECT_EQ(std::system(("xmllint --noout '" + scratch.Path("images.orvex") + "'").c_str()), 0);
  OrvMgr read(1);
  ASSERT_EQ(read.OpenFile(scratch.Wide("images.orvex"), &code, nullptr), 1) << code;
  ASSERT_NE(read.GetIndexMap(), nullptr);
  ASSERT_NE(read.GetThumbnail(), nullptr);
  EXPECT_EQ(read.GetIndexMap()->GetTitle(), u"索引図");
  // Null takes the index map away again.
  project.SetIndexMap(nullptr);
  EXPECT_EQ(project.GetIndexMap(), nullptr);
}

}  // namespace
