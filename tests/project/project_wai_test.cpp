// The project's wide-area image set: kept in the project file, with entry
// paths stored relative to the project when the project asks for it and
// found against it again when loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/qy_mem_file.h"
#include "platform/plat_file.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "project/orv_project_wai.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"
#include "../support/plane_blocks.h"
#include "../support/test_scratch.h"

namespace {

// Saves the sections chosen by the mask into memory and returns the bytes. It checks with EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> Write(OrvMgr& project, uint32_t mask) {
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(project.WriteProjectSections(&file, &code, nullptr, mask), 1) << code;
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

int Read(OrvMgr& project, const std::vector<uint8_t>& image, uint32_t mask) {
  // The cast is needed because the memory file takes a pointer to changeable bytes. It is built
  // over the vector's own storage, which must outlive this call.
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  int code = 0;
  return project.ReadProjectSections(&file, &code, nullptr, mask);
}

}  // namespace

// Fills two layers far apart in the set, writes the whole project and reads back the set's section
// alone.
TEST(ProjectWai, TheSetRoundTripsThroughTheProjectFile) {
  OrvMgr source;
  OrvWai* set = source.GetWai();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetOwnerProject(), &source);
  // The set was already asked for above, so this also shows that fetching it does not mark the
  // project as modified.
  EXPECT_FALSE(source.IsModified()) << "a new project has nothing to save";
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = 256;
  header.biHeight = 256;
  header.biPlanes = 1;
  header.biBitCount = 24;
  OrvWaiLayer* layer = set->GetLayer(0);
  layer->SetTitle(u"航空写真");
  layer->Blend = 1;
  layer->Alpha = 204;
  layer->AddImageRecord(u"CJBK/tiles.tif", TestPlaneBlock(0, 0, 256, 256), header, 2);
  layer->AddImageRecord(u"bk/a.png", TestPlaneBlock(256, 0, 512, 256), header, 1);
  // A new set already has sixteen layers, so the added one gets index 16, and seventeen are
  // expected after reading.
  set->AddLayer(new OrvWaiLayer());
  set->GetLayer(16)->AddImageRecord(u"z.jpg", TestPlaneBlock(0, 0, 1, 1), header, 0);
  EXPECT_TRUE(source.IsModified());
  const std::vector<uint8_t> image = Write(source, 0xFFFFFFFFu);
  source.ClearModified();
  EXPECT_FALSE(source.IsModified());

  OrvMgr copy;
  // 0x100 is the mask bit of the image set. The image holds every section, but the copy takes only
  // this one from it.
  EXPECT_EQ(Read(copy, image, 0x100), 1);
  const OrvWai* back = copy.GetWai();
  ASSERT_EQ(back->GetLayerCount(), 17);
  EXPECT_FALSE(copy.IsModified());
  const OrvWaiLayer* read = back->GetLayer(0);
  EXPECT_EQ(read->GetTitle(), u"航空写真");
  EXPECT_EQ(read->Alpha, 204);
  ASSERT_EQ(read->GetImageCount(), 2);
  EXPECT_EQ(std::u16string(read->GetImagePath(read->GetImage(0))), u"CJBK/tiles.tif");
  EXPECT_EQ(read->GetImage(1)->f.WE, 1);
  EXPECT_EQ(back->GetLayer(16)->GetImageCount(), 1);

  // Without the section's bit nothing is read.
  OrvMgr masked;
  // With a mask of 0 the set keeps its starting state. Layer 0 exists even then, so its image
  // count can be asked for.
  Read(masked, image, 0);
  EXPECT_EQ(masked.GetWai()->GetLayer(0)->GetImageCount(), 0);
}

// The form of a path is decided when an image is added: the same file is added twice, first with
// relative paths switched on and then with them off.
TEST(ProjectWai, PathsAreStoredRelativeToTheProjectAndFoundAgainstIt) {
  TestScratch scratch;
  std::filesystem::create_directories(scratch.Path("p/img"));
  OrvImage picture;
  ASSERT_EQ(picture.CreateDib(8, 8, 24, 0, nullptr, 0), 1);
  CoordBlock block = TestPlaneBlock(0, 0, 8, 8);
  picture.SetBlock(block);
  ASSERT_EQ(picture.SaveFile(scratch.Wide("p/img/a.png"), nullptr, nullptr), 1);

  OrvMgr project;
  // The project file itself is never written. Its path alone gives the folder that the stored
  // paths are worked out against.
  project.SetPathName(scratch.Wide("p/x.orv").c_str());
  project.SetRelativePathWord(1);
  OrvWaiLayer* layer = project.GetWai()->GetLayer(0);
  // The result is the number of images in the layer after the call, so it is 1 here and 2 for the
  // second add below. The stored path drops the project's folder: p/img/a.png becomes img/a.png.
  ASSERT_EQ(layer->AddImageFile(scratch.Wide("p/img/a.png").c_str(), &block, 0, 0), 1);
  EXPECT_EQ(std::u16string(layer->GetImagePath(layer->GetImage(0))), u"img/a.png");
  // Loading finds the file against the project, whatever the current folder.
  ASSERT_EQ(layer->Fix16BitImage(0), 1);
  EXPECT_EQ(layer->GetImage(0)->image->biWidth, 8);

  project.SetRelativePathWord(0);
  ASSERT_EQ(layer->AddImageFile(scratch.Wide("p/img/a.png").c_str(), &block, 0, 0), 2);
  EXPECT_EQ(std::u16string(layer->GetImagePath(layer->GetImage(1))), scratch.Wide("p/img/a.png"));
}

// The one layer that fits the view is chosen among the layers that show: a
// layer synchronised with the project's vector layer of its title is left
// out while that layer is hidden (by the paint's state for it, else by its
// status) or outside its scale range; without such a vector layer it stays.
TEST(ProjectWai, TheChosenLayerLeavesOutOneSynchronisedWithAHiddenVectorLayer) {
  // The queries are a global hook through which the image set asks about a project's layers. The
  // earlier ones are kept so that they can be put back at the end.
  const OrvWaiProjectQueries previous = OrvSetWaiProjectQueries(OrvProjectWaiQueries());
  OrvMgr project(1);
  auto* roads = new OrvLayer();
  roads->SetTitle(u"Roads");
  project.AddLayer(roads);
  OrvWai set;
  // The set is a separate object and not the project's own, so it needs its owner set before it
  // can look for the vector layer by title.
  set.SetOwnerProject(&project);
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = header.biHeight = 100;
  header.biPlanes = 1;
  header.biBitCount = 24;
  CoordBlock block = TestPlaneBlock(0, 0, 100, 100);
  block.RectScaleDenomi = 2500;
  OrvWaiLayer* synced = set.GetLayer(0);
  synced->SetTitle(u"Roads");
  // Ties the image layer to the vector layer with the same title; the rows below then change that
  // vector layer or break the match of titles.
  synced->DispSyncLayer = 1;
  synced->AddImageRecord(u"a.png", block, header, 0);
  const CoordBlock view = TestPlaneBlock(0, 0, 1, 1);
  ScaleDispControl narrow;
  narrow.Ctrl = 1;
  narrow.MaxDenomi = 100;
  narrow.MinDenomi = 500;
  struct Row {
    int status;
    // Holds the paint's state for a layer under its object id. An id that is not in the map falls
    // back to the layer's status.
    std::map<int, int32_t> states;
    bool narrowRange;
    const char16_t* title;
    int chosen;
  };
  // The state wins over the status: status 0 with state 1 is chosen, and status 1 with state 0 is
  // not. In the last row the title Rivers matches no vector layer, so the hidden Roads layer has
  // no effect and index 0 is chosen.
  const Row rows[] = {
      {1, {}, false, u"Roads", 0},
      {0, {}, false, u"Roads", -1},
      {0, {{roads->GetObjectId(), 1}}, false, u"Roads", 0},
      {1, {{roads->GetObjectId(), 0}}, false, u"Roads", -1},
      {1, {}, true, u"Roads", -1},
      {0, {}, false, u"Rivers", 0},
  };
  for (const Row& row : rows) {
    // Each row sets the status, the scale range and the title anew, so no row depends on the one
    // before it. An empty ScaleDispControl takes the narrow range off again.
    roads->SetStatus(row.status);
    roads->SetScaleDispControl(row.narrowRange ? narrow : ScaleDispControl{});
    synced->SetTitle(row.title);
    EXPECT_EQ(row.chosen, set.ChooseLayer(view, 100, 100, 1000, nullptr, 0, &row.states))
        << row.status << " " << row.states.size() << " " << row.narrowRange;
  }
  // The set lets go of the project and the earlier queries come back, because the hook is global
  // and would otherwise carry over into later tests.
  set.SetOwnerProject(nullptr);
  OrvSetWaiProjectQueries(previous);
}
