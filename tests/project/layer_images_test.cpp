// A layer's attached image through the start-up service: set with its
// transparency, loaded on demand against the project's folder (or exactly as
// stored), kept in step with the layer's georeference, and dropped when it
// does not open.
#include <gtest/gtest.h>

#include "../support/test_scratch.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"

namespace {

// A degree layer over the rectangle, owned by the project.
OrvLayer* DegreeLayer(OrvMgr& project, double x1, double y1, double x2, double y2) {
  auto* layer = new OrvLayer();
  CoordBlock block = layer->GetBlock();
  block.Type = kCoordDegrees;
  block.JGD = 2;
  block.DegQP[0] = _FPOINT(x1, y1, 0);
  block.DegQP[2] = _FPOINT(x2, y2, 0);
  layer->SetBlock(block);
  project.AddLayer(layer);
  return layer;
}

TEST(LayerImages, SetImageTakesTheTransparencyAndGetImageTheLayersPlace) {
  OrvMgr project;
  OrvLayer* layer = DegreeLayer(project, 139.5, 35.5, 139.75, 35.625);
  auto* image = new OrvImage();
  ASSERT_TRUE(image->CreateDibFilled(4, 2, 24, 0, nullptr, 1, 0x3060C0));
  image->SetTransparent(1);
  image->SetTransparentColor(0x00FF00);
  image->SetModified(1);
  layer->SetImage(image, u"a/b.png", 1);
  const LayerBkImage& settings = layer->GetLayerBkImage();
  EXPECT_EQ(settings.ImagePath, u"a/b.png");
  EXPECT_EQ(settings.ImageInLayer, 1);
  EXPECT_EQ(settings.TransparentOn, 1);
  EXPECT_EQ(settings.ColorTP, 0x00FF00u);
  EXPECT_EQ(image->IsModified(), 0);
  layer->GetLayerBkImage().ColorTP = 0x0000FF;
  image->SetModified(1);
  ASSERT_EQ(layer->GetImage(0), image);
  EXPECT_EQ(double(image->GetBlock().DegQP[2].x), 139.75);
  EXPECT_EQ(image->GetTransparentColor(), 0x0000FFu);
  EXPECT_EQ(image->IsModified(), 1) << "the image's own modified flag is kept";
  // A null image empties the path.
  layer->SetImage(nullptr, u"ignored.png", 0);
  EXPECT_EQ(settings.ImagePath, u"");
  EXPECT_EQ(layer->GetImage(0), nullptr);
}

TEST(LayerImages, GetImageOpensTheStoredPathAgainstTheProjectsFolder) {
  TestScratch scratch;
  OrvImage file;
  ASSERT_TRUE(file.CreateDibFilled(3, 5, 24, 0, nullptr, 1, 0x3060C0));
  ASSERT_TRUE(file.SaveFile(plat::FromUtf8(scratch.Path("layer.png")), nullptr, nullptr));
  OrvMgr project;
  project.SetPathName(plat::FromUtf8(scratch.Path("survey.orv")).c_str());
  OrvLayer* layer = DegreeLayer(project, 139, 35, 140, 36);
  layer->GetLayerBkImage().ImagePath = u"layer.png";
  // Option 2 opens the name exactly as stored: not found from here.
  EXPECT_EQ(layer->GetImage(2), nullptr);
  EXPECT_EQ(layer->GetLayerBkImage().ImagePath, u"layer.png");
  OrvImage* image = layer->GetImage(0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 3);
  EXPECT_EQ(image->GetHeight(), 5);
  EXPECT_EQ(double(image->GetBlock().DegQP[2].y), 36);
  EXPECT_EQ(image->IsModified(), 0);
  EXPECT_EQ(layer->GetLayerBkImage().ImagePath, plat::FromUtf8(scratch.Path("layer.png")));
  EXPECT_EQ(layer->GetImage(0), image) << "kept once loaded";
  // A file that does not open leaves the layer without an image.
  layer->SetImage(nullptr, u"", 0);
  layer->GetLayerBkImage().ImagePath = u"missing.png";
  EXPECT_EQ(layer->GetImage(0), nullptr);
}

}  // namespace
