#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_block_header.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "project/folder_tree.h"
#include "project/orv_carried_member.h"
#include "layers/orv_disp_mode.h"
#include "net/net_connect_params.h"
#include "project/orv_mgr.h"
#include "project/orv_web_tile_member.h"
#include "project/project_file_layout.h"
#include "layers/orv_layer.h"
#include "render/symbology/render_params.h"
#include "../support/test_scratch.h"
#include "../support/block_save_stamps.h"

namespace {

// Until a project holds layers, a full read ends with 1010 after reading
// everything else.
void ReadAll(OrvMgr& project, const std::vector<uint8_t>& image);

std::vector<uint8_t> Bytes(CFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

std::vector<uint8_t> Write(OrvMgr& project, uint32_t mask) {
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(project.WriteProjectSections(&file, &code, nullptr, mask), 1) << code;
  return Bytes(file);
}

int Read(OrvMgr& project, const std::vector<uint8_t>& image, uint32_t mask, int* code) {
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  return project.ReadProjectSections(&file, code, nullptr, mask);
}

void ReadAll(OrvMgr& project, const std::vector<uint8_t>& image) {
  int code = 0;
  const int result = Read(project, image, 0xFFFFFFFFu, &code);
  if (project.GetLayerCount() == 0) {
    EXPECT_EQ(result, 0);
    EXPECT_EQ(code, 1010);
  } else {
    EXPECT_EQ(result, 1) << code;
  }
}

// The length of the common block header at the image's start (its save
// time differs from one write to the next).
size_t BlockHeaderLength(const std::vector<uint8_t>& image) {
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  OrvBlockHeader header;
  int code = 0;
  EXPECT_EQ(header.ReadFrom(&file, &code), 1);
  return static_cast<size_t>(file.GetPosition());
}

OrvProjectHeader HeaderOf(const std::vector<uint8_t>& image) {
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  OrvBlockHeader block;
  OrvProjectHeader header;
  int code = 0;
  EXPECT_EQ(OrvReadProjectImageHead(&file, &block, &header, &code), 1);
  return header;
}

std::vector<uint8_t> SectionBytes(const std::vector<uint8_t>& image, const OrvSectionEntry& entry) {
  return std::vector<uint8_t>(image.begin() + entry.offset, image.begin() + entry.offset + entry.length);
}

// Two images hold the same sections with the same counts, and the listed
// sections are the same bytes. (Member images carry their object ids, so
// a reread project's layers and tables are equal objects, not equal bytes.)
void ExpectSameSections(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                        const std::vector<int>& sameBytes) {
  const OrvProjectHeader ha = HeaderOf(a);
  const OrvProjectHeader hb = HeaderOf(b);
  for (int n = 0; n < 64; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ha.sections[n].count, hb.sections[n].count);
    EXPECT_EQ(ha.sections[n].length == 0, hb.sections[n].length == 0);
  }
  for (int n : sameBytes) {
    SCOPED_TRACE(n);
    if (OrvGetProjectSectionInfo(n).form != OrvSectionForm::kItemList) {
      EXPECT_EQ(SectionBytes(a, ha.sections[n]), SectionBytes(b, hb.sections[n]));
      continue;
    }
    // Item tables hold offsets from the base: compare kinds and item bytes.
    QyMemFile fa(const_cast<uint8_t*>(a.data()), a.size(), 0, false);
    QyMemFile fb(const_cast<uint8_t*>(b.data()), b.size(), 0, false);
    std::vector<OrvSectionEntry> ia, ib;
    ASSERT_EQ(OrvReadItemTable(&fa, ha.sections[n], 0, &ia), 1);
    ASSERT_EQ(OrvReadItemTable(&fb, hb.sections[n], 0, &ib), 1);
    ASSERT_EQ(ia.size(), ib.size());
    for (size_t i = 0; i < ia.size(); ++i) {
      EXPECT_EQ(ia[i].count, ib[i].count);
      EXPECT_EQ(SectionBytes(a, ia[i]), SectionBytes(b, ib[i]));
    }
  }
}

std::vector<uint8_t> Pattern(int seed, size_t length) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed * 31 + i * 7);
  return bytes;
}

struct CarriedCase {
  int section;
  std::vector<int> kinds;  // empty: a whole section
};

// Every section whose class is carried: whole sections and item lists (the
// display modes behind the current one, which the project models; the first
// web-tile background, section 44, the sketches, section 47, and the
// pictures, sections 16 and 41, the wide-area image set, section 12, the
// wide-area line set, section 13, the
// map bookmarks, section 36, the screen overlays, section 46, the background
// projects, sections 29 and 30, the connection parameters, section 31, the
// link record, section 37, the shadow tables, section 40, the mesh folder
// tree, section 51, the point clouds, sections 55 and 56, and the 3-D
// bookmarks, section 57, and the map services, sections 39 and 43, which
// keep the items they were read from, are modelled too; a second web-tile
// background, section 49, that does not load is carried).
const std::vector<CarriedCase>& CarriedCases() {
  static const std::vector<CarriedCase> cases = {
      {5, {1, 1, 2}}, {7, {}},  {11, {}}, {15, {}},
      {18, {}}, {28, {}},
      {38, {}}, {45, {1, 1}}, {49, {}},
      {50, {1}},
  };
  return cases;
}

void AddCarried(OrvMgr& project) {
  for (const CarriedCase& c : CarriedCases()) {
    if (c.kinds.empty()) {
      project.AddCarriedMember(new OrvCarriedMember(c.section, 1, false, -1, Pattern(c.section, 40 + c.section)));
      continue;
    }
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      const bool emptyPlace = c.kinds[i] == 0;
      project.AddCarriedMember(new OrvCarriedMember(
          c.section, static_cast<int32_t>(c.kinds.size()), true, c.kinds[i],
          emptyPlace ? std::vector<uint8_t>() : Pattern(c.section * 10 + static_cast<int>(i), 17 + i)));
    }
  }
}

TEST(ProjectFile, CarriedMembersOfEveryKindRoundTripByteForByte) {
  OrvMgr source;
  AddCarried(source);
  std::vector<uint8_t> first = Write(source, 0xFFFFFFFFu);
  auto copy = std::make_unique<OrvMgr>(1);
  ReadAll(*copy, first);
  std::vector<uint8_t> second = Write(*copy, 0xFFFFFFFFu);
  const auto& a = source.GetCarriedMembers();
  const auto& b = copy->GetCarriedMembers();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i]->GetSection());
    EXPECT_EQ(a[i]->GetSection(), b[i]->GetSection());
    EXPECT_EQ(a[i]->GetCount(), b[i]->GetCount());
    EXPECT_EQ(a[i]->IsItem(), b[i]->IsItem());
    EXPECT_EQ(a[i]->GetKind(), b[i]->GetKind());
    EXPECT_EQ(a[i]->GetBytes(), b[i]->GetBytes());
  }
  // Written again, every carried section is the same bytes (item lists
  // included: their items stand behind the table in the same order), but
  // for the second each block header records it was written in.
  ZeroSaveStamps(first);
  ZeroSaveStamps(second);
  std::vector<int> carried;
  for (const CarriedCase& c : CarriedCases()) carried.push_back(c.section);
  ExpectSameSections(first, second, carried);
}

TEST(ProjectFile, CarriedItemsStandBehindTheirItemTable) {
  OrvMgr source;
  source.AddCarriedMember(new OrvCarriedMember(39, 3, true, 1, Pattern(1, 5)));
  source.AddCarriedMember(new OrvCarriedMember(39, 3, true, 0, {}));
  source.AddCarriedMember(new OrvCarriedMember(39, 3, true, 1, Pattern(2, 9)));
  const std::vector<uint8_t> image = Write(source, 0x8000000);
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  OrvBlockHeader block;
  OrvProjectHeader header;
  int code = 0;
  ASSERT_EQ(OrvReadProjectImageHead(&file, &block, &header, &code), 1);
  const OrvSectionEntry& entry = header.sections[39];
  EXPECT_EQ(entry.count, 3);
  std::vector<OrvSectionEntry> items;
  ASSERT_EQ(OrvReadItemTable(&file, entry, 0, &items), 1);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].offset, entry.offset + 3 * 24);
  EXPECT_EQ(items[0].length, 5);
  EXPECT_EQ(items[1].count, 0);
  EXPECT_EQ(items[1].offset, 0);
  EXPECT_EQ(items[2].offset, items[0].offset + 5);
  EXPECT_EQ(entry.length, 3 * 24 + 5 + 9);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + items[2].offset, image.begin() + items[2].offset + 9), Pattern(2, 9));
}

std::unique_ptr<OrvDb> MakeTable(const char16_t* title, int records, int seed) {
  auto table = std::make_unique<OrvDb>();
  table->SetTitle(title);
  table->AttachField(new OrvDbField(1));
  table->AttachField(new OrvDbField(4));
  table->SetRecordCount(records);
  for (int r = 1; r <= records; ++r) {
    table->SetCellInt(0, r, r * seed);
    table->SetCellDouble(1, r, r * 0.25 + seed);
  }
  return table;
}

TEST(ProjectFile, TablesParamsAndFoldersReadBackEqual) {
  OrvMgr source(1);  // owns the tables handed to it
  source.SetTitle(u"調査");
  source.SetMemo(u"memo text");
  source.SetParam(u"Owner", u"北海道");
  source.AddDb(MakeTable(u"Poles", 5, 3).release());
  const uint32_t sub = source.GetDbFolder()->AddSubfolder(nullptr);
  source.GetDbFolder()->GetSubfolder(sub, 0)->SetTitle(u"Sub");
  OrvDb* inSub = MakeTable(u"Holes", 3, 7).release();
  source.GetDbFolder()->GetSubfolder(sub, 0)->AddItem(inSub);
  RenderParams* params = new RenderParams();
  params->SetTitle(u"Roads");
  source.AddRenderParams(params);
  const std::vector<uint8_t> image = Write(source, 0xFFFFFFFFu);
  EXPECT_EQ(source.IsModified(), 0);

  OrvMgr copy(1);
  ReadAll(copy, image);
  EXPECT_EQ(copy.GetTitle(), u"調査");
  EXPECT_EQ(copy.GetMemo(), u"memo text");
  EXPECT_EQ(copy.GetParam(u"Owner"), u"北海道");
  ASSERT_EQ(copy.GetDbCount(), 2);
  OrvDb* poles = copy.FindDb(u"Poles");
  OrvDb* holes = copy.FindDb(u"Sub\\Holes");
  ASSERT_NE(poles, nullptr);
  ASSERT_NE(holes, nullptr);
  EXPECT_EQ(copy.GetDbFolder()->FindFolderOfItem(static_cast<uint32_t>(holes->GetObjectId()))->GetTitle(), u"Sub");
  EXPECT_EQ(poles->GetCount(0), 5);
  EXPECT_EQ(holes->GetCellInt(0, 3, 0), 21);
  EXPECT_DOUBLE_EQ(holes->GetCellDouble(1, 2, 0), 7.5);
  EXPECT_EQ(poles->GetOwnerProject(), &copy);
  ASSERT_NE(copy.FindRenderParams(u"Roads"), nullptr);
  copy.ClearModified();
  // The reread project writes the same sections.
  const std::vector<uint8_t> again = Write(copy, 0xFFFFFFFFu);
  ExpectSameSections(image, again, {0, 14});
}

TEST(ProjectFile, MissingLayersAreReportedAfterAFullRead) {
  OrvMgr source(1);  // owns the tables handed to it
  source.AddDb(MakeTable(u"T", 1, 1).release());
  const std::vector<uint8_t> image = Write(source, 0xFFFFFFFFu);
  OrvMgr copy(1);
  int code = 0;
  EXPECT_EQ(Read(copy, image, 0xFFFFFFFFu, &code), 0);
  EXPECT_EQ(code, 1010);
  EXPECT_EQ(copy.GetDbCount(), 1);
}

TEST(ProjectFile, MaskZeroReadsOnlyTheAlwaysSections) {
  OrvMgr source(1);  // owns the tables handed to it
  source.SetTitle(u"Only");
  source.AddDb(MakeTable(u"T", 1, 1).release());
  AddCarried(source);
  auto* params = new NetConnectParams();
  params->Url = u"http://127.0.0.1/only.orv";
  params->Password = u"pw";
  source.SetNetConnectParams(params);
  const std::vector<uint8_t> image = Write(source, 0xFFFFFFFFu);
  OrvMgr copy(1);
  int code = 0;
  ASSERT_EQ(Read(copy, image, 0, &code), 1);
  EXPECT_EQ(copy.GetTitle(), u"Only");
  EXPECT_EQ(copy.GetDbCount(), 0);
  EXPECT_TRUE(copy.GetCarriedMembers().empty());
  // The connection parameters are read whatever the mask.
  ASSERT_NE(copy.GetNetConnectParams(), nullptr);
  EXPECT_EQ(copy.GetNetConnectParams()->Url, u"http://127.0.0.1/only.orv");
  EXPECT_EQ(copy.GetNetConnectParams()->Password, u"pw");
}

}  // namespace

namespace {

// Damaged images (cut short, or with bytes changed after the checksummed
// block header) are read without a crash and answer failure. The project
// holds no layer, so a read that gets past the project header ends with the
// missing-layers code whatever the sections held.
TEST(ProjectFile, DamagedImagesNeverCrashTheReader) {
  OrvMgr source(1);  // owns the table handed to it
  source.AddDb(MakeTable(u"T", 20, 2).release());
  RenderParams* params = new RenderParams();
  source.AddRenderParams(params);
  AddCarried(source);
  const std::vector<uint8_t> image = Write(source, 0xFFFFFFFFu);
  const size_t skip = BlockHeaderLength(image);
  for (size_t cut = 0; cut < image.size(); cut += 97) {
    SCOPED_TRACE(cut);
    std::vector<uint8_t> part(image.begin(), image.begin() + static_cast<long>(cut));
    OrvMgr copy(1);
    int code = 0;
    EXPECT_EQ(Read(copy, part, 0xFFFFFFFFu, &code), 0);
    // Too short to tell a block header: not a project; cut anywhere after
    // that, in the headers or in a section: a short read.
    if (cut < 4)
      EXPECT_EQ(code, kOrvErrorNotProject);
    else
      EXPECT_EQ(code, kOrvErrorShortRead);
  }
  uint32_t state = 12345;
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> changed = image;
    for (int k = 0; k < 8; ++k) {
      state = state * 1103515245u + 12345u;
      const size_t at = skip + (state >> 8) % (changed.size() - skip);
      changed[at] = static_cast<uint8_t>(state >> 3);
    }
    OrvMgr copy(1);
    int code = 0;
    // Without layers the read fails with 1010 at the end, unless damage
    // found before fails it with its own code.
    EXPECT_EQ(Read(copy, changed, 0xFFFFFFFFu, &code), 0);
    EXPECT_NE(code, 0);
  }
}

}  // namespace

namespace {

OrvLayer* MakeLayer(const char16_t* title, int points, double shift) {
  OrvLayer* layer = new OrvLayer();
  layer->SetTitle(title);
  layer->ReservePoints(points);
  for (int n = 1; n <= points; ++n) {
    OrvPointRecord* point = layer->GetPoint(n, 1);
    point->Valid = 1;
    point->TM = n;
    point->P[0] = shift + n;
    point->P[1] = shift - n;
    point->P[2] = 0.5 * n;
  }
  layer->SetCount(kOrvKindPoint, points);
  return layer;
}

TEST(ProjectFile, LayersWithTheirFoldersAndCurrentLayerReadBackEqual) {
  TestScratch scratch;
  OrvMgr source(1);  // owns the tables handed to it
  source.SetTitle(u"Layers");
  OrvLayer* roads = MakeLayer(u"Roads", 5, 100.0);
  source.AddLayer(roads);
  const uint32_t subId = source.GetLayerFolder()->AddSubfolder(nullptr);
  OrvFolder<OrvLayer>* sub = source.GetLayerFolder()->GetSubfolder(subId, 0);
  sub->SetTitle(u"Water");
  OrvLayer* river = MakeLayer(u"River", 3, 500.0);
  river->SetStatus(0);
  sub->AddItem(river);
  source.RebuildLayerList();
  ASSERT_EQ(source.SetCurrentLayer(static_cast<uint32_t>(river->GetObjectId()), 0), 1);
  source.AddDb(MakeTable(u"Poles", 3, 1).release());
  int code = 0;
  ASSERT_EQ(source.SaveFile(scratch.Wide("plan.orv"), &code, nullptr), 1) << code;
  EXPECT_EQ(source.IsModified(), 0);

  OrvMgr copy(1);
  ASSERT_EQ(copy.OpenFile(scratch.Wide("plan.orv"), &code, nullptr), 1) << code;
  EXPECT_EQ(copy.GetTitle(), u"Layers");
  ASSERT_EQ(copy.GetLayerCount(), 2);
  OrvLayer* readRiver = copy.FindLayer(u"Water\\River");
  OrvLayer* readRoads = copy.FindLayer(u"Roads");
  ASSERT_NE(readRiver, nullptr);
  ASSERT_NE(readRoads, nullptr);
  EXPECT_EQ(copy.GetCurrentLayer(), readRiver);
  EXPECT_EQ(readRiver->GetStatus(), 0);
  EXPECT_EQ(readRoads->GetStatus(), 1);
  EXPECT_EQ(readRiver->GetOwnerProject(), &copy);
  ASSERT_EQ(readRiver->GetCount(kOrvKindPoint, 0), 3);
  EXPECT_DOUBLE_EQ(readRiver->GetPoint(3, 0)->P[0], 503.0);
  EXPECT_DOUBLE_EQ(readRoads->GetPoint(2, 0)->P[1], 98.0);
  EXPECT_EQ(copy.GetLayerFolder()->GetTitle(), u"Layers");
  EXPECT_EQ(copy.GetDbCount(), 1);
  EXPECT_EQ(copy.IsModified(), 0);
  EXPECT_EQ(copy.GetPathName(), scratch.Wide("plan.orv"));
}

}  // namespace

namespace {

TEST(ProjectFile, AreaMapAndPaletteWindowSetsReadBack) {
  OrvMgr source;
  source.AddLayer(MakeLayer(u"Base", 2, 0.0));
  OrvMgr* areaMap = new OrvMgr();
  areaMap->SetTitle(u"Overview");
  areaMap->AddLayer(MakeLayer(u"Outline", 4, 10.0));
  source.SetAreaMap(areaMap);
  RenderParams* window = new RenderParams();
  window->SetTitle(u"Window");
  source.PaletteWindowParams().push_back(window);
  const std::vector<uint8_t> image = Write(source, 0xFFFFFFFFu);

  OrvMgr copy(1);
  int code = 0;
  ASSERT_EQ(Read(copy, image, 0xFFFFFFFFu, &code), 1) << code;
  ASSERT_NE(copy.GetAreaMap(), nullptr);
  EXPECT_EQ(copy.GetAreaMap()->GetTitle(), u"Overview");
  ASSERT_EQ(copy.GetAreaMap()->GetLayerCount(), 1);
  EXPECT_EQ(copy.GetAreaMap()->GetLayerAt(0)->GetCount(kOrvKindPoint, 0), 4);
  ASSERT_EQ(copy.PaletteWindowParams().size(), 1u);
  EXPECT_EQ(copy.PaletteWindowParams()[0]->GetTitle(), u"Window");
}

}  // namespace

TEST(ProjectFile, CurrentDisplayModeAndWebTileBackgroundRoundTrip) {
  OrvMgr source;
  ASSERT_NE(source.GetDispMode(), nullptr);
  ASSERT_NE(source.GetWebTileBackground(), nullptr);  // the tests' environment installs a maker
  source.GetDispMode()->SetTitle(u"現地");
  source.GetDispMode()->GetSwitches().Set(kDmWebTileMode, kWebTileList);
  source.GetDispMode()->GetDrawOrder() = {{0, 0, 42}, {0, 0, 8201}};
  source.GetWebTileBackground()->Fit = 1;
  source.GetWebTileBackground()->Alpha = 35;
  source.AddCarriedMember(new OrvCarriedMember(5, 2, true, 1, Pattern(3, 30)));
  source.AddCarriedMember(new OrvCarriedMember(5, 2, true, 2, Pattern(4, 12)));
  const std::vector<uint8_t> image = Write(source, 0xFFFFFFFFu);
  // Item 0 of the display-mode section is the current mode, the folder's follow.
  const OrvProjectHeader header = HeaderOf(image);
  EXPECT_EQ(3, header.sections[5].count);
  EXPECT_GT(header.sections[44].length, 0);

  OrvMgr copy(1);
  ReadAll(copy, image);
  EXPECT_EQ(u"現地", copy.GetDispMode()->GetTitle());
  EXPECT_EQ(kWebTileList, copy.GetDispMode()->GetSwitches().Get(kDmWebTileMode));
  ASSERT_EQ(2u, copy.GetDispMode()->GetDrawOrder().size());
  EXPECT_EQ(8201, copy.GetDispMode()->GetDrawOrder()[1].code);
  EXPECT_EQ(1, copy.GetWebTileBackground()->Fit);
  EXPECT_EQ(35, copy.GetWebTileBackground()->Alpha);
  const std::vector<OrvCarriedMember*> modes = copy.GetCarriedSection(5);
  ASSERT_EQ(2u, modes.size());
  EXPECT_EQ(Pattern(3, 30), modes[0]->GetBytes());
  EXPECT_EQ(2, modes[1]->GetKind());
  // Changes of the display mode and of the background are changes of the project.
  copy.ClearModified();
  EXPECT_EQ(0, copy.IsModified());
  copy.GetDispMode()->SetModified(1);
  EXPECT_EQ(1, copy.IsModified());
  copy.ClearModified();
  EXPECT_EQ(0, copy.GetDispMode()->IsModified());
  copy.GetWebTileBackground()->SetModified(1);
  EXPECT_EQ(1, copy.IsModified());
}

TEST(ProjectFile, ACurrentDisplayModeThatDoesNotReadStaysAsStored) {
  // An image whose item 0 is not a display-mode block (an older form).
  OrvMgr source;
  source.GetDispMode()->GetSwitches().Set(kDmWebTileMode, kWebTileCatalogue);
  const std::vector<uint8_t> good = Write(source, 0xFFFFFFFFu);
  OrvMgr carrier;
  carrier.SetDispModeCarried(true);
  carrier.AddCarriedMember(new OrvCarriedMember(5, 1, true, 1, Pattern(9, 200)));
  const std::vector<uint8_t> older = Write(carrier, 0xFFFFFFFFu);

  OrvMgr copy(1);
  ReadAll(copy, older);
  EXPECT_TRUE(copy.IsDispModeCarried());
  EXPECT_EQ(0, copy.GetDispMode()->GetSwitches().Get(kDmWebTileMode));
  ASSERT_EQ(1u, copy.GetCarriedSection(5).size());
  // Written again, the stored item comes back unchanged.
  const std::vector<uint8_t> again = Write(copy, 0xFFFFFFFFu);
  ExpectSameSections(older, again, {5});

  OrvMgr reread(1);
  ReadAll(reread, good);
  EXPECT_FALSE(reread.IsDispModeCarried());
  EXPECT_EQ(kWebTileCatalogue, reread.GetDispMode()->GetSwitches().Get(kDmWebTileMode));
  EXPECT_TRUE(reread.GetCarriedSection(5).empty());
}
