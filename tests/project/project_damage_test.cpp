// Damaged project and table files: every prefix of a real project image and
// of a real table image, counts raised past what the file holds, sizes beyond
// the file's end and sparse files of a gigabyte. None may load as success,
// each fails with its code, and the memory each takes at its peak is printed
// and kept under a bound.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/gl_link_base.h"
#include "core/orv_block_header.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "net/net_connect_params.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"
#include "project_image.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "../raster/mesh/mesh_test_util.h"
#include "render/symbology/render_params.h"
#include "../support/peak_memory.h"
#include "../support/test_scratch.h"

namespace {

std::vector<uint8_t> Bytes(CFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

OrvDb* SurveyTable(const char16_t* title, int records) {
  auto* table = new OrvDb();
  table->SetTitle(title);
  for (int type : {0, 1, 4, 23, 30}) table->AttachField(new OrvDbField(type));
  auto* chart = new OrvDbField(26);
  chart->chartDef = std::make_unique<OrvChartDef>();
  chart->chartDef->ChartType = 1;
  chart->chartDef->FieldNames = {u"稲", u"麦"};
  chart->chartDef->Colors = {0xFF0000FF, 0xFFFF0000};
  table->AttachField(chart);
  auto* note = new OrvDbField(0);
  note->noteDef = std::make_unique<OrvNoteDef>();
  note->noteDef->Index[0] = 1;
  note->noteDef->Name[0] = u"注記";
  table->AttachField(note);
  table->SetRecordCount(records);
  for (int r = 1; r <= records; ++r) {
    table->SetCellParsed(0, r, (u"地点" + std::u16string(static_cast<size_t>(r % 7 + 1), u'x')).c_str(), 0);
    table->SetCellInt(1, r, r * 3);
    table->SetCellDouble(2, r, r * 0.25);
    table->SetCellDouble(3, r, 45000.5 + r);
    const uint8_t blob[5] = {1, 2, 3, 4, static_cast<uint8_t>(r)};
    table->SetCellBlob(4, r, blob, sizeof blob, 0);
    table->SetCellParsed(6, r, u"ラベル", 0);
  }
  return table;
}

OrvLayer* PointLayer(const char16_t* title, int points) {
  auto* layer = new OrvLayer();
  layer->SetTitle(title);
  layer->ReservePoints(points);
  for (int n = 1; n <= points; ++n) {
    OrvPointRecord* point = layer->GetPoint(n, 1);
    point->Valid = 1;
    point->P[0] = n * 10.0;
    point->P[1] = n * -5.0;
  }
  layer->SetCount(kOrvKindPoint, points);
  return layer;
}

// A project of two inline layers, two inline tables (one in a subfolder), a
// rendering-parameter set, parameters and a memo.
std::vector<uint8_t> ProjectImage() {
  OrvMgr project(1);
  project.SetTitle(u"損傷");
  project.SetParam(u"Owner", u"北海道");
  project.SetMemo(u"メモ");
  project.AddLayer(PointLayer(u"Poles", 40));
  project.AddLayer(PointLayer(u"Holes", 25));
  project.AddDb(SurveyTable(u"Poles", 30));
  const uint32_t subId = project.GetDbFolder()->AddSubfolder(nullptr);
  OrvFolder<OrvDb>* sub = project.GetDbFolder()->GetSubfolder(subId, 0);
  sub->SetTitle(u"Sub");
  sub->AddItem(SurveyTable(u"Holes", 12));
  auto* roads = new RenderParams();
  roads->SetTitle(u"Roads");
  project.AddRenderParams(roads);
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(project.SaveBinary(&file, &code, nullptr), 1) << code;
  return Bytes(file);
}

// A project whose members nest: an inline background project (with a
// layer of its own), an inline area map, an inline mesh manager, connection
// parameters that name no server, and a link record.
std::vector<uint8_t> NestedProjectImage() {
  OrvMgr project(1);
  project.SetTitle(u"入れ子");
  project.AddLayer(PointLayer(u"Poles", 20));
  auto* background = new OrvMgr(1);
  background->SetTitle(u"背景");
  background->AddLayer(PointLayer(u"Back", 10));
  project.AddBackgroundProject(background);
  auto* areaMap = new OrvMgr(1);
  areaMap->SetTitle(u"広域");
  areaMap->AddLayer(PointLayer(u"Area", 5));
  project.SetAreaMap(areaMap);
  auto* mesh = new OrvHMeshMgr();
  mesh->SetTitle(u"標高");
  auto* grid = new OrvHMesh();
  mesh_test::FillMesh(grid, 4, 3, QyDRect(0, 0, 40, 30), kHMeshPlane, 1, [](int c, int r) { return c + r; });
  grid->KEI = 9;
  mesh->AddMesh(grid);
  mesh->Rebuild(0);
  project.AddHMeshMgr(mesh);
  auto* params = new NetConnectParams();
  params->text1 = u"host";
  params->UserName = u"user";
  project.SetNetConnectParams(params);
  auto* link = new GLLinkBase();
  link->userName = u"測量";
  project.SetGLLink(link);
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(project.SaveBinary(&file, &code, nullptr), 1) << code;
  return Bytes(file);
}

std::vector<uint8_t> TableImage() {
  std::unique_ptr<OrvDb> table(SurveyTable(u"Poles", 30));
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(table->SaveBinary(&file, &code, nullptr), 1) << code;
  return Bytes(file);
}

std::vector<uint8_t> LayerImage() {
  std::unique_ptr<OrvLayer> layer(PointLayer(u"Poles", 60));
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(layer->SaveBinary(&file, &code, nullptr), 1) << code;
  return Bytes(file);
}

// The first length bytes of the image loaded into a fresh T (a project as
// the readers make it, owning its tables).
template <class T>
int LoadPrefix(const std::vector<uint8_t>& bytes, size_t length, int* code) {
  QyMemFile file(const_cast<uint8_t*>(bytes.data()), length, 0, false);
  std::unique_ptr<T> object;
  if constexpr (std::is_same_v<T, OrvMgr>) object = std::make_unique<OrvMgr>(1);
  else object = std::make_unique<T>();
  *code = 0;
  return object->LoadBinary(&file, code, nullptr);
}

using Loader = int (*)(const std::vector<uint8_t>&, size_t, int*);

// Every prefix of the image (every stride-th one past the first 4 KB) must
// fail with a non-zero code.
void EveryPrefixFails(const char* what, const std::vector<uint8_t>& image, Loader load, size_t stride) {
  int code = 0;
  ASSERT_EQ(load(image, image.size(), &code), 1) << what << " whole: " << code;
  PeakMemory memory;
  std::vector<size_t> success, noCode;
  size_t tried = 0;
  for (size_t length = 0; length < image.size(); length += (length < 4096 ? 1 : stride)) {
    ++tried;
    const int result = load(image, length, &code);
    if (result) success.push_back(length);
    else if (code == 0) noCode.push_back(length);
  }
  std::printf("[ damage   ] %s: %zu bytes, %zu prefixes, peak %lld KB\n", what, image.size(), tried,
              static_cast<long long>(memory.Above() / 1024));
  std::string first;
  for (size_t i = 0; i < success.size() && i < 12; ++i) first += std::to_string(success[i]) + " ";
  EXPECT_TRUE(success.empty()) << what << ": " << success.size() << " prefixes load as success, first: " << first;
  first.clear();
  for (size_t i = 0; i < noCode.size() && i < 12; ++i) first += std::to_string(noCode[i]) + " ";
  EXPECT_TRUE(noCode.empty()) << what << ": " << noCode.size() << " prefixes fail without a code: " << first;
}

TEST(ProjectDamage, EveryPrefixOfAProjectFails) {
  EveryPrefixFails("project", ProjectImage(), LoadPrefix<OrvMgr>, 61);
}

TEST(ProjectDamage, EveryPrefixOfAProjectWithNestedMembersFails) {
  EveryPrefixFails("nested project", NestedProjectImage(), LoadPrefix<OrvMgr>, 97);
}

TEST(ProjectDamage, EveryPrefixOfALayerFails) {
  EveryPrefixFails("layer", LayerImage(), LoadPrefix<OrvLayer>, 1);
}

TEST(ProjectDamage, EveryPrefixOfATableFails) {
  EveryPrefixFails("table", TableImage(), LoadPrefix<OrvDb>, 3);
}

// Where the block header of an image ends: the object's own header follows.
void Put32(std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }
void Put64(std::vector<uint8_t>& bytes, size_t at, int64_t value) { std::memcpy(&bytes[at], &value, 8); }
int64_t Get64(const std::vector<uint8_t>& bytes, size_t at) {
  int64_t value;
  std::memcpy(&value, &bytes[at], 8);
  return value;
}

constexpr uint64_t kGigabyte = uint64_t{1} << 30;
constexpr int64_t kBound = 64 << 20;  // bytes above the file's real content

// The table header's directory entry n (count, reserved, length, offset).
size_t TableEntry(size_t header, int n) { return header + 100 + 24 * static_cast<size_t>(n); }
// The project header's section entry n.
size_t SectionEntry(size_t header, int n) { return header + 32 + 24 * static_cast<size_t>(n); }

struct DamageCase {
  const char* what;
  enum Kind { kTable, kProject } kind;
  int expected;
  // Changes the real image; answers the length of the file to write (the
  // image's own length, or more to leave a hole after it).
  uint64_t (*damage)(std::vector<uint8_t>& image, size_t header);
};

const DamageCase kDamageCases[] = {
    {"table: record count raised to 1000", DamageCase::kTable, kOrvErrorShortRead,
     [](std::vector<uint8_t>& t, size_t h) -> uint64_t { Put32(t, TableEntry(h, 2), 1000); return t.size(); }},
    {"table: record count raised to 2^31-2", DamageCase::kTable, kOrvErrorShortRead,
     [](std::vector<uint8_t>& t, size_t h) -> uint64_t { Put32(t, TableEntry(h, 2), INT32_MAX - 1); return t.size(); }},
    {"table: record count negative", DamageCase::kTable, kOrvErrorShortRead,
     [](std::vector<uint8_t>& t, size_t h) -> uint64_t { Put32(t, TableEntry(h, 2), -5); return t.size(); }},
    {"table: field count raised a thousandfold", DamageCase::kTable, kOrvErrorShortRead,
     [](std::vector<uint8_t>& t, size_t h) -> uint64_t { Put32(t, TableEntry(h, 1), 7000); return t.size(); }},
    {"table: records offset beyond the file", DamageCase::kTable, kOrvErrorShortRead,
     [](std::vector<uint8_t>& t, size_t h) -> uint64_t { Put64(t, TableEntry(h, 2) + 16, int64_t{1} << 40); return t.size(); }},
    {"table: title longer than the file", DamageCase::kTable, kOrvErrorShortRead,
     [](std::vector<uint8_t>& t, size_t h) -> uint64_t { Put64(t, TableEntry(h, 0) + 8, int64_t{1} << 33); return t.size(); }},
    {"table: a gigabyte hole, record count and column block raised to fill it", DamageCase::kTable,
     kOrvErrorShortRead,
     [](std::vector<uint8_t>& t, size_t h) -> uint64_t {
       Put32(t, TableEntry(h, 2), 20000000);
       Put64(t, TableEntry(h, 2) + 8, static_cast<int64_t>(kGigabyte) - Get64(t, TableEntry(h, 2) + 16) - 4096);
       return kGigabyte;
     }},
    {"table: a gigabyte hole, field count and field table raised to fill it", DamageCase::kTable,
     kOrvErrorMalformed,
     [](std::vector<uint8_t>& t, size_t h) -> uint64_t {
       Put32(t, TableEntry(h, 1), 40000000);
       Put64(t, TableEntry(h, 1) + 8, static_cast<int64_t>(kGigabyte) - Get64(t, TableEntry(h, 1) + 16) - 4096);
       return kGigabyte;
     }},
    {"a gigabyte of zeros", DamageCase::kProject, kOrvErrorNotProject,
     [](std::vector<uint8_t>& p, size_t) -> uint64_t { p.clear(); return kGigabyte; }},
    {"project: layer count raised", DamageCase::kProject, kOrvErrorShortRead,
     [](std::vector<uint8_t>& p, size_t h) -> uint64_t {
       Put32(p, static_cast<size_t>(Get64(p, SectionEntry(h, 1) + 16)) + 8, 1000000);
       return p.size();
     }},
    {"project: table section offset beyond the file", DamageCase::kProject, kOrvErrorShortRead,
     [](std::vector<uint8_t>& p, size_t h) -> uint64_t { Put64(p, SectionEntry(h, 8) + 16, int64_t{1} << 40); return p.size(); }},
    {"project: table section longer than the file", DamageCase::kProject, kOrvErrorShortRead,
     [](std::vector<uint8_t>& p, size_t h) -> uint64_t { Put64(p, SectionEntry(h, 8) + 8, int64_t{1} << 40); return p.size(); }},
    {"project: table item count raised", DamageCase::kProject, kOrvErrorShortRead,
     [](std::vector<uint8_t>& p, size_t h) -> uint64_t { Put32(p, SectionEntry(h, 8), 100000); return p.size(); }},
    {"project: a gigabyte hole, its first table's records raised to fill it", DamageCase::kProject,
     kOrvErrorShortRead,
     [](std::vector<uint8_t>& p, size_t h) -> uint64_t {
       // The first table item: its 64-byte record, then the table's image.
       const size_t items = static_cast<size_t>(Get64(p, SectionEntry(h, 8) + 16));
       const size_t table = static_cast<size_t>(Get64(p, items + 16)) + 64;
       std::vector<uint8_t> image(p.begin() + static_cast<long>(table), p.end());
       const size_t header = table + AfterBlockHeader(image);
       Put32(p, TableEntry(header, 2), 20000000);
       Put64(p, TableEntry(header, 2) + 8, static_cast<int64_t>(kGigabyte / 2));
       return kGigabyte;
     }},
};

TEST(ProjectDamage, DamagedFilesFailWithTheirCodeInBoundedMemory) {
  TestScratch scratch;
  const std::vector<uint8_t> project = ProjectImage();
  const std::vector<uint8_t> table = TableImage();
  int64_t largest = 0;
  for (const DamageCase& c : kDamageCases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> image = c.kind == DamageCase::kTable ? table : project;
    const uint64_t length = c.damage(image, AfterBlockHeader(image));
    const std::string path = scratch.Path("damaged");
    TestScratch::WriteBytes(path, image);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(length)), 0);
    int code = 0;
    int result = 0;
    PeakMemory memory;
    if (c.kind == DamageCase::kTable) {
      OrvDb loaded;
      result = loaded.OpenFile(scratch.Wide("damaged"), &code, nullptr);
    } else {
      OrvMgr loaded(1);
      result = loaded.OpenFile(scratch.Wide("damaged"), &code, nullptr);
    }
    const int64_t peak = memory.Above();
    const int64_t bound = kBound + static_cast<int64_t>(image.size());
    largest = std::max(largest, peak - static_cast<int64_t>(image.size()));
    std::printf("[ damage   ] %-72s code %4d, peak %6lld KB (bound %lld KB)\n", c.what, code,
                static_cast<long long>(peak / 1024), static_cast<long long>(bound / 1024));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(code, c.expected);
    if (memory.Valid()) EXPECT_LT(peak, bound);
  }
  std::printf("[ damage   ] largest peak above the file's content: %lld KB, bound %lld KB\n",
              static_cast<long long>(largest / 1024), static_cast<long long>(kBound / 1024));
}

}  // namespace

#include <cstdlib>
#include "../support/replay_cases.h"

#include "project_file_target.h"

namespace {

// A small real project: the fuzzer's seed.
std::vector<uint8_t> SeedProject() {
  OrvMgr project(1);
  project.SetTitle(u"種");
  project.AddLayer(PointLayer(u"P", 3));
  auto* table = new OrvDb();
  table->SetTitle(u"T");
  table->AttachField(new OrvDbField(1));
  table->AttachField(new OrvDbField(0));
  table->SetRecordCount(2);
  table->SetCellInt(0, 1, 5);
  table->SetCellParsed(1, 2, u"x", 0);
  project.AddDb(table);
  QyMemFile file;
  int code = 0;
  project.SaveBinary(&file, &code, nullptr);
  return Bytes(file);
}

// Inputs the project-reader fuzzer keeps are read without a fault (the
// sanitizer build shows any), and never load as success unless whole.
// VELUNOR_WRITE_FUZZ_SEEDS renews the seed.
TEST(ProjectFileFuzzCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "project_file_cases";
  if (std::getenv("VELUNOR_WRITE_FUZZ_SEEDS")) TestScratch::WriteBytes((folder / "seed-project").string(), SeedProject());
  const int files = ReplayCases(folder, [](const uint8_t* data, size_t size) { project_test::RunProjectReader(data, size); });
  EXPECT_GE(files, 1);
}

}  // namespace

namespace {

// Titles of the layers of each subfolder of the root layer folder, in order.
std::vector<std::vector<std::u16string>> LayerFolders(OrvMgr& project) {
  std::vector<std::vector<std::u16string>> folders;
  OrvFolder<OrvLayer>* root = project.GetLayerFolder();
  for (int32_t f = 0; f < root->CountSubfolders(0); ++f) {
    OrvFolder<OrvLayer>* folder = root->GetSubfolderAt(f);
    std::vector<std::u16string> titles;
    for (int32_t i = 0; i < folder->CountItems(0); ++i)
      if (OrvLayer* layer = folder->GetItemAt(i)) titles.push_back(layer->GetTitle());
    folders.push_back(titles);
  }
  return folders;
}

}  // namespace

// A layer item whose 64-byte record is damaged keeps its place in the list
// (empty, as a layer whose file is missing), so the folder tree still puts
// every later layer into its own folder.
// Counts and offsets of the nested members set past the file: a section's
// item count answers 102; a background record whose inline image lies
// beyond the file gives no background project and the rest of the project
// reads.
TEST(ProjectDamage, NestedMembersSetPastTheFile) {
  const std::vector<uint8_t> good = NestedProjectImage();
  const size_t header = AfterBlockHeader(good);
  {
    std::vector<uint8_t> image = good;
    Put32(image, SectionEntry(header, kOrvSectionBkMgr), 1000);
    int code = 0;
    EXPECT_EQ(LoadPrefix<OrvMgr>(image, image.size(), &code), 0);
    EXPECT_EQ(code, kOrvErrorShortRead);
  }
  {
    std::vector<uint8_t> image = good;
    const size_t items = static_cast<size_t>(Get64(image, SectionEntry(header, kOrvSectionBkMgr) + 16));
    const size_t record = static_cast<size_t>(Get64(image, items + 16));
    // B4, the inline image: its offset far beyond the file.
    Put64(image, record + 96 + 16 * OrvBkProjectRecord::kInline + 8, int64_t{1} << 40);
    QyMemFile file(image.data(), image.size(), 0, false);
    OrvMgr project(1);
    int code = 0;
    EXPECT_EQ(project.LoadBinary(&file, &code, nullptr), 1) << code;
    EXPECT_EQ(project.GetBackgroundProjectCount(), 0);
    ASSERT_NE(project.GetAreaMap(), nullptr);
    EXPECT_EQ(project.GetAreaMap()->GetTitle(), u"広域");
    EXPECT_EQ(project.GetHMeshMgrCount(), 1);
    ASSERT_NE(project.GetGLLink(), nullptr);
    EXPECT_EQ(project.GetGLLink()->userName, u"測量");
    ASSERT_NE(project.GetNetConnectParams(), nullptr);
    EXPECT_EQ(project.GetNetConnectParams()->UserName, u"user");
  }
  {
    QyMemFile file(const_cast<uint8_t*>(good.data()), good.size(), 0, false);
    OrvMgr project(1);
    int code = 0;
    ASSERT_EQ(project.LoadBinary(&file, &code, nullptr), 1) << code;
    ASSERT_EQ(project.GetBackgroundProjectCount(), 1);
    EXPECT_EQ(project.GetBackgroundProject(0)->GetLayerCount(), 1);
  }
}

TEST(ProjectDamage, ADamagedLayerRecordKeepsItsPlaceInTheFolders) {
  std::vector<uint8_t> image;
  {
    OrvMgr project(1);
    OrvFolder<OrvLayer>* root = project.GetLayerFolder();
    OrvFolder<OrvLayer>* first = root->GetSubfolder(root->AddSubfolder(nullptr), 0);
    OrvFolder<OrvLayer>* second = root->GetSubfolder(root->AddSubfolder(nullptr), 0);
    first->SetTitle(u"電柱");
    second->SetTitle(u"水路");
    first->AddItem(PointLayer(u"Poles", 4));
    second->AddItem(PointLayer(u"Ditches", 3));
    second->AddItem(PointLayer(u"Gates", 2));
    project.RebuildLayerList();
    ASSERT_EQ(LayerFolders(project), (std::vector<std::vector<std::u16string>>{{u"Poles"}, {u"Ditches", u"Gates"}}));
    QyMemFile file;
    int code = 0;
    ASSERT_EQ(project.WriteProjectSections(&file, &code, nullptr, 0xFFFFFFFFu), 1) << code;
    image = Bytes(file);
  }
  QyMemFile directory(image.data(), image.size(), 0, false);
  OrvBlockHeader block;
  OrvProjectHeader header;
  int code = 0;
  ASSERT_EQ(OrvReadProjectImageHead(&directory, &block, &header, &code), 1);
  OrvLayerSectionHead head;
  std::vector<OrvSectionEntry> items;
  ASSERT_EQ(OrvReadLayerList(&directory, header.sections[kOrvSectionLayers], 0, &head, &items), 1);
  ASSERT_EQ(items.size(), 3u);

  // The first layer's record loses its size field.
  std::vector<uint8_t> damaged = image;
  std::memset(damaged.data() + items[0].offset, 0, 4);
  QyMemFile file(damaged.data(), damaged.size(), 0, false);
  OrvMgr back(1);
  back.ReadProjectSections(&file, &code, nullptr, 0xFFFFFFFFu);
  EXPECT_EQ(LayerFolders(back), (std::vector<std::vector<std::u16string>>{{}, {u"Ditches", u"Gates"}}));
  EXPECT_EQ(back.GetLayerCount(), 2);
}
