// Damaged files of every layout the project reads, opened through the open
// command: each real image cut short, with bits flipped, with a run of
// random bytes and with a run of zero bytes, at places drawn with a fixed
// seed. No open may take more than a bounded amount of memory, and a file
// that opens as success while it holds fewer members, objects or records
// than the whole file names what it lost (the damaged members, or the
// member files that did not load). VELUNOR_DAMAGE_VARIANTS sets the
// variants of each damage kind per file (a long run takes thousands).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../attrdb/legacy_table_fixture.h"
#include "../layers/legacy_layer_writer.h"
#include "../raster/tin/tin_fixture.h"
#include "../support/peak_memory.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/tin/orv_tin.h"
#include "render/symbology/render_params.h"
#include "legacy_project_writer.h"
#include "version6_project_sample.h"

namespace project_damage_round {

using Bytes = std::vector<uint8_t>;

// The most memory one open may take above the file itself.
constexpr int64_t kOpenBound = 1ll << 30;

// What an open gave: every kind of member, the objects of all layers and
// the records of all tables.
constexpr int kObjectKinds[] = {kOrvKindArc, kOrvKindNode, kOrvKindPolygon, kOrvKindPoint, kOrvKindNormalPoint};
constexpr const char* kObjectKindNames[] = {"lines", "nodes", "polygons", "points", "normal points"};

struct Contents {
  int layers = 0, tables = 0, symbolSets = 0, displayModes = 0, pictures = 0, tins = 0;
  int64_t objects[5] = {}, records = 0;
  // Each layer's valid points by position.
  std::vector<std::multiset<std::array<double, 3>>> points;
};

void AddLayerObjects(const OrvLayer& layer, Contents* c) {
  for (int k = 0; k < 5; ++k) c->objects[k] += layer.GetCount(kObjectKinds[k], 0);
  c->points.emplace_back();
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n)
    if (const OrvPointRecord* point = layer.GetPoint(n, 1); point && point->Valid == 1)
      c->points.back().insert({point->P[0], point->P[1], point->P[2]});
}

// Points lost that read as deleted ones: the damaged file still holds their
// position where the whole one does, so only the head of the record (its
// state byte, one bit flipped or a run that ends inside the head) changed.
// That is what a deletion writes, so no reader can tell them from points
// the user deleted; they are counted apart.
int64_t DeletedLookalikes(const Contents& full, const Contents& read, const Bytes& whole, const Bytes& damaged) {
  int64_t n = 0;
  for (size_t l = 0; l < full.points.size() && l < read.points.size(); ++l) {
    std::multiset<std::array<double, 3>> gone = full.points[l];
    for (const auto& p : read.points[l])
      if (auto at = gone.find(p); at != gone.end()) gone.erase(at);
    for (const auto& p : gone) {
      uint8_t pattern[24];
      std::memcpy(pattern, p.data(), 24);
      const auto at = std::search(whole.begin(), whole.end(), pattern, pattern + 24);
      const size_t offset = static_cast<size_t>(at - whole.begin());
      if (at != whole.end() && offset + 24 <= damaged.size() &&
          std::equal(pattern, pattern + 24, damaged.begin() + static_cast<std::ptrdiff_t>(offset)))
        ++n;
    }
  }
  return n;
}

Contents ContentsOf(OrvMgr& project) {
  Contents c;
  c.layers = project.GetLayerFolder()->CountItems(9999);
  c.tables = project.GetDbCount();
  c.symbolSets = project.GetRenderParamsFolder()->CountItems(9999);
  c.displayModes = project.GetDispModeFolder()->CountItems(9999) + (project.GetDispMode() ? 1 : 0);
  c.pictures = project.GetPictureCount();
  c.tins = project.GetTinCount();
  for (int i = 0; i < project.GetLayerCount(); ++i)
    if (OrvLayer* layer = project.GetLayerAt(i)) AddLayerObjects(*layer, &c);
  for (int i = 0; i < project.GetDbCount(); ++i)
    if (OrvDb* table = project.GetDbAt(i)) c.records += table->GetCount(0);
  return c;
}

bool Named(const std::vector<std::u16string>& damaged, const std::u16string& kind) {
  for (const std::u16string& member : damaged)
    if (member.rfind(kind, 0) == 0) return true;
  return false;
}

// One damaged file: what was lost without a word ("" when nothing).
struct Opened {
  int result = 0, code = 0;
  int64_t peak = 0;
  std::string unnamed;
};

enum class Damage { kCut, kFlip, kByteRun, kZeroRun };
const char* DamageName(Damage d) {
  switch (d) {
    case Damage::kCut: return "cut";
    case Damage::kFlip: return "flip";
    case Damage::kByteRun: return "byte run";
    case Damage::kZeroRun: return "zero run";
  }
  return "";
}

// The damaged copy, and what was done to it.
Bytes Damaged(const Bytes& whole, Damage kind, std::mt19937& draw, std::string* what) {
  Bytes bytes = whole;
  const size_t size = bytes.size();
  auto at = [&](size_t from, size_t to) { return std::uniform_int_distribution<size_t>(from, to)(draw); };
  switch (kind) {
    case Damage::kCut:
      bytes.resize(at(1, size - 1));
      *what = "cut at " + std::to_string(bytes.size());
      break;
    case Damage::kFlip:
      *what = "flips at";
      for (size_t n = at(1, 8); n > 0; --n) {
        const size_t where = at(0, size - 1);
        const unsigned bit = static_cast<unsigned>(at(0, 7));
        bytes[where] ^= static_cast<uint8_t>(1u << bit);
        *what += " " + std::to_string(where) + "." + std::to_string(bit);
      }
      break;
    case Damage::kByteRun:
    case Damage::kZeroRun: {
      const size_t length = std::min(at(1, 200), size);
      const size_t from = at(0, size - length);
      const uint8_t value = static_cast<uint8_t>(at(0, 255));
      *what = (kind == Damage::kZeroRun ? "zeros at " : "bytes at ") + std::to_string(from) + " +" + std::to_string(length);
      for (size_t i = from; i < from + length; ++i)
        bytes[i] = kind == Damage::kZeroRun ? 0 : (at(0, 3) == 0 ? static_cast<uint8_t>(at(0, 255)) : value);
      break;
    }
  }
  return bytes;
}

// What a kind of file gives when opened: its contents and the names of
// what it lost.
struct Reader {
  std::function<int(const std::u16string& path, int* code, Contents* contents, std::vector<std::u16string>* lost,
                    bool* filesMissing)>
      open;
};

Reader ProjectReader() {
  return {[](const std::u16string& path, int* code, Contents* contents, std::vector<std::u16string>* lost,
             bool* filesMissing) {
    OrvMgr project(1);
    const int result = project.OpenFile(path, code, nullptr);
    *contents = ContentsOf(project);
    *lost = project.GetDamagedMembers();
    *filesMissing = !project.GetUnloadedMembers().empty();
    return result;
  }};
}

Reader LayerReader() {
  return {[](const std::u16string& path, int* code, Contents* contents, std::vector<std::u16string>* lost,
             bool* filesMissing) {
    OrvLayer layer;
    const int result = layer.OpenFile(path, code, nullptr);
    contents->layers = 1;
    AddLayerObjects(layer, contents);
    // Standalone, the layer's own list names its losses.
    lost->clear();
    for (const std::u16string& what : layer.GetDamagedObjects()) lost->push_back(u"レイヤー: " + what);
    *filesMissing = false;
    return result;
  }};
}

Reader TableReader() {
  return {[](const std::u16string& path, int* code, Contents* contents, std::vector<std::u16string>* lost,
             bool* filesMissing) {
    OrvDb table;
    const int result = table.OpenFile(path, code, nullptr);
    contents->tables = 1;
    contents->records = table.GetCount(0);
    lost->clear();
    *filesMissing = false;
    return result;
  }};
}

// What an open that answered success with code 0 lost without a word:
// members (layers, tables, symbol sets, ...) and, apart, contents (the
// objects of the layers and the records of the tables).
struct Unnamed {
  std::string members, contents;
};

Unnamed UnnamedLosses(const Contents& full, const Contents& read, const std::vector<std::u16string>& lost,
                      bool filesMissing, int64_t lookalikes) {
  Unnamed unnamed;
  if (filesMissing) return unnamed;
  struct Kind {
    int64_t read, full;
    const char16_t* name;
    const char* what;
    bool content;
  } const kinds[] = {
      {read.layers, full.layers, u"レイヤー", "layers", false},
      {read.tables, full.tables, u"属性テーブル", "tables", false},
      {read.symbolSets, full.symbolSets, u"シンボル設定", "symbol sets", false},
      {read.displayModes, full.displayModes, u"表示モード", "display modes", false},
      {read.pictures, full.pictures, u"画像", "pictures", false},
      {read.tins, full.tins, u"TIN", "TINs", false},
      {read.objects[0], full.objects[0], u"レイヤー", kObjectKindNames[0], true},
      {read.objects[1], full.objects[1], u"レイヤー", kObjectKindNames[1], true},
      {read.objects[2], full.objects[2], u"レイヤー", kObjectKindNames[2], true},
      {read.objects[3], full.objects[3], u"レイヤー", kObjectKindNames[3], true},
      {read.objects[4], full.objects[4], u"レイヤー", kObjectKindNames[4], true},
      {read.records, full.records, u"属性テーブル", "records", true},
  };
  for (const Kind& k : kinds) {
    const bool points = &k == &kinds[9];  // read.objects[3]
    const int64_t gone = k.full - k.read - (points ? lookalikes : 0);
    if (gone > 0 && !Named(lost, k.name))
      (k.content ? unnamed.contents : unnamed.members) += std::to_string(gone) + " " + k.what + " ";
  }
  return unnamed;
}

struct Round {
  int variants = 0, opened = 0, failedWithCode = 0, failedWithoutCode = 0, unnamedMembers = 0, unnamedContents = 0;
  int lookalikes = 0;
  int64_t peak = 0;
  std::vector<std::string> examples, memberExamples;
};

Round RunRound(TestScratch& scratch, const char* name, const Bytes& whole, const Reader& reader, Damage kind,
               int variants, unsigned seed) {
  const std::string path = scratch.Path(std::string("damaged-") + name);
  TestScratch::WriteBytes(path, whole);
  Contents full;
  std::vector<std::u16string> lost;
  bool filesMissing = false;
  int code = -1;
  EXPECT_EQ(reader.open(plat::FromUtf8(path), &code, &full, &lost, &filesMissing), 1) << name << " " << code;
  EXPECT_TRUE(lost.empty()) << name << ": " << (lost.empty() ? "" : plat::ToUtf8(lost.front()));
  std::mt19937 draw(seed);
  Round round;
  for (int v = 0; v < variants; ++v) {
    std::string what;
    const Bytes bytes = Damaged(whole, kind, draw, &what);
    TestScratch::WriteBytes(path, bytes);
    Contents read;
    code = 0;
    int result = 0;
    {
      PeakMemory memory;
      result = reader.open(plat::FromUtf8(path), &code, &read, &lost, &filesMissing);
      if (memory.Valid()) round.peak = std::max(round.peak, memory.Above());
    }
    ++round.variants;
    if (result == 1 && code == 0) {
      ++round.opened;
      const int64_t lookalikes = DeletedLookalikes(full, read, whole, bytes);
      if (lookalikes > 0) ++round.lookalikes;
      const Unnamed unnamed = UnnamedLosses(full, read, lost, filesMissing, lookalikes);
      if (!unnamed.members.empty()) ++round.unnamedMembers;
      if (!unnamed.contents.empty()) ++round.unnamedContents;
      if (!unnamed.members.empty() && round.memberExamples.size() < 4)
        round.memberExamples.push_back(what + ": " + unnamed.members);
      if (!unnamed.contents.empty() && round.examples.size() < 4) round.examples.push_back(what + ": " + unnamed.contents);
    } else if (result == 0 && code != 0) {
      ++round.failedWithCode;
    } else if (result == 0) {
      ++round.failedWithoutCode;
      if (round.examples.size() < 4) round.examples.push_back(what + ": failed without a code");
    }
  }
  return round;
}

int VariantsPerKind(int fallback) {
  const char* set = std::getenv("VELUNOR_DAMAGE_VARIANTS");
  return set && std::atoi(set) > 0 ? std::atoi(set) : fallback;
}

// ---- The files of each layout --------------------------------------------

OrvLayer* RoundPointLayer(const char16_t* title, int points) {
  auto* layer = new OrvLayer();
  layer->SetTitle(title);
  layer->ReservePoints(points);
  for (int n = 1; n <= points; ++n) {
    OrvPointRecord* point = layer->GetPoint(n, 1);
    point->Valid = 1;
    point->TM = 1000 + n;
    point->P[0] = n * 10.0;
    point->P[1] = n * -5.0;
  }
  layer->SetCount(kOrvKindPoint, points);
  return layer;
}

OrvDb* NumberTable(const char16_t* title, int records) {
  auto* table = new OrvDb();
  table->SetTitle(title);
  table->AttachField(new OrvDbField(0));
  table->AttachField(new OrvDbField(1));
  table->SetRecordCount(records);
  for (int r = 1; r <= records; ++r) {
    table->SetCellParsed(0, r, (u"杭" + std::u16string(static_cast<size_t>(r % 5 + 1), u'x')).c_str(), 0);
    table->SetCellInt(1, r, r * 7);
  }
  return table;
}

Bytes SavedImage(OrvBase& object) {
  QyMemFile memory;
  int code = 0;
  EXPECT_EQ(object.SaveBinary(&memory, &code, nullptr), 1) << code;
  Bytes bytes(static_cast<size_t>(memory.GetLength()));
  memory.SeekToBegin();
  memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

Bytes CurrentProject() {
  OrvMgr project(1);
  project.SetTitle(u"損傷");
  project.AddLayer(RoundPointLayer(u"Poles", 300));
  project.AddLayer(RoundPointLayer(u"Holes", 40));
  project.AddDb(NumberTable(u"Poles", 60));
  auto* roads = new RenderParams();
  roads->SetTitle(u"Roads");
  project.AddRenderParams(roads);
  return SavedImage(project);
}

Bytes CurrentLayer() {
  std::unique_ptr<OrvLayer> layer(RoundPointLayer(u"Poles", 300));
  return SavedImage(*layer);
}

Bytes CurrentTable() {
  std::unique_ptr<OrvDb> table(NumberTable(u"Poles", 120));
  return SavedImage(*table);
}

legacy_layer::Layer OlderLayer(const std::u16string& title, int points) {
  legacy_layer::Layer l = project_version6_test::SmallLayer(title);
  l.points.resize(static_cast<size_t>(points) + 1);
  for (int n = 1; n <= points; ++n) l.points[static_cast<size_t>(n)] = {1, 0, 500 + n, {n * 10, n * 3, 0}};
  return l;
}

Bytes LegacyTableBody() {
  legacy_fixture::Body body;
  body.title = u"旧表";
  body.fields = {{u"名称", 0, 12}, {u"幅員", 1, 16}};
  body.recordCount = 40;
  std::vector<std::u16string> names;
  std::vector<int32_t> widths;
  for (int r = 0; r <= 40; ++r) {
    names.push_back(u"道" + std::u16string(static_cast<size_t>(r % 4 + 1), u'a'));
    widths.push_back(r * 2);
  }
  body.columns.push_back(legacy_fixture::TextColumn(names, 16));
  body.columns.push_back(legacy_fixture::PlainColumn<int32_t>(widths));
  return body.Bytes();
}

Bytes LegacyProject() {
  legacy_project::Project p;
  p.title = u"旧版5の計画";
  legacy_project::Member layer;
  layer.inlineBytes = legacy_layer::WriteV5(OlderLayer(u"埋め込み", 60));
  p.layers.push_back(layer);
  legacy_project::Member second;
  second.inlineBytes = legacy_layer::WriteV5(OlderLayer(u"二つ目", 20));
  p.layers.push_back(second);
  p.renderParams.push_back(older_symbology::DxfRenderShaped());
  OrvDispMode mode;
  mode.SetTitle(u"旧表示");
  p.dispModes.push_back(SavedImage(mode));
  legacy_project::Member table;
  table.inlineBytes = LegacyTableBody();
  p.tables.push_back(table);
  p.tables.push_back(table);
  return legacy_project::Write(p);
}

Bytes Version4Project() {
  legacy_project::Version4 p;
  p.title = u"版4";
  legacy_project::Member layer;
  layer.inlineBytes = legacy_layer::WriteV5(OlderLayer(u"埋め込み", 60));
  p.layers.push_back(layer);
  layer.inlineBytes = legacy_layer::WriteV5(OlderLayer(u"二つ目", 20));
  p.layers.push_back(layer);
  p.renderParams.push_back(older_symbology::DxfRenderShaped());
  return legacy_project::WriteVersion4(p);
}

Bytes Version6Project() {
  v6_project::Project p;
  p.title = u"旧い計画";
  v6_project::Item layer;
  layer.inlineBytes = legacy_layer::WriteV6(OlderLayer(u"埋め込み", 60));
  layer.status = 1;
  p.layers.push_back(layer);
  layer.inlineBytes = legacy_layer::WriteV6(OlderLayer(u"二つ目", 20));
  p.layers.push_back(layer);
  std::unique_ptr<OrvDb> table(NumberTable(u"旧表", 30));
  v6_project::Item inlineTable;
  inlineTable.inlineBytes = SavedImage(*table);
  p.tables.push_back(inlineTable);
  p.tables.push_back(inlineTable);
  OrvDispMode mode;
  mode.SetTitle(u"表示1");
  p.dispModes.push_back(SavedImage(mode));
  p.renderParams.push_back(older_symbology::Layout600(
      {older_symbology::Pen600(u"Road", 1, older_symbology::VSymbol600({{1, 2}}, u"sym"))},
      {older_symbology::Brush600(u"Marsh", {})}));
  std::unique_ptr<OrvTin> tin = MakeTin({{0, 0, 10}, {100, 0, 20}, {100, 100, 30}, {0, 100, 40}}, {{1, 2, 3}, {1, 3, 4}});
  tin->SetTitle(u"旧TIN");
  Bytes tinSection = v6_project::Record64({0});
  for (int32_t word : {7, 0, -3})
    tinSection.insert(tinSection.end(), reinterpret_cast<const uint8_t*>(&word), reinterpret_cast<const uint8_t*>(&word) + 4);
  const Bytes tinBytes = SavedImage(*tin);
  tinSection.insert(tinSection.end(), tinBytes.begin(), tinBytes.end());
  p.sections[17].bytes = tinSection;
  return v6_project::Write(p);
}

// The older layouts keep no mark of a deleted record (its state byte alone
// says so) and the later table body no length of its own: a state byte
// damaged to "deleted", or a directory whose entries were wiped, reads as a
// smaller file that is whole. Their lost contents are counted, not held
// against them; lost members are, as in every layout.
struct FileKind {
  const char* name;
  Bytes bytes;
  Reader reader;
  bool marksDeletions;
};

std::vector<FileKind> FileKinds() {
  return {
      {"current project", CurrentProject(), ProjectReader(), true},
      {"legacy project", LegacyProject(), ProjectReader(), false},
      {"version-4 project", Version4Project(), ProjectReader(), false},
      {"version-6 project", Version6Project(), ProjectReader(), false},
      {"current layer", CurrentLayer(), LayerReader(), true},
      {"version-5 layer", legacy_layer::WriteV5(OlderLayer(u"旧", 120)), LayerReader(), false},
      {"version-6 layer", legacy_layer::WriteV6(OlderLayer(u"旧", 120)), LayerReader(), false},
      {"current table", CurrentTable(), TableReader(), true},
      {"legacy table", LegacyTableBody(), TableReader(), false},
  };
}

TEST(ProjectDamageRound, DamagedFilesOpenInBoundedMemoryAndNameWhatTheyLost) {
  TestScratch scratch;
  const int variants = VariantsPerKind(40);
  unsigned seed = 122;
  for (const FileKind& file : FileKinds()) {
    for (Damage kind : {Damage::kCut, Damage::kFlip, Damage::kByteRun, Damage::kZeroRun}) {
      SCOPED_TRACE(std::string(file.name) + ", " + DamageName(kind));
      const Round round = RunRound(scratch, "file", file.bytes, file.reader, kind, variants, ++seed);
      std::printf("[ damage   ] %-18s %-8s %5d variants: %5d opened, %5d failed with a code, %d without; "
                  "lost without a word: members in %d, contents in %d; points read as deleted in %d; peak %lld KB\n",
                  file.name, DamageName(kind), round.variants, round.opened, round.failedWithCode,
                  round.failedWithoutCode, round.unnamedMembers, round.unnamedContents, round.lookalikes,
                  static_cast<long long>(round.peak / 1024));
      std::string example, memberExample;
      for (const std::string& e : round.examples) example += e + "; ";
      for (const std::string& e : round.memberExamples) memberExample += e + "; ";
      EXPECT_EQ(round.unnamedMembers, 0) << memberExample;
      if (file.marksDeletions) EXPECT_EQ(round.unnamedContents, 0) << example;
      EXPECT_EQ(round.failedWithoutCode, 0) << example;
      EXPECT_LT(round.peak, kOpenBound);
    }
  }
}

}  // namespace project_damage_round

namespace project_damage_round {

// Where the stored point record at (x, y) begins (its position follows the
// state, the flag and the stamp, at 12).
size_t PointRecordAt(const Bytes& bytes, double x, double y) {
  uint8_t pattern[16];
  std::memcpy(pattern, &x, 8);
  std::memcpy(pattern + 8, &y, 8);
  const auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 16);
  return at == bytes.end() ? 0 : static_cast<size_t>(at - bytes.begin()) - 12;
}

// The crafted cases of the damaged-file round, each through the open
// command: a legacy project whose inline table gives a text field the width
// 0x7F7F7F80 (its values are never allocated: the table keeps its fields
// and is named), and a run of zero bytes over five point records of a
// project and of a layer (the five are named, so that a later save does
// not drop them unseen).
TEST(ProjectDamageRound, CraftedCasesNameWhatTheyLost) {
  TestScratch scratch;
  {
    legacy_project::Project p;
    p.title = u"幅";
    legacy_project::Member layer;
    layer.inlineBytes = legacy_layer::WriteV5(OlderLayer(u"埋め込み", 5));
    p.layers.push_back(layer);
    legacy_fixture::Body body;
    body.title = u"旧表";
    body.fields = {{u"名称", 0, 0x7F7F7F7C}, {u"幅員", 1, 16}};
    body.recordCount = 2;
    body.columns.push_back(legacy_fixture::TextColumn({u"", u"a", u"b"}, 16));
    body.columns.push_back(legacy_fixture::PlainColumn<int32_t>({0, 6, 12}));
    legacy_project::Member table;
    table.inlineBytes = body.Bytes();
    p.tables.push_back(table);
    TestScratch::WriteBytes(scratch.Path("wide.orv"), legacy_project::Write(p));
    PeakMemory memory;
    OrvMgr project(1);
    int code = -1;
    EXPECT_EQ(project.OpenFile(scratch.Wide("wide.orv"), &code, nullptr), 1) << code;
    if (memory.Valid()) EXPECT_LT(memory.Above(), 64ll << 20);
    std::printf("[ damage   ] text width 0x7F7F7F80: peak %lld KB\n", static_cast<long long>(memory.Above() / 1024));
    ASSERT_EQ(project.GetDbCount(), 1);
    EXPECT_EQ(project.GetDbAt(0)->GetFieldCount(), 2);
    EXPECT_EQ(project.GetDamagedMembers(), std::vector<std::u16string>{u"属性テーブル 1 番目（読めた部分のみ）"});
  }
  struct Case {
    const char* name;
    Bytes whole;
    bool project;
  } const cases[] = {
      {"project", CurrentProject(), true},
      {"layer", CurrentLayer(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = c.whole;
    const size_t at = PointRecordAt(bytes, 1000.0, -500.0);
    ASSERT_GT(at, 0u);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 5 * 36), 0);
    TestScratch::WriteBytes(scratch.Path("zeros"), bytes);
    int code = -1;
    if (c.project) {
      OrvMgr project(1);
      ASSERT_EQ(project.OpenFile(scratch.Wide("zeros"), &code, nullptr), 1) << code;
      EXPECT_EQ(code, 0);
      EXPECT_EQ(project.GetLayerAt(0)->GetCount(kOrvKindPoint, 0), 295);
      EXPECT_EQ(project.GetDamagedMembers(), std::vector<std::u16string>{u"レイヤー 1 番目（Poles）: ポイント 5 個"});
    } else {
      OrvLayer layer;
      code = 0;
      ASSERT_EQ(layer.OpenFile(scratch.Wide("zeros"), &code, nullptr), 1) << code;
      EXPECT_EQ(layer.GetCount(kOrvKindPoint, 0), 295);
      EXPECT_EQ(layer.GetDamagedObjects(), std::vector<std::u16string>{u"ポイント 5 個"});
    }
  }
  // A version-4 project whose directory entry of the symbol-setting list
  // was wiped to size 0 and offset 0 (what a project without the list
  // holds): the list still lies in bytes no part of the file claims, and
  // is named; a project that has no such list names nothing.
  {
    constexpr size_t kSymbolSetEntry = 496 + 524 + 8;
    Bytes wiped = Version4Project();
    std::fill_n(wiped.begin() + kSymbolSetEntry, 8, 0);
    // (The title's entry before it too: the list follows bytes that no
    // part claims either.)
    Bytes titleToo = wiped;
    std::fill_n(titleToo.begin() + kSymbolSetEntry - 8, 8, 0);
    legacy_project::Version4 bare;
    bare.title = u"版4";
    legacy_project::Member layer;
    layer.inlineBytes = legacy_layer::WriteV5(OlderLayer(u"埋め込み", 60));
    bare.layers.push_back(layer);
    struct Version4Case {
      const char* name;
      Bytes bytes;
      std::vector<std::u16string> named;
    } const version4[] = {
        {"entry wiped", wiped, {u"シンボル設定 すべて"}},
        {"title's entry too", titleToo, {u"シンボル設定 すべて"}},
        {"no list", legacy_project::WriteVersion4(bare), {}},
        {"whole", Version4Project(), {}},
    };
    for (const Version4Case& c : version4) {
      SCOPED_TRACE(c.name);
      TestScratch::WriteBytes(scratch.Path("v4"), c.bytes);
      OrvMgr project(1);
      int code = -1;
      ASSERT_EQ(project.OpenFile(scratch.Wide("v4"), &code, nullptr), 1) << code;
      EXPECT_EQ(project.GetLayerCount(), c.name == std::string("no list") ? 1 : 2);
      EXPECT_EQ(project.GetRenderParamsFolder()->CountItems(9999), c.name == std::string("whole") ? 1 : 0);
      EXPECT_EQ(project.GetDamagedMembers(), c.named);
    }
  }
  // The older layer layouts hold the lists of whole records only: a node or
  // a line whose state byte was damaged to "deleted" leaves its list in the
  // list area, and is named; one the user deleted (stored without its list)
  // names nothing.
  {
    // The stored node 1 and line 1 of the small layer, from their state
    // byte on: state, flag, stamp, then the node's position and arc count,
    // or the line's nodes, sides and vertex count.
    const Bytes node1 = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    const Bytes line1 = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0,
                         0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0};
    legacy_layer::Layer deleted = project_version6_test::SmallLayer(u"旧");
    deleted.arcs[1].state = 0;
    deleted.nodes[1].arcs.clear();
    deleted.nodes[2].arcs.clear();
    auto stateDamaged = [](Bytes bytes, const Bytes& record) {
      const auto at = std::search(bytes.begin(), bytes.end(), record.begin(), record.end());
      EXPECT_NE(at, bytes.end());
      if (at != bytes.end()) *at = 0;
      return bytes;
    };
    struct ListCase {
      const char* name;
      Bytes bytes;
      std::vector<std::u16string> named;
    };
    for (int layout : {5, 6}) {
      auto write = [layout](const legacy_layer::Layer& l) {
        return layout == 5 ? legacy_layer::WriteV5(l) : legacy_layer::WriteV6(l);
      };
      const Bytes whole = write(project_version6_test::SmallLayer(u"旧"));
      const ListCase cases[] = {
          {"line damaged to deleted", stateDamaged(whole, line1), {u"ライン 1 個"}},
          {"node damaged to deleted", stateDamaged(whole, node1), {u"ノード 1 個"}},
          {"line deleted", write(deleted), {}},
          {"whole", whole, {}},
      };
      for (const ListCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in version " + std::to_string(layout));
        TestScratch::WriteBytes(scratch.Path("lists"), c.bytes);
        OrvLayer layer;
        int code = 0;
        ASSERT_EQ(layer.OpenFile(scratch.Wide("lists"), &code, nullptr), 1) << code;
        EXPECT_EQ(code, 0);
        EXPECT_EQ(layer.GetDamagedObjects(), c.named);
      }
    }
  }
  // The whole files name nothing.
  TestScratch::WriteBytes(scratch.Path("whole"), CurrentProject());
  OrvMgr whole(1);
  int code = -1;
  ASSERT_EQ(whole.OpenFile(scratch.Wide("whole"), &code, nullptr), 1);
  EXPECT_TRUE(whole.GetDamagedMembers().empty());
}

}  // namespace project_damage_round
