// The project's shadow tables, second web-tile background, point clouds and
// 3-D bookmarks (with map services beside them) in its binary image: each section checked
// against the fixed layout, read back into its members, written again byte
// for byte, and cut or with counts past the file failing with its code.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "core/orv_3d_bookmark.h"
#include "core/orv_block_header.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "net/net_connect_params.h"
#include "project/folder_tree.h"
#include "project/orv_map_service_member.h"
#include "project/orv_mgr.h"
#include "project/orv_wclp.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "layers/orv_layer.h"
#include "render/symbology/render_params.h"
#include "render/symbology/system_palette_text.h"
#include "project/orv_web_tile_member.h"
#include "project/project_file_layout.h"
#include "point_cloud_index_writer.h"
#include "project_image.h"
#include "project_image_sections.h"
#include "project/orv_sketch_codec.h"
#include "quick_shapes_stub.h"

namespace {

// The clients' texts of a WMS and a WMTS source.
const std::string kWmsXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvWMSclient><Title>基盤地図</Title></OrvWMSclient>";
const std::string kWmtsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvWMTSclient><Title>標準地図</Title></OrvWMTSclient>";

int32_t I32(const std::vector<uint8_t>& image, size_t at) {
  int32_t value;
  std::memcpy(&value, &image[at], 4);
  return value;
}

void Put32(std::vector<uint8_t>& image, size_t at, int32_t value) { std::memcpy(&image[at], &value, 4); }

std::u16string CountedString(const std::vector<uint8_t>& image, size_t at) {
  const int32_t count = I32(image, at);
  std::u16string text(static_cast<size_t>(count), u'\0');
  std::memcpy(text.data(), &image[at + 4], 2 * text.size());
  return text;
}

}  // namespace


// Section 40 lists the shadow tables' files by path (relative to the
// project's folder with the relative-path word); each opens as a shadow
// table, and one whose file is gone is dropped.
TEST(ProjectShadowTables, ListedTablesOpenAsShadowsAndOneThatIsGoneIsDropped) {
  TestScratch scratch;
  std::filesystem::create_directories(scratch.Path("site/db"));
  for (const char* name : {"site/db/影.ndv", "site/db/消.ndv"}) {
    OrvDb table;
    table.SetTitle(u"影");
    table.AddFieldNamed(1, u"id", 0, 16);
    table.AppendRecords(2, -99);
    table.SetCellInt(0, 2, 42);
    int code = 0;
    ASSERT_EQ(table.SaveFile(scratch.Wide(name), &code, nullptr), 1) << code;
  }
  for (int relative : {0, 1}) {
    SCOPED_TRACE(relative);
    OrvMgr source;
    source.SetPathName(scratch.Wide("site/p.orv").c_str());
    source.SetRelativePathWord(relative);
    for (const char* name : {"site/db/影.ndv", "site/db/消.ndv"}) {
      auto* shadow = new OrvDb();
      ASSERT_EQ(shadow->OpenShadowFile(scratch.Wide(name).c_str(), nullptr), 1);
      source.GetShadowDbFolder()->AddItem(shadow);
    }
    std::vector<uint8_t> image = ProjectImage(source);
    const std::vector<OrvSectionEntry> items = ItemsOf(image, kOrvSectionShadowDb);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].count, 1);
    const std::u16string stored = CountedString(image, static_cast<size_t>(items[0].offset));
    EXPECT_EQ(stored, relative ? u"db/影.ndv" : scratch.Wide("site/db/影.ndv"));
    EXPECT_EQ(items[0].length, static_cast<int64_t>(4 + 2 * stored.size()));
    ExpectStableSections(source, {kOrvSectionShadowDb}, scratch.Wide("site/p.orv"));

    std::filesystem::rename(scratch.Path("site/db/消.ndv"), scratch.Path("site/db/消.bak"));
    std::unique_ptr<OrvMgr> copy = ReadImage(image, scratch.Wide("site/p.orv"));
    std::filesystem::rename(scratch.Path("site/db/消.bak"), scratch.Path("site/db/消.ndv"));
    ASSERT_EQ(copy->GetShadowDbFolder()->CountItems(kOrvFolderAllLevels), 1);
    OrvDb* table = copy->GetShadowDbFolder()->GetItemAt(0);
    EXPECT_EQ(table->IsShadowTable(), 1);
    EXPECT_EQ(table->GetPathName(), scratch.Wide("site/db/影.ndv"));
    EXPECT_EQ(table->GetCellInt(0, 2, 1), 42);
  }
}

// Section 49: the second web-tile background is made when a file brings
// one; its settings come back and the section is written the same again.
TEST(ProjectWebTiles, TheSecondBackgroundIsMadeWhenAFileBringsOne) {
  OrvMgr source;
  ASSERT_EQ(source.GetSecondWebTileBackground(), nullptr);
  OrvWebTileMember* second = OrvMakeWebTileMember();
  ASSERT_NE(second, nullptr);
  second->Alpha = 1;
  second->GammaLevel = 3;
  source.SetSecondWebTileBackground(second);
  std::vector<uint8_t> image = ProjectImage(source);
  EXPECT_EQ(ProjectHeaderOf(image).sections[kOrvSectionCJBK2].count, 1);
  std::unique_ptr<OrvMgr> copy = ReadImage(image);
  ASSERT_NE(copy->GetSecondWebTileBackground(), nullptr);
  EXPECT_NE(copy->GetSecondWebTileBackground(), copy->GetWebTileBackground());
  EXPECT_EQ(copy->GetSecondWebTileBackground()->Alpha, 1);
  EXPECT_EQ(copy->GetSecondWebTileBackground()->GammaLevel, 3);
  EXPECT_TRUE(copy->GetCarriedSection(kOrvSectionCJBK2).empty());
  ExpectStableSections(source, {kOrvSectionCJBK2});
}

namespace {

// A point-cloud index file without a tree, with its empty point file
// (the index file's name + ".cps") beside it.
std::u16string CloudFiles(TestScratch& scratch, const std::string& name) {
  const double bounds[6] = {0, 0, 10, 10, 0, 1};
  EXPECT_EQ(project_test::WritePointCloudFiles(scratch.Wide(name + ".pcl"), u"点群", bounds, nullptr), 1);
  return scratch.Wide(name + ".pcl");
}

void AddClouds(OrvMgr& project, TestScratch& scratch) {
  auto* a = new OrvWClp();
  EXPECT_EQ(a->LoadIndex(CloudFiles(scratch, "site/地上"), 0), 1);
  project.AddCloud(a);
  auto* sub = new OrvFolder<OrvWClp>(0);
  sub->SetTitle(u"航空");
  project.GetCloudFolder()->AddSubfolder(sub);
  auto* b = new OrvWClp();
  EXPECT_EQ(b->LoadIndex(CloudFiles(scratch, "site/air/航空"), 0), 1);
  b->SetOwnerProject(&project);
  sub->AddItem(b);
  project.CloudBlock()[0] = 1;
  project.CloudBlock()[1] = 250;
  project.CloudBlock()[2] = -7;
}

}  // namespace

// Sections 55 and 56: each cloud a 64-byte record with the project's three
// point-cloud words and its data file's path; read back into the folders
// the tree gives, the project's words with them.
TEST(ProjectClouds, CloudsTheirFoldersAndThePointCloudWordsComeBack) {
  TestScratch scratch;
  std::filesystem::create_directories(scratch.Path("site/air"));
  OrvMgr source;
  source.SetPathName(scratch.Wide("site/p.orv").c_str());
  source.SetRelativePathWord(1);
  AddClouds(source, scratch);
  ASSERT_EQ(source.GetCloudCount(), 2);
  std::vector<uint8_t> image = ProjectImage(source);
  const OrvProjectHeader header = ProjectHeaderOf(image);
  EXPECT_EQ(header.sections[kOrvSectionPointCloudFolders].count, 2);
  const std::vector<OrvSectionEntry> items = ItemsOf(image, kOrvSectionPointClouds);
  ASSERT_EQ(items.size(), 2u);
  const size_t record = static_cast<size_t>(items[1].offset);
  const std::u16string stored = u"air/航空.pcl";
  EXPECT_EQ(items[1].count, 1);
  EXPECT_EQ(I32(image, record), 64);
  EXPECT_EQ(I32(image, record + 4), static_cast<int32_t>(stored.size()));
  for (size_t at = 8; at < 64; at += 4) EXPECT_EQ(I32(image, record + at), 0) << at;
  EXPECT_EQ(I32(image, record + 64), 1);
  EXPECT_EQ(I32(image, record + 68), 250);
  EXPECT_EQ(I32(image, record + 72), -7);
  EXPECT_EQ(CountedString(image, record + 76), stored);
  EXPECT_EQ(items[1].length, static_cast<int64_t>(76 + 4 + 2 * stored.size()));

  std::unique_ptr<OrvMgr> copy = ReadImage(image, scratch.Wide("site/p.orv"));
  ASSERT_EQ(copy->GetCloudCount(), 2);
  EXPECT_EQ(copy->GetCloud(0)->GetPathName(), scratch.Wide("site/地上.pcl"));
  EXPECT_EQ(copy->GetCloud(0)->IsIndexLoaded(), 1);
  ASSERT_EQ(copy->GetCloudFolder()->CountSubfolders(0), 1);
  OrvFolder<OrvWClp>* sub = copy->GetCloudFolder()->GetSubfolderAt(0);
  EXPECT_EQ(sub->GetTitle(), u"航空");
  ASSERT_EQ(sub->CountItems(0), 1);
  EXPECT_EQ(sub->GetItemAt(0)->GetPathName(), scratch.Wide("site/air/航空.pcl"));
  EXPECT_EQ(copy->CloudBlock()[1], 250);
  EXPECT_EQ(copy->GetCloudFolder()->IsModified(kOrvFolderAllLevels), 0);
  ExpectStableSections(source, {kOrvSectionPointClouds, kOrvSectionPointCloudFolders}, scratch.Wide("site/p.orv"));
}

// What a cloud record yields: nothing for a record without a path or in a
// server project; a cloud whose index does not load is a read-only
// placeholder with BrokenLinkMode above 0, and dropped with 0.
TEST(ProjectClouds, RecordsThatYieldNoCloud) {
  TestScratch scratch;
  std::filesystem::create_directories(scratch.Path("site/air"));
  struct Case {
    const char* what;
    int brokenLinkMode;
    bool indexGone, server, noPath;
    int clouds;
  } cases[] = {
      {"both load", 0, false, false, false, 2},
      {"index gone, dropped", 0, true, false, false, 1},
      {"index gone, placeholder", 1, true, false, false, 2},
      {"server project", 1, false, true, false, 0},
      {"no path", 0, false, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrvMgr source;
    source.SetPathName(scratch.Wide("site/p.orv").c_str());
    AddClouds(source, scratch);
    if (c.noPath) source.GetCloud(1)->SetPathName(u"");
    if (c.server) {
      auto* params = new NetConnectParams();
      params->Url = u"http://127.0.0.1:9/velunor";
      source.SetNetConnectParams(params);
    }
    std::vector<uint8_t> image = ProjectImage(source);
    if (c.noPath) EXPECT_EQ(ItemsOf(image, kOrvSectionPointClouds)[1].length, 0);
    if (c.indexGone) std::filesystem::remove(scratch.Path("site/air/航空.pcl.cps"));
    OrvBrokenLinkMode = c.brokenLinkMode;
    std::unique_ptr<OrvMgr> copy = ReadImage(image, scratch.Wide("site/p.orv"));
    OrvBrokenLinkMode = 0;
    EXPECT_EQ(copy->GetCloudCount(), c.clouds);
    if (c.indexGone) {
      EXPECT_EQ(copy->GetUnloadedMembers().size(), 1u);
      if (c.clouds == 2) EXPECT_EQ(copy->GetCloud(1)->IsReadOnly(), 1);
    }
  }
}

namespace {

Orv3DBookMark* View3D(const char16_t* title, double factor, int flag) {
  auto* bookmark = new Orv3DBookMark();
  bookmark->title = title;
  bookmark->factorD = factor;
  bookmark->flagA = flag;
  bookmark->p1[2] = -5.5;
  bookmark->valueC = 3;
  bookmark->valueF = 9;
  bookmark->valueG = 0.25;
  bookmark->switches[200] = 7;
  return bookmark;
}

}  // namespace

// Section 57: the 3-D bookmark tree, its records after the list block, read
// back with every value and written the same again.
TEST(Project3DBookmarks, TheTreeComesBackWithEveryValue) {
  OrvMgr source;
  Orv3DBookMarkList* list = source.Get3DBookmarkList();
  ASSERT_NE(list, nullptr);
  list->title = u"視点";
  list->TakeBookMark(std::unique_ptr<Orv3DBookMark>(View3D(u"北から", 2.0, 1)));
  list->TakeBookMark(std::unique_ptr<Orv3DBookMark>(View3D(u"南から", 0.5, 0)));
  auto sub = std::make_unique<Orv3DBookMarkList>();
  sub->title = u"鳥瞰";
  sub->TakeBookMark(std::unique_ptr<Orv3DBookMark>(View3D(u"上空", 4.0, 1)));
  list->TakeSubList(std::move(sub));
  std::vector<uint8_t> image = ProjectImage(source);
  const OrvSectionEntry& entry = ProjectHeaderOf(image).sections[kOrvSection3DBookMark];
  EXPECT_EQ(entry.count, 3);  // two bookmarks and one sub-list
  const size_t block = static_cast<size_t>(entry.offset);
  EXPECT_EQ(I32(image, block), 96);
  EXPECT_EQ(I32(image, block + 4), 2);
  EXPECT_EQ(I32(image, block + 8), 1);
  const size_t record = block + static_cast<size_t>(I32(image, block + 96));
  EXPECT_EQ(I32(image, record), 696);
  EXPECT_EQ(image[record + 4], 1);
  double factor;
  std::memcpy(&factor, &image[record + 16], 8);
  EXPECT_EQ(factor, 2.0);
  EXPECT_EQ(I32(image, record + 116), 3);

  std::unique_ptr<OrvMgr> copy = ReadImage(image);
  Orv3DBookMarkList* read = copy->Get3DBookmarkList();
  EXPECT_EQ(read->title, u"視点");
  EXPECT_EQ(read->CountAll(1), 3);
  ASSERT_EQ(read->GetBookMarkCount(), 2);
  ASSERT_EQ(read->GetSubListCount(), 1);
  for (int i = 0; i < 2; ++i) {
    const Orv3DBookMark* a = list->GetBookMark(i);
    const Orv3DBookMark* b = read->GetBookMark(i);
    EXPECT_EQ(b->title, a->title);
    EXPECT_EQ(b->factorD, a->factorD);
    EXPECT_EQ(b->flagA, a->flagA);
    EXPECT_EQ(b->timeStamp, a->timeStamp);
    EXPECT_EQ(b->p1[2], -5.5);
    EXPECT_EQ(b->p2[0], -45.0);
    EXPECT_EQ(b->valueF, 9);
    EXPECT_EQ(b->valueG, 0.25);
    EXPECT_EQ(std::memcmp(b->switches, a->switches, sizeof a->switches), 0);
  }
  EXPECT_EQ(read->GetSubList(0)->title, u"鳥瞰");
  EXPECT_EQ(read->GetSubList(0)->GetBookMark(0)->title, u"上空");
  ExpectStableSections(source, {kOrvSection3DBookMark});
}

namespace {

// A project holding a member of every section above.
std::vector<uint8_t> FurtherSectionsImage(TestScratch& scratch) {
  std::filesystem::create_directories(scratch.Path("site/air"));
  OrvMgr project;
  project.SetPathName(scratch.Wide("site/p.orv").c_str());
  project.AddMapService(Service(kOrvSectionWms, kWmsXml));
  project.AddMapService(Service(kOrvSectionWmts, kWmtsXml));
  OrvDb table;
  table.AddFieldNamed(1, u"id", 0, 16);
  int code = 0;
  EXPECT_EQ(table.SaveFile(scratch.Wide("site/影.ndv"), &code, nullptr), 1);
  auto* shadow = new OrvDb();
  EXPECT_EQ(shadow->OpenShadowFile(scratch.Wide("site/影.ndv").c_str(), nullptr), 1);
  project.GetShadowDbFolder()->AddItem(shadow);
  project.SetSecondWebTileBackground(OrvMakeWebTileMember());
  AddClouds(project, scratch);
  project.Get3DBookmarkList()->TakeBookMark(std::unique_ptr<Orv3DBookMark>(View3D(u"北", 1, 0)));
  return ProjectImage(project);
}

int LoadCut(std::vector<uint8_t>& image, size_t length, const std::u16string& openedAs, int* code) {
  QyMemFile file(image.data(), length, 0, false);
  OrvMgr project(1);
  project.SetPathName(openedAs.c_str());
  project.SetOpenedFileName(openedAs);
  *code = 0;
  return project.ReadProjectSections(&file, code, nullptr, 0xFFFFFFFFu);
}

}  // namespace

// Cut at every byte, the image fails with a code (the whole one reads but
// for its missing layers, 1010); an item count of each list section set
// past the file answers 102.
TEST(ProjectFurtherSectionsDamage, CutImagesAndCountsPastTheFileFailWithTheirCode) {
  TestScratch scratch;
  std::vector<uint8_t> image = FurtherSectionsImage(scratch);
  const std::u16string opened = scratch.Wide("site/p.orv");
  int code = 0;
  EXPECT_EQ(LoadCut(image, image.size(), opened, &code), 0);
  EXPECT_EQ(code, kOrvErrorNoLayers);
  // Every byte of the heads and of the sections above, every 97th elsewhere.
  const OrvProjectHeader header = ProjectHeaderOf(image);
  const std::vector<int> sections = {kOrvSectionWms,         kOrvSectionShadowDb,          kOrvSectionWmts,
                                     kOrvSectionCJBK2,       kOrvSectionPointClouds,       kOrvSectionPointCloudFolders,
                                     kOrvSection3DBookMark};
  auto everyByte = [&](size_t length) {
    if (length < 4096) return true;
    for (int section : sections) {
      const OrvSectionEntry& entry = header.sections[section];
      if (static_cast<int64_t>(length) >= entry.offset && static_cast<int64_t>(length) <= entry.offset + entry.length)
        return true;
    }
    return length % 97 == 0;
  };
  int tried = 0, success = 0, withoutCode = 0;
  for (size_t length = 0; length < image.size(); ++length) {
    if (!everyByte(length)) continue;
    ++tried;
    const int result = LoadCut(image, length, opened, &code);
    success += result != 0;
    withoutCode += result == 0 && code == 0;
  }
  EXPECT_GT(tried, 4096);
  EXPECT_EQ(success, 0);
  EXPECT_EQ(withoutCode, 0);

  for (int section : {kOrvSectionWms, kOrvSectionShadowDb, kOrvSectionWmts, kOrvSectionPointClouds}) {
    SCOPED_TRACE(section);
    std::vector<uint8_t> damaged = image;
    // The entry's count in the project header's directory.
    const size_t at = AfterBlockHeader(damaged) + 32 + 24 * static_cast<size_t>(section);
    ASSERT_EQ(I32(damaged, at), header.sections[section].count);
    Put32(damaged, at, 100000);
    EXPECT_EQ(LoadCut(damaged, damaged.size(), opened, &code), 0);
    EXPECT_EQ(code, kOrvErrorShortRead);
  }
}

// The project's modified state asks the second web-tile background, the
// TIN folders and the mesh folders (a manager in a subfolder included), and
// clears them; the point-cloud and shadow-table folders are not asked.
TEST(ProjectFurtherSectionsState, TheModifiedStateAsksTheBackgroundAndTheMeshFolders) {
  OrvMgr project(1);
  project.SetSecondWebTileBackground(OrvMakeWebTileMember());
  auto* sub = new OrvFolder<OrvHMeshMgr>(0);
  project.GetHMeshFolder()->AddSubfolder(sub);
  auto* manager = new OrvHMeshMgr();
  manager->SetOwnerProject(&project);
  sub->AddItem(manager);
  project.AddCloud(new OrvWClp());
  project.GetShadowDbFolder()->AddItem(new OrvDb());
  struct Case {
    const char* what;
    void (*change)(OrvMgr&);
    int modified;
  } cases[] = {
      {"nothing", [](OrvMgr&) {}, 0},
      {"second background", [](OrvMgr& p) { p.GetSecondWebTileBackground()->SetModified(1); }, 1},
      {"manager in a subfolder", [](OrvMgr& p) { p.GetHMeshMgr(0)->SetModified(1); }, 1},
      {"point-cloud folder", [](OrvMgr& p) { p.GetCloudFolder()->SetModified(1, 1, kOrvFolderAllLevels); }, 0},
      {"shadow-table folder", [](OrvMgr& p) { p.GetShadowDbFolder()->SetModified(1, 1, kOrvFolderAllLevels); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    project.ClearModified();
    project.GetCloudFolder()->SetModified(0, 0, kOrvFolderAllLevels);
    project.GetShadowDbFolder()->SetModified(0, 0, kOrvFolderAllLevels);
    ASSERT_EQ(project.IsModified(), 0);
    c.change(project);
    EXPECT_EQ(project.IsModified(), c.modified);
  }
  project.GetHMeshMgr(0)->SetModified(1);
  EXPECT_GE(project.GetChangeCount(), project.GetHMeshMgr(0)->GetChangeCount());
  project.ClearModified();
  EXPECT_EQ(project.GetHMeshMgr(0)->IsModified(), 0);
}

namespace {

RenderParams* PaletteOf(const std::string& text) {
  std::string error;
  RenderParams* palette = ReadSystemPaletteText(text, &error);
  EXPECT_NE(palette, nullptr) << error;
  return palette;
}

struct PaletteCounts {
  int pens, brushes, patterns;
  bool operator==(const PaletteCounts&) const = default;
};

PaletteCounts CountsOf(OrvMgr& project) {
  RenderParams* palette = project.GetSystemPaletteCached();
  if (palette == nullptr) return {-1, -1, -1};
  return {palette->GetArcPenCount(), palette->GetPolBrushCount(), palette->GetPntPatCount()};
}

}  // namespace

// Section 6 replaces the project's system palette only when the stored one
// holds an arc pen, a polygon brush and a point pattern; otherwise the
// project keeps the palette it makes for itself.
TEST(ProjectSystemPaletteSection, TakenOnlyWithAPenABrushAndAPattern) {
  const std::string pen = "pen 12 道路 0 000000\n";
  const std::string brush = "brush 12 区画 00FF00\n";
  const std::string pattern = "symbol 12 杭\n line FF0000 0 0,0 1,1\n";
  struct Case {
    const char* what;
    std::string text;
    bool taken;
  } cases[] = {
      {"a pen, a brush and a pattern", pen + brush + pattern, true},
      {"no point pattern", pen + pen + brush, false},
      {"no arc pen", brush + pattern, false},
      {"no polygon brush", pen + pattern, false},
  };
  OrvMgr fresh(1);
  const PaletteCounts own = CountsOf(fresh);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrvMgr source(1);
    RenderParams* palette = PaletteOf(c.text);
    ASSERT_NE(palette, nullptr);
    const PaletteCounts stored{palette->GetArcPenCount(), palette->GetPolBrushCount(), palette->GetPntPatCount()};
    source.SetSystemPalette(palette);
    std::vector<uint8_t> image = ProjectImage(source);
    std::unique_ptr<OrvMgr> read = ReadImage(image);
    EXPECT_EQ(CountsOf(*read) == stored, c.taken);
    if (!c.taken) EXPECT_TRUE(CountsOf(*read) == own);
    EXPECT_TRUE(read->GetDamagedMembers().empty());
  }
}

// An inline member of these sections that does not read (a palette-window
// set, the area map, the system palette) is named and left out; the read
// goes on to the end and succeeds.
TEST(ProjectFurtherSectionsDamage, AnInlineMemberThatDoesNotReadIsNamedAndTheReadGoesOn) {
  OrvMgr source(1);
  auto* layer = new OrvLayer();
  layer->SetTitle(u"現況");
  source.AddLayer(layer);
  source.SetMemo(u"最後まで読む");
  source.SetSystemPalette(PaletteOf("pen 1 a 0 000000\nbrush 1 b 000000\nsymbol 1 c\n line 000000 0 0,0 1,1\n"));
  source.PaletteWindowParams().push_back(new RenderParams());
  source.PaletteWindowParams().push_back(new RenderParams());
  auto* areaMap = new OrvMgr(1);
  areaMap->SetTitle(u"索引図");
  source.SetAreaMap(areaMap);
  std::vector<uint8_t> image = ProjectImage(source);
  const OrvProjectHeader header = ProjectHeaderOf(image);
  const std::vector<OrvSectionEntry> sets = ItemsOf(image, kOrvSectionPaletteWnd);
  ASSERT_EQ(sets.size(), 2u);
  ASSERT_GT(header.sections[kOrvSectionAreaMap].count, 0);
  ASSERT_GT(header.sections[kOrvSectionSysPal].count, 0);
  // The head size of each member's block header, wiped.
  for (int64_t at : {sets[1].offset, header.sections[kOrvSectionAreaMap].offset + OrvAreaMapRecord::kSize,
                     header.sections[kOrvSectionSysPal].offset})
    Put32(image, static_cast<size_t>(at), 0);
  OrvMgr read(1);
  QyMemFile file(image.data(), image.size(), 0, false);
  int code = 0;
  EXPECT_EQ(read.ReadProjectSections(&file, &code, nullptr, 0xFFFFFFFFu), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(read.GetLayerCount(), 1);
  EXPECT_EQ(read.GetMemo(), u"最後まで読む");
  EXPECT_EQ(read.PaletteWindowParams().size(), 1u);
  EXPECT_EQ(read.GetAreaMap(), nullptr);
  const std::vector<std::u16string> named = read.GetDamagedMembers();
  const std::vector<std::u16string> expected = {u"システムパレット 1 番目", u"パレットウィンドウのシンボル設定 2 番目",
                                                u"エリアマップ 1 番目"};
  EXPECT_EQ(named, expected);
}

// Section 28 with quick shapes kept in a file of their own: the record names
// the file, the shapes are saved there when modified and read back from it.
// When the file is gone the section stays as stored (a save keeps the
// reference), or with BrokenLinkMode above 0 the shapes are a read-only
// placeholder that keeps the path.
TEST(ProjectQuickShapesByPath, ShapesInAFileOfTheirOwnComeBackFromIt) {
  const OrvSketchCodec before = OrvSetQuickShapeCodec(StubQuickShapes::Codec());
  TestScratch scratch;
  const std::u16string path = scratch.Wide("shapes.qsh");
  OrvMgr source;
  auto* shapes = new StubQuickShapes();
  shapes->Shapes = u"別ファイルの図形";
  shapes->SetPathName(path.c_str());
  source.SetDrawingMember(kOrvSectionQShape, shapes, {});
  shapes->SetModified(1);
  std::vector<uint8_t> image = ProjectImage(source);
  const OrvProjectHeader header = ProjectHeaderOf(image);
  ASSERT_GT(header.sections[kOrvSectionQShape].count, 0);
  const size_t at = static_cast<size_t>(header.sections[kOrvSectionQShape].offset);
  EXPECT_EQ(I32(image, at), 64);
  EXPECT_EQ(I32(image, at + 4), static_cast<int32_t>(path.size()));
  EXPECT_EQ(CountedString(image, at + 64), path);
  ASSERT_TRUE(std::filesystem::exists(scratch.Path("shapes.qsh")));

  struct Case {
    const char* what;
    bool gone;
    int brokenLinkMode;
    const char16_t* shapes;  // null: none read (the project's own, empty, if any)
    int readOnly;
  } cases[] = {
      {"the file is there", false, 0, u"別ファイルの図形", 0},
      {"the file is gone", true, 0, nullptr, 0},
      {"the file is gone, placeholder", true, 1, u"", 1},
  };
  const std::vector<uint8_t> saved = TestScratch::ReadBytes(scratch.Path("shapes.qsh"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.gone) std::filesystem::remove(scratch.Path("shapes.qsh"));
    OrvBrokenLinkMode = c.brokenLinkMode;
    std::unique_ptr<OrvMgr> copy = ReadImage(image);
    OrvBrokenLinkMode = 0;
    auto* read = dynamic_cast<StubQuickShapes*>(copy->GetQShape());
    if (!c.shapes) {
      EXPECT_TRUE(read == nullptr || (read->Shapes.empty() && read->GetPathName().empty()));
    } else {
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->Shapes, c.shapes);
      EXPECT_EQ(read->GetPathName(), path);
      EXPECT_EQ(read->IsReadOnly(), c.readOnly);
    }
    // Saved again, the section still names the file.
    std::vector<uint8_t> again = ProjectImage(*copy);
    const OrvProjectHeader againHeader = ProjectHeaderOf(again);
    ASSERT_GT(againHeader.sections[kOrvSectionQShape].count, 0);
    EXPECT_EQ(CountedString(again, static_cast<size_t>(againHeader.sections[kOrvSectionQShape].offset) + 64), path);
    TestScratch::WriteBytes(scratch.Path("shapes.qsh"), saved);
  }
  OrvSetQuickShapeCodec(before);
}

// An elevation layer is live in the project's mesh folder while the manager
// registry maps its id to it: a manager destroyed outside the folder leaves
// an entry that answers no item and is not destroyed a second time.
TEST(ProjectMeshFolder, AnEntryWhoseManagerIsGoneAnswersNoItem) {
  auto* kept = new OrvHMeshMgr();
  auto* gone = new OrvHMeshMgr();
  EXPECT_EQ(kept->IsRegistered(), 1);
  EXPECT_EQ(OrvFindHMeshMgrById(kept->GetObjectId()), kept);
  {
    OrvMgr project(0);
    project.AddHMeshMgr(gone);
    project.AddHMeshMgr(kept);
    ASSERT_EQ(project.GetHMeshMgr(0), gone);
    const int goneId = gone->GetObjectId();
    delete gone;
    EXPECT_EQ(OrvFindHMeshMgrById(goneId), nullptr);
    EXPECT_EQ(project.GetHMeshMgr(0), nullptr);
    EXPECT_EQ(project.GetHMeshMgr(1), kept);
  }
}
