// The project's map services, shadow tables, second web-tile background,
// point clouds and 3-D bookmarks in its binary image: each section checked
// against the fixed layout, read back into its members, written again byte
// for byte, and cut or with counts past the file failing with its code.
#include <gtest/gtest.h>

#include <cstring>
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
#include "project/orv_web_tile_member.h"
#include "project/project_file_layout.h"
#include "project_image.h"
#include "webmap/project_map_services.h"
#include "webmap/wms_client.h"
#include "webmap/wmts_client.h"

namespace {

const std::string kWmsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvWMSclient><Title>基盤地図</Title><BaseUrl>"
    "http://127.0.0.1:9/wms</BaseUrl><Version>1.3.0</Version><SRS>EPSG:4326</SRS><Format>image/png</Format>"
    "<Options display=\"1\" Tp=\"1\" TpCol=\"255,255,255\"/><LayerName>道路</LayerName></OrvWMSclient>";
const std::string kWmtsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OrvWMTSclient><Title>標準地図</Title><BaseUrl>"
    "http://127.0.0.1:9/wmts</BaseUrl><Options display=\"1\" transparent=\"1\" tpcolor=\"255,255,255\"/>"
    "<Layer><id>std</id><style>default</style><Image>image/png</Image></Layer><TileSet><sid>gm</sid>"
    "<Tile><sid>0</sid><nx>1</nx><ny>1</ny><topLeftCorner.x>-20037508.34278925</topLeftCorner.x>"
    "<topLeftCorner.y>20037508.34278925</topLeftCorner.y><ScaleDenominator>559082264.0287178"
    "</ScaleDenominator></Tile><crs>EPSG:3857</crs></TileSet></OrvWMTSclient>";

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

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

// The item entries of a present item-list section.
std::vector<OrvSectionEntry> ItemsOf(std::vector<uint8_t>& image, int section) {
  const OrvProjectHeader header = ProjectHeaderOf(image);
  QyMemFile file(image.data(), image.size(), 0, false);
  std::vector<OrvSectionEntry> items;
  EXPECT_EQ(OrvReadItemTable(&file, header.sections[section], 0, &items), 1) << section;
  return items;
}

std::vector<uint8_t> ItemBytes(const std::vector<uint8_t>& image, const OrvSectionEntry& item) {
  const auto from = image.begin() + item.offset;
  return std::vector<uint8_t>(from, from + item.length);
}

// The project read from the image (a project without layers reads every
// section and then answers 1010).
std::unique_ptr<OrvMgr> ReadImage(std::vector<uint8_t>& image, const std::u16string& openedAs = u"") {
  auto project = std::make_unique<OrvMgr>(1);
  if (!openedAs.empty()) {
    project->SetPathName(openedAs.c_str());
    project->SetOpenedFileName(openedAs);
  }
  QyMemFile file(image.data(), image.size(), 0, false);
  int code = 0;
  project->ReadProjectSections(&file, &code, nullptr, 0xFFFFFFFFu);
  EXPECT_TRUE(code == 0 || code == kOrvErrorNoLayers) << code;
  return project;
}

// The image written from the project read back from its own image, twice:
// in the two later images the sections are the same bytes (both written
// within one second, the moment every block records; the items of a list
// compared one by one, since their offsets count from the image's base).
void ExpectStableSections(OrvMgr& source, const std::vector<int>& sections, const std::u16string& openedAs = u"") {
  std::vector<uint8_t> second, third;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int64_t started = QyGetCurrentTime();
    std::vector<uint8_t> first = ProjectImage(source);
    std::unique_ptr<OrvMgr> copy = ReadImage(first, openedAs);
    copy->SetPathName(source.GetPathName().c_str());
    second = ProjectImage(*copy);
    std::unique_ptr<OrvMgr> again = ReadImage(second, openedAs);
    again->SetPathName(source.GetPathName().c_str());
    third = ProjectImage(*again);
    if (QyGetCurrentTime() == started) break;
  }
  EXPECT_EQ(second.size(), third.size());
  const OrvProjectHeader a = ProjectHeaderOf(second), b = ProjectHeaderOf(third);
  for (int section : sections) {
    SCOPED_TRACE(section);
    ASSERT_GT(a.sections[section].count, 0);
    EXPECT_EQ(a.sections[section].count, b.sections[section].count);
    EXPECT_EQ(a.sections[section].length, b.sections[section].length);
    if (OrvGetProjectSectionInfo(section).form != OrvSectionForm::kItemList) {
      EXPECT_EQ(ItemBytes(second, a.sections[section]), ItemBytes(third, b.sections[section]));
      continue;
    }
    const std::vector<OrvSectionEntry> ia = ItemsOf(second, section), ib = ItemsOf(third, section);
    ASSERT_EQ(ia.size(), ib.size());
    for (size_t i = 0; i < ia.size(); ++i) {
      EXPECT_EQ(ia[i].count, ib[i].count);
      EXPECT_EQ(ItemBytes(second, ia[i]), ItemBytes(third, ib[i]));
    }
  }
}

OrvMapServiceMember* Service(int32_t section, const std::string& text) {
  OrvMapServiceMember* service = OrvMakeMapServiceMember(section);
  EXPECT_NE(service, nullptr);
  service->ReadItem(Bytes(text));
  service->SetStoredItem(1, Bytes(text));
  return service;
}

OrvWMSclient* WmsOf(OrvMgr& project, int index) {
  auto* service = dynamic_cast<ProjectMapService*>(project.GetMapService(kOrvSectionWms, index));
  return service ? service->GetWmsClient() : nullptr;
}

}  // namespace

// Each item of sections 39 and 43 is the client's XML text, kind 1; read
// back, the clients hold what the texts say, and an item that is not a
// client's text still joins the list and goes back unchanged.
TEST(ProjectMapServices, TheItemsAreTheClientsTextsAndComeBackByteForByte) {
  OrvMgr source;
  source.AddMapService(Service(kOrvSectionWms, kWmsXml));
  source.AddMapService(Service(kOrvSectionWms, "not a client"));
  source.AddMapService(Service(kOrvSectionWmts, kWmtsXml));
  std::vector<uint8_t> image = ProjectImage(source);
  const OrvProjectHeader header = ProjectHeaderOf(image);
  EXPECT_EQ(header.sections[kOrvSectionWms].count, 2);
  EXPECT_EQ(header.sections[kOrvSectionWmts].count, 1);
  const std::vector<OrvSectionEntry> wms = ItemsOf(image, kOrvSectionWms);
  ASSERT_EQ(wms.size(), 2u);
  EXPECT_EQ(wms[0].count, 1);
  EXPECT_EQ(ItemBytes(image, wms[0]), Bytes(kWmsXml));
  EXPECT_EQ(ItemBytes(image, wms[1]), Bytes("not a client"));
  // The items follow their table directly, in order.
  EXPECT_EQ(wms[0].offset, header.sections[kOrvSectionWms].offset + 2 * 24);
  EXPECT_EQ(wms[1].offset, wms[0].offset + wms[0].length);
  EXPECT_EQ(ItemBytes(image, ItemsOf(image, kOrvSectionWmts)[0]), Bytes(kWmtsXml));

  std::unique_ptr<OrvMgr> copy = ReadImage(image);
  EXPECT_TRUE(copy->GetCarriedMembers().empty());
  ASSERT_EQ(copy->GetMapServiceCount(kOrvSectionWms), 2);
  ASSERT_EQ(copy->GetMapServiceCount(kOrvSectionWmts), 1);
  ASSERT_NE(WmsOf(*copy, 0), nullptr);
  EXPECT_EQ(WmsOf(*copy, 0)->Title, u"基盤地図");
  EXPECT_EQ(WmsOf(*copy, 0)->Version, u"1.3.0");
  ASSERT_EQ(WmsOf(*copy, 0)->LayerName.size(), 1u);
  EXPECT_EQ(WmsOf(*copy, 0)->LayerName[0], u"道路");
  auto* wmts = dynamic_cast<ProjectMapService*>(copy->GetMapService(kOrvSectionWmts, 0));
  ASSERT_NE(wmts, nullptr);
  ASSERT_NE(wmts->GetWmtsClient(), nullptr);
  EXPECT_EQ(wmts->GetWmtsClient()->Title, u"標準地図");
  // The renderer's items are the stored texts.
  std::vector<const std::vector<uint8_t>*> items;
  EXPECT_EQ(copy->GetMapServiceItems(kOrvSectionWms, &items), 2);
  EXPECT_EQ(*items[0], Bytes(kWmsXml));
  ExpectStableSections(source, {kOrvSectionWms, kOrvSectionWmts});

  // A changed client is written from its settings, and reads back with them.
  WmsOf(*copy, 0)->Title = u"道路地図";
  copy->GetMapService(kOrvSectionWms, 0)->SetModified(1);
  std::vector<uint8_t> changed = ProjectImage(*copy);
  const std::vector<uint8_t> rewritten = ItemBytes(changed, ItemsOf(changed, kOrvSectionWms)[0]);
  EXPECT_NE(rewritten, Bytes(kWmsXml));
  std::unique_ptr<OrvMgr> again = ReadImage(changed);
  ASSERT_NE(WmsOf(*again, 0), nullptr);
  EXPECT_EQ(WmsOf(*again, 0)->Title, u"道路地図");
  EXPECT_EQ(WmsOf(*again, 0)->LayerName, WmsOf(*copy, 0)->LayerName);
  EXPECT_EQ(ItemBytes(changed, ItemsOf(changed, kOrvSectionWms)[1]), Bytes("not a client"));
}

// Without the web-map module's maker the sections are carried as stored.
TEST(ProjectMapServices, WithoutAMakerTheSectionsAreCarried) {
  OrvMgr source;
  source.AddMapService(Service(kOrvSectionWms, kWmsXml));
  std::vector<uint8_t> image = ProjectImage(source);
  const OrvMapServiceMaker previous = OrvSetMapServiceMaker(nullptr);
  std::unique_ptr<OrvMgr> copy = ReadImage(image);
  EXPECT_EQ(copy->GetMapServiceCount(kOrvSectionWms), 0);
  ASSERT_EQ(copy->GetCarriedSection(kOrvSectionWms).size(), 1u);
  std::vector<uint8_t> again = ProjectImage(*copy);
  OrvSetMapServiceMaker(previous);
  EXPECT_EQ(ItemBytes(again, ItemsOf(again, kOrvSectionWms)[0]), Bytes(kWmsXml));
}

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

// A point-cloud data file with its ".cps" index beside it.
std::u16string CloudFiles(TestScratch& scratch, const std::string& name) {
  scratch.Write(name + ".las", "LASF");
  QyFile index;
  EXPECT_TRUE(index.Open(scratch.Wide(name + ".cps"), CFile::modeCreate | CFile::modeWrite));
  OrvBlockHeader head(kOrvKindPointCloudIndex);
  EXPECT_EQ(head.WriteTo(&index), 1);
  index.Close();
  return scratch.Wide(name + ".las");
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
  const std::u16string stored = u"air/航空.las";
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
  EXPECT_EQ(copy->GetCloud(0)->GetPathName(), scratch.Wide("site/地上.las"));
  EXPECT_EQ(copy->GetCloud(0)->IsIndexLoaded(), 1);
  ASSERT_EQ(copy->GetCloudFolder()->CountSubfolders(0), 1);
  OrvFolder<OrvWClp>* sub = copy->GetCloudFolder()->GetSubfolderAt(0);
  EXPECT_EQ(sub->GetTitle(), u"航空");
  ASSERT_EQ(sub->CountItems(0), 1);
  EXPECT_EQ(sub->GetItemAt(0)->GetPathName(), scratch.Wide("site/air/航空.las"));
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
    if (c.indexGone) std::filesystem::remove(scratch.Path("site/air/航空.cps"));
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
