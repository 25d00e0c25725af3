// The project's wide-area line set: kept in section 13 of the project file
// and in the project XML, and counted in the project's modified state.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qy_mem_file.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"
#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "project/orv_project_waline.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "../support/test_scratch.h"
#include "project_image.h"

namespace {

// The entry's two texts go in as the values InternText returns for this slot, so an entry built
// here belongs to the slot it was built for and is not to be handed to another one.
void AddEntry(OrvWvecSlot& slot, const std::u16string& path, const std::u16string& title) {
  _OrvLayerInfoSt entry;
  // Fields the test does not set must be zero, not leftover stack content, because the whole
  // struct goes to AddOrReplaceLayerInfo.
  std::memset(&entry, 0, sizeof entry);
  entry.Status = 1;
  entry.Path = static_cast<int32_t>(slot.InternText(path.c_str()));
  entry.title = static_cast<int32_t>(slot.InternText(title.c_str()));
  slot.AddOrReplaceLayerInfo(entry);
}

}  // namespace

TEST(ProjectWaLine, TheSetAndItsTileSourcesRoundTripThroughSection13) {
  OrvMgr source;
  OrvWaLine* set = source.GetWaLine();
  ASSERT_NE(nullptr, set);
  EXPECT_EQ(&source, set->GetOwnerProject());
  EXPECT_EQ(4, set->GetSlotCount());
  // A new project already has its set with four slots, and asking for it does not count as a
  // change.
  EXPECT_FALSE(source.IsModified());
  OrvWvecSlot& slot = *set->GetSlot(1);
  AddEntry(slot, u"bk/roads.nav", u"道路");
  slot.SetLayerSlave(1);
  OrvWvecTileInfo& tiles = set->GetSlot(3)->GetTileInfo();
  tiles.Ready = 1;
  tiles.BaseUrl = u"http://127.0.0.1:8080/vt/{z}/{x}/{y}.geojson";
  tiles.ZoomMin = 14;
  tiles.ZoomMax = 16;
  tiles.Title = u"ベクトルタイル";
  // The edits above went through the slot and through the plain tile reference, with no call on
  // the project, so IsModified has to look into the set itself.
  EXPECT_TRUE(source.IsModified());
  const std::vector<uint8_t> image = ProjectImage(source);
  source.ClearModified();
  EXPECT_FALSE(source.IsModified());

  OrvMgr copy;
  ASSERT_EQ(1, ReadProjectImage(copy, image, 0x200));
  const OrvWaLine* back = copy.GetWaLine();
  ASSERT_EQ(4, back->GetSlotCount());
  // Filling the slots from the file is not an edit: a project that was just read starts out
  // unmodified.
  EXPECT_FALSE(copy.IsModified());
  OrvWvecSlot& read = *back->GetSlot(1);
  ASSERT_EQ(1, read.GetLayerCount());
  EXPECT_EQ(u"道路", read.GetLayerTitle(read.GetLayerInfo(0)));
  EXPECT_EQ(1, read.GetLayerSlave());
  EXPECT_EQ(1, back->GetSlot(3)->IsTileSourceReady());
  EXPECT_EQ(u"ベクトルタイル", back->GetSlot(3)->GetTileInfo().Title);
  EXPECT_EQ(14, back->GetSlot(3)->GetTileInfo().ZoomMin);
  // The second write of the read project gives the same section.
  EXPECT_EQ(ProjectImage(copy, 0x200).size(), ProjectImage(source, 0x200).size());

  OrvMgr masked;
  // The last argument is a section mask. With 0x200 the set came back above; with 0 the same bytes
  // leave the slots without entries.
  ReadProjectImage(masked, image, 0);
  EXPECT_EQ(0, masked.GetWaLine()->GetTotalLayerCount());
}

TEST(ProjectWaLine, TheProjectXmlHoldsTheSlotsWithEntries) {
  TestScratch scratch;
  OrvMgr source;
  AddEntry(*source.GetWaLine()->GetSlot(0), scratch.Wide("bk/roads.nav"), u"roads");
  int code = 0;
  const std::u16string path = scratch.Wide("p.orvx");
  ASSERT_EQ(1, source.SaveXmlFile(path, &code, 0, 0)) << code;
  std::ifstream in(scratch.Path("p.orvx"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(std::string::npos, text.str().find("<OrvWaLine>"));
  // The text searched for stops before the closing quote. It fixes the order of the first two
  // attributes and shows that the path is written in full rather than relative to the project
  // file.
  EXPECT_NE(std::string::npos, text.str().find("<WvecLayerInfo Status=\"1\" Path=\"" + scratch.Path("bk/roads.nav")));
  OrvMgr back;
  ASSERT_EQ(1, back.ReadXmlPath(path, 0, 0, nullptr));
  // The slot read from the XML is added behind the four a new project starts with: 4 + 1 = 5, and
  // the entry written from slot 0 is found in slot 4.
  ASSERT_EQ(5, back.GetWaLine()->GetSlotCount());
  EXPECT_EQ(1, back.GetWaLine()->GetSlot(4)->GetLayerCount());
}

// A layer loaded for a slot entry whose title names a project layer takes
// that layer's settings: its kinds' fields and titles, display records,
// status and the coordinate block's scale and datum.
TEST(ProjectWaLine, ALayerLoadedForAnEntryTakesTheProjectLayersSettings) {
  OrvLayer loaded, own;
  own.GetKindDb(kOrvKindArc)->AddFieldNamed(0, u"路線名", 0, 24);
  own.SetKindTitle(kOrvKindArc, u"道路");
  own.SetStatus(2);
  own.Block().RectScaleDenomi = 5000;
  own.Block().JGD = 2;
  // A different starting value, so the final 2 can only come from the copy.
  loaded.Block().JGD = 1;
  // The project's own layer is the first argument and the source; the loaded layer is the second
  // and the one that changes.
  OrvProjectWaLineQueries().copyDisplay(&own, &loaded);
  ASSERT_EQ(loaded.GetKindDb(kOrvKindArc)->GetFieldCount(), 1);
  EXPECT_EQ(std::u16string(loaded.GetKindDb(kOrvKindArc)->GetFieldName(0)), u"路線名");
  ASSERT_NE(loaded.GetKindTitle(kOrvKindArc), nullptr);
  EXPECT_EQ(*loaded.GetKindTitle(kOrvKindArc), u"道路");
  EXPECT_EQ(loaded.GetStatus(), 2);
  EXPECT_EQ(double(loaded.GetBlock().RectScaleDenomi), 5000);
  EXPECT_EQ(loaded.GetBlock().JGD, 2);
}
