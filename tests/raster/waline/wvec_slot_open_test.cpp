// Opening the layers of slot entries: files through the cache, missing files,
// tiled vector files and spatial-database entries.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "foundation/qy_file.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_waline_open.h"
#include "raster/waline/orv_wlayer.h"
#include "raster/waline/orv_wvec_slot.h"
#include "raster/waline/wvec_sql_source.h"
#include "waline_fixture.h"

#include <zlib.h>

TEST(WvecSlotOpen, AFileEntryOpensOnceThroughTheCacheAndAMissingOneClearsItsBit) {
  TestScratch scratch;
  auto layer = SmallLayer(u"roads");
  int code = 0;
  ASSERT_EQ(1, layer->SaveFile(scratch.Wide("roads.nav"), &code, nullptr));
  ASSERT_EQ(1, layer->SaveFile(scratch.Wide("roads.navzz"), &code, nullptr));
  OrvWaLine set;
  OrvWvecSlot& slot = *set.GetSlot(0);
  slot.AddOrReplaceLayerInfo(Entry(slot, scratch.Wide("roads.nav"), u"roads"));
  slot.AddOrReplaceLayerInfo(Entry(slot, scratch.Wide("gone.nav"), u"gone"));
  slot.AddOrReplaceLayerInfo(Entry(slot, scratch.Wide("roads.navzz"), u"zipped"));
  slot.AddOrReplaceLayerInfo(Entry(slot, scratch.Wide("parts.WNAV"), u"parts"));
  OrvLayer* opened = slot.OpenVectorFile(0, nullptr, nullptr);
  ASSERT_NE(nullptr, opened);
  EXPECT_EQ(2, opened->GetCount(kOrvKindArc, 1));
  EXPECT_EQ(kLayerInfoOpened, slot.GetLayerInfo(0)->state & kLayerInfoOpened);
  std::filesystem::remove(scratch.Path("roads.nav"));
  EXPECT_EQ(opened, slot.OpenVectorFile(0, nullptr, nullptr));
  slot.GetLayerInfo(1)->state = kLayerInfoOpened;
  EXPECT_EQ(nullptr, slot.OpenVectorFile(1, nullptr, nullptr));
  EXPECT_EQ(0, slot.GetLayerInfo(1)->state & kLayerInfoOpened);
  OrvLayer* zipped = slot.OpenVectorFile(2, nullptr, nullptr);
  ASSERT_NE(nullptr, zipped);
  EXPECT_EQ(1, zipped->GetCount(kOrvKindPoint, 1));
  EXPECT_EQ(nullptr, slot.OpenVectorFile(3, nullptr, nullptr));
  EXPECT_EQ(1, slot.IsWnavEntry(3));
  EXPECT_EQ(0, slot.IsWnavEntry(0));
  EXPECT_EQ(nullptr, slot.OpenVectorFile(4, nullptr, nullptr));
  EXPECT_EQ(2, set.GetCacheCount());
}

namespace {

// A server that holds one layer file, "roads.nav", and one that is no
// layer, "broken.nav"; the owner of the slots counts as a network project.
std::vector<uint8_t> g_served;
OrvBase* g_networkProject = nullptr;

CFile* Served(OrvBase* project, const std::u16string& path, uint32_t) {
  if (project != g_networkProject) return nullptr;
  if (path != u"roads.nav" && path != u"broken.nav") return nullptr;
  auto* file = new QyMemFile();
  LoadBytes(*file, path == u"roads.nav" ? g_served : std::vector<uint8_t>(64, 0x5A));
  return file;
}

}  // namespace

TEST(WvecSlotOpen, ANetworkProjectsEntryIsReadFromTheServersCopy) {
  auto layer = SmallLayer(u"roads");
  int code = 0;
  QyMemFile written;
  ASSERT_EQ(1, layer->SaveBinary(&written, &code, nullptr));
  g_served = MemoryBytes(written);
  TestScratch scratch;
  ProjectScope project(scratch.Wide("site/site.orv"));
  OrvBase& owner = *project.Get();
  g_networkProject = &owner;
  OrvWaLineProjectQueries queries = OrvGetWaLineProjectQueries();
  queries.isNetworkProject = [](OrvBase* project) { return project == g_networkProject ? 1 : 0; };
  queries.openNetworkFile = &Served;
  const OrvWaLineProjectQueries previous = OrvSetWaLineProjectQueries(queries);

  OrvWaLine set;
  set.SetOwnerProject(&owner);
  OrvWvecSlot& slot = *set.GetSlot(0);
  // A local file of the same name is not looked at.
  slot.AddOrReplaceLayerInfo(Entry(slot, u"roads.nav", u"roads"));
  slot.AddOrReplaceLayerInfo(Entry(slot, u"absent.nav", u"absent"));
  slot.AddOrReplaceLayerInfo(Entry(slot, u"broken.nav", u"broken"));
  OrvLayer* opened = slot.OpenVectorFile(0, nullptr, nullptr);
  ASSERT_NE(nullptr, opened);
  EXPECT_EQ(2, opened->GetCount(kOrvKindArc, 1));
  EXPECT_EQ(u"roads.nav", opened->GetPathName()) << "the entry's own name";
  EXPECT_EQ(&owner, opened->GetOwnerProject());
  EXPECT_EQ(kLayerInfoOpened, slot.GetLayerInfo(0)->state & kLayerInfoOpened);
  EXPECT_EQ(opened, slot.OpenVectorFile(0, nullptr, nullptr)) << "from the cache";
  // Nothing from the server: none, the entry's state left alone.
  slot.GetLayerInfo(1)->state = kLayerInfoOpened;
  EXPECT_EQ(nullptr, slot.OpenVectorFile(1, nullptr, nullptr));
  EXPECT_EQ(kLayerInfoOpened, slot.GetLayerInfo(1)->state & kLayerInfoOpened);
  // A file that is no layer clears the bit.
  slot.GetLayerInfo(2)->state = kLayerInfoOpened;
  EXPECT_EQ(nullptr, slot.OpenVectorFile(2, nullptr, nullptr));
  EXPECT_EQ(0, slot.GetLayerInfo(2)->state & kLayerInfoOpened);
  EXPECT_EQ(1, set.GetCacheCount());
  set.CacheClear();
  OrvSetWaLineProjectQueries(previous);
  g_networkProject = nullptr;
}

TEST(WvecSlotOpen, AddingALayerNeedsAPathAndHandsItToTheCache) {
  OrvWaLine set;
  OrvWvecSlot& slot = *set.GetSlot(1);
  auto unnamed = SmallLayer(u"x");
  EXPECT_EQ(-1, slot.AddLayer(unnamed.get(), 1));
  EXPECT_EQ(0, slot.GetLayerCount());
  auto tile = SmallLayer(u"16-58210-25803");
  tile->SetPathName(u"/cache/roads-16/16-58210-25803.nav");
  OrvLayer* raw = tile.release();
  EXPECT_EQ(0, slot.AddLayer(raw, 1));
  EXPECT_EQ(kLayerInfoOpened, slot.GetLayerInfo(0)->state);
  EXPECT_EQ(2, slot.GetLayerInfo(0)->arcCapacity);
  EXPECT_EQ(raw, slot.OpenVectorFile(0, nullptr, nullptr));
  _OrvLayerInfoSt copy;
  EXPECT_EQ(0, slot.FindLayerInfoByTitle(u"16-58210-25803", &copy));
  EXPECT_EQ(kLayerInfoCached, copy.Status & kLayerInfoCached);
  EXPECT_EQ(nullptr, OrvOpenLayerFile(u"@server\r\n", nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(nullptr, OrvOpenLayerFile(u"", nullptr, 0, nullptr, nullptr));
}

TEST(WvecSqlSource, EveryLineKeepsItsPlaceAndThePasswordIsScrambled) {
  OrvSqlSpatialSource source;
  source.server = u"db.example";
  source.database = u"gis";
  source.driver = u"SQLite3";
  source.table = u"roads";
  source.user = u"";  // an empty user name
  source.password = u"secret";
  source.flag = u"1";
  const std::u16string path = OrvMakeSqlSpatialEntry(source);
  EXPECT_EQ(std::u16string::npos, path.find(u"secret"));
  OrvSqlSpatialSource read;
  ASSERT_EQ(1, OrvSplitSqlSpatialEntry(path, &read));
  EXPECT_EQ(u"roads", read.table);
  EXPECT_EQ(u"", read.user);
  EXPECT_EQ(u"secret", read.password);
  EXPECT_EQ(u"1", read.flag);
  EXPECT_EQ(1, OrvSqlSpatialFlagOf(path));
  EXPECT_EQ(0, OrvSqlSpatialFlagOf(u"/data/roads.nav"));
  EXPECT_EQ(0, OrvSplitSqlSpatialEntry(u"@srv\r\ndb\r\ndrv\r\n", &read));
  EXPECT_EQ(0, OrvSqlSpatialFlagOf(u"@srv\r\ndb\r\ndrv\r\nt\r\nu\r\n\r\n"));
}

namespace {

OrvLayer* FakeLoader(const OrvSqlSpatialSource& source, const CoordBlock&, const double*, std::u16string* error) {
  if (source.table == u"broken") {
    *error = u"no such table";
    return nullptr;
  }
  auto layer = SmallLayer(u"db");
  return layer.release();
}

struct Sink : OrvLoadErrorSink {
  std::u16string text;
  void AddText(const std::u16string& t) override { text += t; }
};

}  // namespace

TEST(WvecSlotOpen, ADatabaseEntryIsReloadedOnlyWhenTheViewLeavesTheLoadedRectangle) {
  const OrvSqlSpatialLoader previous = OrvSetSqlSpatialLoader(&FakeLoader);
  OrvWaLine set;
  OrvWvecSlot& slot = *set.GetSlot(0);
  OrvSqlSpatialSource source;
  source.table = u"roads";
  source.flag = u"2";
  slot.AddOrReplaceLayerInfo(Entry(slot, OrvMakeSqlSpatialEntry(source), u"db"));
  source.table = u"broken";
  slot.AddOrReplaceLayerInfo(Entry(slot, OrvMakeSqlSpatialEntry(source), u"db2"));
  slot.GetLayerInfo(0)->coord.Type = 1;
  const double wide[4] = {0, 0, 100, 100};
  const double inside[4] = {10, 10, 90, 90};
  const double beyond[4] = {10, 10, 100.000001, 90};
  OrvLayer* first = slot.OpenVectorFile(0, wide, nullptr);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(u"2", first->GetParam(u"SQLSpatialFlag"));
  EXPECT_EQ(first, slot.OpenVectorFile(0, inside, nullptr));
  EXPECT_EQ(first, slot.OpenVectorFile(0, nullptr, nullptr));
  OrvLayer* again = slot.OpenVectorFile(0, beyond, nullptr);
  EXPECT_NE(nullptr, again);
  Sink sink;
  EXPECT_EQ(nullptr, slot.OpenVectorFile(1, wide, &sink));
  EXPECT_EQ(u"no such table", sink.text);
  OrvSetSqlSpatialLoader(previous);
}

namespace {

// A tiled vector file of parts in a row, each a small layer, deflated when asked.
std::u16string WriteWnav(TestScratch& scratch, const std::string& name, int parts, bool deflate, int32_t kind = 101,
                         int32_t version = 1792) {
  QyFile file;
  const std::u16string path = scratch.Wide(name);
  file.Open(path, CFile::modeCreate | CFile::modeReadWrite);
  OrvBlockHeader header(kind);
  header.SetVersion(version);
  header.WriteTo(&file);
  const uint64_t recordAt = file.GetPosition();
  std::vector<uint8_t> record(1808, 0);
  int32_t size = 1808, compressed = deflate ? 1 : 0;
  std::memcpy(record.data(), &size, 4);
  std::memcpy(record.data() + 4, &compressed, 4);
  file.Write(record.data(), 1808);
  std::vector<std::vector<uint8_t>> blocks;
  for (int i = 0; i < parts; ++i) {
    auto layer = SmallLayer(u"part", i * 200.0);
    QyMemFile memory;
    layer->SaveBinary(&memory, nullptr, nullptr, -1);
    std::vector<uint8_t> bytes = MemoryBytes(memory);
    if (deflate) {
      uLongf length = compressBound(static_cast<uLong>(bytes.size()));
      std::vector<uint8_t> packed(length);
      compress(packed.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()));
      packed.resize(length);
      bytes = packed;
    }
    blocks.push_back(bytes);
  }
  const uint64_t tableAt = file.GetPosition();
  std::vector<uint8_t> table(static_cast<size_t>(parts) * 256, 0);
  file.Write(table.data(), static_cast<unsigned>(table.size()));
  for (int i = 0; i < parts; ++i) {
    const int64_t at = static_cast<int64_t>(file.GetPosition());
    file.Write(blocks[static_cast<size_t>(i)].data(), static_cast<unsigned>(blocks[static_cast<size_t>(i)].size()));
    uint8_t* e = table.data() + 256 * i;
    const uint32_t signature = 0x0219A350;
    const int32_t stored = static_cast<int32_t>(blocks[static_cast<size_t>(i)].size());
    const double extent[4] = {i * 200.0 - 100, -100, i * 200.0 + 100, 100};
    const int32_t counts[4] = {4, 2, 0, 1};
    std::memcpy(e, &signature, 4);
    std::memcpy(e + 4, &stored, 4);
    std::memcpy(e + 12, &at, 8);
    std::memcpy(e + 20, extent, 32);
    std::memcpy(e + 52, counts, 16);
  }
  OrvBlockEntry entry;
  entry.count = parts;
  entry.length = static_cast<int64_t>(table.size());
  entry.offset = static_cast<int64_t>(tableAt);
  entry.StoreTo(record.data() + 272 + 24);
  file.Seek(static_cast<int64_t>(recordAt), CFile::begin);
  file.Write(record.data(), 1808);
  file.Seek(static_cast<int64_t>(tableAt), CFile::begin);
  file.Write(table.data(), static_cast<unsigned>(table.size()));
  file.Close();
  return path;
}

}  // namespace

TEST(WLayer, AHeaderOfKind101AndVersion1792OpensAndOthersDoNot) {
  TestScratch scratch;
  OrvWLayer good;
  ASSERT_EQ(1, good.Open(WriteWnav(scratch, "a.wnav", 3, false), 0));
  EXPECT_EQ(3, good.GetSubLayerCount());
  EXPECT_EQ(12, good.GetTotals()[0]);
  OrvWLayer older;
  EXPECT_EQ(0, older.Open(WriteWnav(scratch, "b.wnav", 1, false, 101, 1791), 0));
  OrvWLayer other;
  EXPECT_EQ(0, other.Open(WriteWnav(scratch, "c.wnav", 1, false, 100, 1792), 0));
  std::vector<int> found;
  // Touching the second part's left edge only still lists it.
  EXPECT_EQ(2, good.FindSubLayers(QyDRect(50, -10, 100, 10), &found));
  EXPECT_EQ((std::vector<int>{0, 1}), found);
  EXPECT_EQ(nullptr, good.GetSubLayer(3));
  OrvLayer* part = good.GetSubLayer(1);
  ASSERT_NE(nullptr, part);
  EXPECT_EQ(2, part->GetCount(kOrvKindArc, 1));
}

TEST(WLayer, SixtyFiveDeflatedPartsKeepTheLatestSixtyFour) {
  TestScratch scratch;
  OrvWLayer layer;
  ASSERT_EQ(1, layer.Open(WriteWnav(scratch, "many.wnav", 65, true), 0));
  OrvLayer* first = layer.GetSubLayer(0);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(1, first->GetCount(kOrvKindPoint, 1));
  for (int i = 1; i < 65; ++i) ASSERT_NE(nullptr, layer.GetSubLayer(i)) << i;
  EXPECT_EQ(64, layer.GetLoadedCount());
  OrvLayer* latest = layer.GetSubLayer(64);
  EXPECT_EQ(latest, layer.GetSubLayer(64));
  OrvLayer* again = layer.GetSubLayer(0);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(64, layer.GetLoadedCount());
}

TEST(WvecSlotOpen, AWnavEntryOpensItsPartsForTheView) {
  TestScratch scratch;
  WriteWnav(scratch, "parts.wnav", 4, true);
  OrvWaLine set;
  OrvWvecSlot& slot = *set.GetSlot(0);
  slot.AddOrReplaceLayerInfo(Entry(slot, scratch.Wide("parts.wnav"), u"parts"));
  std::vector<int> parts = {99};
  const double view[4] = {250, -50, 450, 50};
  EXPECT_EQ(3, slot.QueryWnavParts(0, view, &parts));
  EXPECT_EQ((std::vector<int>{99, 1, 2}), parts);
  OrvLayer* part = slot.GetWnavPart(0, 2);
  ASSERT_NE(nullptr, part);
  EXPECT_EQ(2, part->GetCount(kOrvKindArc, 1));
  EXPECT_EQ(1, set.GetCacheCount());
  EXPECT_EQ(nullptr, slot.GetWnavPart(0, 9));
  EXPECT_EQ(3, slot.QueryWnavParts(5, view, &parts));
}
