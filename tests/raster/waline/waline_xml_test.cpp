// The XML form of the wide-area line set, and the refresh of entries from
// their layer files after reading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/orv_base.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "waline_fixture.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(WaLineXml, ASetWithoutEntriesWritesNothing) {
  TestScratch scratch;
  OrvWaLine set;
  int code = 0;
  ASSERT_EQ(1, set.SaveXmlFile(scratch.Wide("empty.xml"), &code, 0, 0));
  EXPECT_EQ(std::string::npos, ReadText(scratch.Path("empty.xml")).find("OrvWaLine"));
}

TEST(WaLineXml, SlotsUpToTheLastWithEntriesAreWrittenAndReadBackAfterTheDefaults) {
  TestScratch scratch;
  ProjectScope project(scratch.Wide("site/site.orv"));
  auto roads = SmallLayer(u"道路");
  int code = 0;
  std::filesystem::create_directories(scratch.Path("site/layers"));
  ASSERT_EQ(1, roads->SaveFile(scratch.Wide("site/layers/roads.nav"), &code, nullptr)) << code;
  roads->SetStatus(1);

  OrvWaLine set;
  set.SetOwnerProject(project.Get());
  OrvWvecSlot& slot = *set.GetSlot(2);
  slot.SetTitle(u"A&B");
  ScaleDispControl scale;
  scale.Ctrl = 1;
  scale.MinDenomi = 25000;
  scale.MaxDenomi = 0;
  slot.SetScaleDispControl(scale);
  slot.SetLayerSlave(2);
  _OrvLayerInfoSt shown = Entry(slot, u"layers/roads.nav", u"");
  shown.Status = 0;  // hidden in the document, shown in the file
  shown.ScaleCtrl = 1;
  shown.ScaleMaxDenomi = 500.5f;
  slot.AddOrReplaceLayerInfo(shown);
  slot.AddOrReplaceLayerInfo(Entry(slot, u"layers/missing.nav", u"gone", 3));
  set.SetCacheLimit(99);
  const std::string path = scratch.Path("site/lines.xml");
  ASSERT_EQ(1, set.SaveXmlFile(plat::FromUtf8(path), &code, 0, 0));
  EXPECT_EQ(0, std::system(("xmllint --noout '" + path + "'").c_str()));
  const std::string text = ReadText(path);
  EXPECT_NE(std::string::npos, text.find("<Cache Num=\"99\" />"));
  EXPECT_NE(std::string::npos, text.find("<LayerOrder Flag=\"0\" />"));
  EXPECT_NE(std::string::npos, text.find("<Title>A&amp;B</Title>"));
  EXPECT_NE(std::string::npos, text.find("ScaleCtrl=\"1\" ScaleMinDenomi=\"25000\" ScaleMaxDenomi=\"0\" NoAttrInq=\"0\" "
                                         "NoTextAlign=\"0\" TextInScreen=\"0\"  LayerSlave=\"2\"/>"));
  EXPECT_NE(std::string::npos, text.find("Path=\"" + scratch.Path("site/layers/roads.nav") + "\" ScaleCtrl=\"1\" "
                                         "ScaleMinDenomi=\"0\" ScaleMaxDenomi=\"500.5\" />"));
  size_t slots = 0;
  for (size_t at = text.find("<OrvWvecSlot>"); at != std::string::npos; at = text.find("<OrvWvecSlot>", at + 1)) ++slots;
  EXPECT_EQ(3u, slots);

  OrvWaLine back;
  back.SetOwnerProject(project.Get());
  ASSERT_EQ(1, back.ReadXmlPath(plat::FromUtf8(path), 0, 0, nullptr));
  ASSERT_EQ(7, back.GetSlotCount());
  EXPECT_EQ(99, back.GetCacheLimit());
  EXPECT_EQ(0, back.IsModified());
  OrvWvecSlot& read = *back.GetSlot(6);
  EXPECT_EQ(u"A&B", read.GetTitle());
  EXPECT_EQ(2, read.GetLayerSlave());
  EXPECT_EQ(25000.0f, read.GetScaleDispControl().MinDenomi);
  EXPECT_EQ(0, read.IsModified());
  ASSERT_EQ(2, read.GetLayerCount());
  // The refresh took the summary from the file, made the path relative and
  // kept the document's status.
  const _OrvLayerInfoSt& first = *read.GetLayerInfo(0);
  EXPECT_EQ(0, first.Status);
  EXPECT_EQ(kLayerInfoOpened, first.state & kLayerInfoOpened);
  EXPECT_EQ(u"道路", read.GetLayerTitle(&first));
  EXPECT_EQ(2, first.arcCapacity);
  EXPECT_EQ(1, first.pointCapacity);
  EXPECT_EQ(1, first.coord.Type);
  std::u16string stored;
  read.GetLayerPath(0, &stored);
  EXPECT_EQ(u"layers/roads.nav", stored);
  // A missing file keeps what the element gave, without a title.
  const _OrvLayerInfoSt& second = *read.GetLayerInfo(1);
  EXPECT_EQ(3, second.Status);
  EXPECT_EQ(0, second.state & kLayerInfoOpened);
  EXPECT_EQ(u"", read.GetLayerTitle(&second));
  read.GetLayerPath(1, &stored);
  EXPECT_EQ(scratch.Wide("site/layers/missing.nav"), stored);
}
