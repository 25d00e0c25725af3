// The stored background-image list and the new project's background images:
// the list's settings, what it takes, and the copies a new project
// registers as its wide-area images.
#include "tools/background_images.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../support/run_command.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "project_def_fixture.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"
#include "tools/new_project.h"

namespace {

// A 32 x 16 picture in plane zone 9 saved as a GeoTIFF, and one without a
// georeference.
void WriteImages(const TestScratch& scratch) {
  OrvImage image;
  ASSERT_EQ(image.CreateDib(32, 16, 24, 0, nullptr, 0), 1);
  CoordBlock block = image.GetBlock();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = 9;
  block.RectQP[0] = _FPOINT(-8000, -36000, 0);
  block.RectQP[1] = _FPOINT(-8000, -35984, 0);
  block.RectQP[2] = _FPOINT(-7968, -35984, 0);
  block.RectQP[3] = _FPOINT(-7968, -36000, 0);
  image.SetBlock(block);
  ASSERT_EQ(image.SaveFile(scratch.Wide("in/ortho.tif"), nullptr, nullptr), 1);
  OrvImage plain;
  ASSERT_EQ(plain.CreateDib(8, 8, 24, 0, nullptr, 0), 1);
  ASSERT_EQ(plain.SaveFile(scratch.Wide("in/plain.bmp"), nullptr, nullptr), 1);
}

class BackgroundImages : public project_def_fixture::NewProjectFixture {
 protected:
  BackgroundImages() {
    std::filesystem::create_directories(scratch.Path("in"));
    std::filesystem::create_directories(scratch.Path("out"));
  }
};

}  // namespace

TEST_F(BackgroundImages, TheStoredListSkipsGapsAndEntriesWithoutAZone) {
  QyWriteProfileString(BkImageList::kSection, u"WPath1", u"/a.tif");
  QyWriteProfileInt(BkImageList::kSection, u"COORD1", 9);
  QyWriteProfileString(BkImageList::kSection, u"WPath3", u"/c.tif");
  QyWriteProfileInt(BkImageList::kSection, u"COORD3", 0);
  QyWriteProfileString(BkImageList::kSection, u"WPath4", u"/d.tif");  // no zone
  BkImageList list;
  list.Load();
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[1].path, u"/c.tif");
  EXPECT_EQ(list.alpha, 192);

  list.Remove({0});
  list.alpha = 204;
  list.Store();
  BkImageList again;
  again.Load();
  ASSERT_EQ(again.entries.size(), 1u) << "storing empties the section first";
  EXPECT_EQ(again.entries[0].path, u"/c.tif");
  EXPECT_EQ(QyGetProfileString(BkImageList::kSection, u"WPath3", u""), u"");
  EXPECT_EQ(again.alpha, 204);
}

TEST_F(BackgroundImages, ZoneTextsAndTheTransparencySelection) {
  EXPECT_EQ(BkImageList::ZoneText(0), u"経緯度");
  EXPECT_EQ(BkImageList::ZoneText(9), u"09系");
  EXPECT_EQ(BkImageList::ZoneText(54), u"UTM Zone54");
  const struct {
    int alpha, selection, stored;
  } cases[] = {{192, 2, 204}, {0, 0, 0}, {255, 0, 0}, {1, 9, 25}, {128, 5, 127}};
  for (const auto& c : cases) {
    EXPECT_EQ(BkImageList::AlphaToSelection(c.alpha), c.selection) << c.alpha;
    EXPECT_EQ(BkImageList::SelectionToAlpha(c.selection), c.stored) << c.alpha;
  }
}

TEST_F(BackgroundImages, AddingTakesGeoreferencedImagesOnce) {
  WriteImages(scratch);
  BkImageList list;
  std::u16string message;
  list.AddImages({scratch.Wide("in/ortho.tif"), scratch.Wide("in/ORTHO.tif"), scratch.Wide("in/plain.bmp"),
                  scratch.Wide("in/missing.png")},
                 &message);
  // ORTHO.tif is taken for the listed ortho.tif (names compare without
  // letter case) and skipped; the missing file is named as unreadable.
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0].zone, 9);
  EXPECT_EQ(message, scratch.Wide("in/plain.bmp") + u" この画像には座標情報がないため取り込めません\r\n" +
                         scratch.Wide("in/missing.png") + u" 画像ファイルとして読み込めないため登録できません\r\n");
  list.AddImages({scratch.Wide("in/ortho.tif")}, &message);
  EXPECT_EQ(list.entries.size(), 1u) << "a listed path is skipped";
}

TEST_F(BackgroundImages, ANewProjectCopiesAndRegistersTheListedImages) {
  WriteImages(scratch);
  BkImageList list;
  list.AddImages({scratch.Wide("in/ortho.tif")}, nullptr);
  list.entries.push_back({scratch.Wide("in/plain.bmp"), 9});  // stored before it lost its world file
  list.alpha = 204;
  list.Store();
  tool.defPath = plat::FromUtf8(scratch.Write("def.txt", project_def_fixture::kTwoLayerDefinition));
  tool.targetPath = scratch.Wide("out/site.orv");
  tool.kei = 9;
  tool.bkImg = 1;
  std::unique_ptr<OrvMgr> project = Create();
  ASSERT_TRUE(project) << plat::ToUtf8(host.informed);

  const std::string copy = scratch.Path("out/WAI/Velunor/ortho.tif");
  ASSERT_TRUE(TestScratch::Exists(copy));
  EXPECT_FALSE(TestScratch::Exists(scratch.Path("out/WAI/Velunor/plain.bmp")));
  const std::string info = RunCommand("gdalinfo '" + copy + "' 2>&1");
  EXPECT_NE(info.find("Size is 32, 16"), std::string::npos) << info;
  EXPECT_NE(info.find("Upper Left  (   -8000.000,  -35984.000)"), std::string::npos) << info;

  const OrvWaiLayer* layer = project->GetWai()->GetLayer(0);
  EXPECT_EQ(layer->GetTitle(), u"Velunor");
  EXPECT_EQ(layer->NoGdiplus, 1);
  EXPECT_EQ(layer->Blend, 1);
  EXPECT_EQ(layer->Alpha, 204);
  ASSERT_EQ(layer->GetImageCount(), 1);
  EXPECT_EQ(plat::ToUtf8(layer->GetImagePath(layer->GetImage(0))), copy);
  const _OrvWaiImageF& f = layer->GetImage(0)->f;
  EXPECT_EQ(f.coord.RectKei, 9);
  EXPECT_EQ(f.header.biWidth, 32);
  EXPECT_NEAR(f.coord.RectQP[2].x, -7968, 1e-6);
}

TEST(CopyImageFile, SamePathAndFailedCopies) {
  TestScratch scratch;
  const std::string file = scratch.Write("a.png", "pixels");
  std::u16string message = u"kept";
  EXPECT_EQ(CopyImageFile(plat::FromUtf8(file), plat::FromUtf8(file), &message), 0);
  EXPECT_EQ(message, u"kept");
  EXPECT_EQ(CopyImageFile(plat::FromUtf8(file), scratch.Wide("b.png"), &message), 1);
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("b.png")), "pixels");
  EXPECT_EQ(CopyImageFile(plat::FromUtf8(file), scratch.Wide("no/such/c.png"), &message), 0);
  EXPECT_EQ(message.rfind(plat::FromUtf8(file) + u" >> " + scratch.Wide("no/such/c.png") + u" コピーできません\r\n", 0),
            0u);
}
