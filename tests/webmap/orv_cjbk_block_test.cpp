// Block forms of the web-tile background and of its tile layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_le.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "webmap/orv_cjbk.h"
#include "../support/replay_cases.h"
#include "../support/test_scratch.h"
#include "../support/test_dib.h"
#include "web_tile_block_target.h"

namespace {

std::vector<uint8_t> Bytes(QyMemFile& file) {
  std::vector<uint8_t> out(file.GetLength());
  file.SeekToBegin();
  file.Read(out.data(), static_cast<unsigned>(out.size()));
  return out;
}

// A shown overlay with a 3 by 2 picture.
std::unique_ptr<OrvScreenOverlay> Overlay(const std::u16string& name, double rotation) {
  auto overlay = std::make_unique<OrvScreenOverlay>();
  PackedDib* picture = test_support::MakeDib24(3, 2, [](int, int) { return 0x404040u; });
  overlay->SetShown(1);
  overlay->SetImage(picture, 0, 0);
  overlay->SetName(name);
  overlay->SetImagePath(name + u".png");
  overlay->SetRotation(rotation);
  overlay->SetScreenAnchorUnits(2, 1);
  return overlay;
}

}  // namespace

TEST(CjbkBlock, EmptyBackgroundIsTheBareHeader) {
  OrvCJBK background;
  QyMemFile file;
  ASSERT_EQ(1, background.SaveBinary(&file, nullptr, nullptr));
  const auto bytes = Bytes(file);
  ASSERT_EQ(684u, bytes.size());
  EXPECT_EQ(684, orv_le::GetI32(bytes.data()));
  EXPECT_EQ(300, orv_le::GetI32(bytes.data() + 4));
  for (int i = 44; i < 428; ++i) EXPECT_EQ(0, bytes[i]) << i;
  EXPECT_EQ(0x4430, orv_le::GetI32(bytes.data() + 428));
  EXPECT_EQ(0x410, orv_le::GetI32(bytes.data() + 472));
  EXPECT_EQ(1, orv_le::GetI32(bytes.data() + 20));
  EXPECT_EQ(0, orv_le::GetI32(bytes.data() + 464));
  for (int i = 496; i < 684; ++i) EXPECT_EQ(0, bytes[i]) << i;
}

TEST(CjbkBlock, EverySectionRoundTripsAtAnOffset) {
  OrvCJBK a;
  a.ServiceKind = 10;
  a.CentreLineLayers = 5;
  a.Mono = 1;
  a.GammaLevel = 40;
  a.Alpha = 20;
  a.BlendMode = 2;
  a.BlendLevel = 128;
  a.storedWord468 = 77;
  a.storedWords32[2] = -3;
  a.SetTileFolder(u"/data/tiles", 1);
  a.SetParam(u"@Key", u"値");
  OverlayLinkLayer link;
  link.shown = 1;
  link.linkKind = 2;
  link.title = u"KML";
  link.url = u"http://127.0.0.1/a.kml";
  link.region[2] = 140.5;
  link.screenOverlays.push_back(Overlay(u"logo", 12.5));
  link.screenOverlays.push_back(Overlay(u"凡例", -90));
  a.OverlayLinks.push_back(std::move(link));
  OverlayLinkLayer unnamed;  // no URL: not read back
  a.OverlayLinks.push_back(std::move(unnamed));
  GsiTileLayer layer;
  layer.name = u"@base";
  layer.ids[16] = {u"std-2", u"@up"};
  layer.ids[3] = {u"std-6"};
  a.TileLayers.push_back(layer);
  a.TileLayers.push_back(GsiTileLayer());
  WebTileLayer web;
  web.title = u"Web";
  web.source = u"http://127.0.0.1/{z}/{x}/{y}.png";
  web.parameter = u".png";
  web.pairOne[0] = 3;
  web.pairOne[1] = 17;
  web.pairTwo[0] = 9;
  web.word = 42;
  a.WebTileLayers.push_back(web);

  QyMemFile file;
  const uint8_t lead[7] = {1, 2, 3, 4, 5, 6, 7};
  file.Write(lead, 7);  // the block starts inside a project file
  ASSERT_EQ(1, a.SaveBinary(&file, nullptr, nullptr));
  const auto bytes = Bytes(file);
  EXPECT_EQ(1 + 2, orv_le::GetI32(bytes.data() + 7 + 464));  // the folder's mark
  file.Seek(7, CFile::begin);
  OrvCJBK b;
  ASSERT_EQ(1, b.LoadBinary(&file, nullptr, nullptr));
  EXPECT_EQ(10, b.ServiceKind);
  EXPECT_EQ(5, b.CentreLineLayers);
  EXPECT_EQ(40, b.GammaLevel);
  EXPECT_EQ(77, b.storedWord468);
  EXPECT_EQ(-3, b.storedWords32[2]);
  EXPECT_EQ(u"/data/tiles/", b.GetTileFolder());
  EXPECT_EQ(1, b.GetTileFolderMode());  // the mark is not kept
  EXPECT_EQ(u"値", b.GetParam(u"@Key"));
  ASSERT_EQ(1u, b.OverlayLinks.size());
  EXPECT_EQ(u"http://127.0.0.1/a.kml", b.OverlayLinks[0].url);
  EXPECT_EQ(140.5, b.OverlayLinks[0].region[2]);
  const auto& overlays = b.OverlayLinks[0].screenOverlays;
  ASSERT_EQ(2u, overlays.size());
  EXPECT_EQ(u"logo", overlays[0]->GetName());
  EXPECT_EQ(u"logo.png", overlays[0]->ImagePath());
  EXPECT_EQ(12.5, overlays[0]->Rotation());
  EXPECT_EQ(2, overlays[0]->ScreenXUnits());
  EXPECT_EQ(u"凡例", overlays[1]->GetName());
  EXPECT_EQ(-90, overlays[1]->Rotation());
  ASSERT_NE(nullptr, overlays[1]->GetImage());
  EXPECT_EQ(3, overlays[1]->GetImage()->biWidth);
  EXPECT_TRUE(overlays[1]->IsValid());
  ASSERT_EQ(2u, b.TileLayers.size());
  EXPECT_TRUE(b.TileLayers[0] == layer);
  ASSERT_EQ(1u, b.WebTileLayers.size());
  EXPECT_EQ(u"Web", b.WebTileLayers[0].title);
  EXPECT_EQ(3, b.WebTileLayers[0].pairOne[0]);
  EXPECT_EQ(17, b.WebTileLayers[0].pairOne[1]);
  EXPECT_EQ(9, b.WebTileLayers[0].pairTwo[0]);
  EXPECT_EQ(42, b.WebTileLayers[0].word);
  EXPECT_EQ(0, b.IsModified());
}

TEST(CjbkBlock, ShortOrForeignHeaderLeavesTheObjectAlone) {
  QyMemFile file;
  std::vector<uint8_t> header(684, 0);
  orv_le::PutI32(header.data(), 683);
  file.Write(header.data(), 684);
  file.SeekToBegin();
  OrvCJBK b;
  b.Mono = 9;
  EXPECT_EQ(0, b.LoadBinary(&file, nullptr, nullptr));
  EXPECT_EQ(9, b.Mono);
  QyMemFile shortFile;
  shortFile.Write(header.data(), 100);
  shortFile.SeekToBegin();
  EXPECT_EQ(0, b.LoadBinary(&shortFile, nullptr, nullptr));
}

// Counts changed by damage to the directory (the overlay links, the tile
// layers and the web tile layers at 44, 68 and 92) never size a table or a
// loop beyond the bytes the file holds: the read ends at once with no item.
TEST(CjbkBlock, DamagedCountsReadNoItemsBeyondTheFile) {
  OrvCJBK good;
  QyMemFile saved;
  ASSERT_EQ(1, good.SaveBinary(&saved, nullptr, nullptr));
  for (int entry : {0, 1, 2}) {
    SCOPED_TRACE(entry);
    std::vector<uint8_t> bytes = Bytes(saved);
    orv_le::PutI32(bytes.data() + 44 + 24 * entry, 0x7FFFFFFF);
    orv_le::PutI64(bytes.data() + 44 + 24 * entry + 16, 684);
    QyMemFile file;
    file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    file.SeekToBegin();
    OrvCJBK b;
    b.LoadBinary(&file, nullptr, nullptr);
    EXPECT_TRUE(b.OverlayLinks.empty());
    EXPECT_TRUE(b.TileLayers.empty());
    EXPECT_TRUE(b.WebTileLayers.empty());
  }
}

// Offsets and lengths changed by damage to their largest and smallest values
// (read with the sanitizers, an overflow of their sums stops the test) send
// no read outside the file and read no item.
TEST(CjbkBlock, DamagedOffsetsAndLengthsReadNothingOutsideTheFile) {
  OrvCJBK good;
  QyMemFile saved;
  ASSERT_EQ(1, good.SaveBinary(&saved, nullptr, nullptr));
  const int64_t values[] = {INT64_MAX, INT64_MAX - 100, INT64_MIN, -1, 1LL << 62};
  for (int entry : {0, 1, 2})
    for (int64_t offset : values)
      for (int64_t length : {int64_t{8}, INT64_MAX}) {
        SCOPED_TRACE(std::to_string(entry) + " " + std::to_string(offset) + " " + std::to_string(length));
        std::vector<uint8_t> bytes = Bytes(saved);
        orv_le::PutI32(bytes.data() + 44 + 24 * entry, 1);
        orv_le::PutI64(bytes.data() + 44 + 24 * entry + 8, length);
        orv_le::PutI64(bytes.data() + 44 + 24 * entry + 16, offset);
        QyMemFile file;
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        file.SeekToBegin();
        OrvCJBK b;
        b.LoadBinary(&file, nullptr, nullptr);
        EXPECT_TRUE(b.OverlayLinks.empty());
        EXPECT_TRUE(b.TileLayers.empty());
        EXPECT_TRUE(b.WebTileLayers.empty());
      }
}

// A KML link holding two screen overlays, "one" and "two".
OverlayLinkLayer TwoOverlayLinkLayer() {
  OverlayLinkLayer link;
  link.shown = 1;
  link.title = u"KML";
  link.url = u"http://127.0.0.1/a.kml";
  link.screenOverlays.push_back(Overlay(u"one", 0));
  link.screenOverlays.push_back(Overlay(u"two", 0));
  return link;
}

// A background of that one link, as the writer puts it; the start of the
// link's overlay table is answered.
std::vector<uint8_t> TwoOverlayLink(int64_t* tableAt) {
  OrvCJBK background;
  background.OverlayLinks.push_back(TwoOverlayLinkLayer());
  QyMemFile file;
  background.SaveBinary(&file, nullptr, nullptr);
  // version, shown, opacity, two texts, three words, the rectangle, the count
  *tableAt = 684 + 12 + (4 + 2 * 3) + (4 + 2 * 22) + 12 + 32 + 4;
  return Bytes(file);
}

// The overlay table of a link names where each screen overlay lies. Damaged
// or crafted entries that point back over what was read (the element's own
// start, the table itself, the overlay before), outside the file, or at
// offsets whose sums overflow are passed over; the others are read. A table
// that sent the reader back to its element's start, under a directory count
// of 2^31 - 1, once kept it reading the same element for a minute.
TEST(CjbkBlock, CraftedOverlayTablesOnlyReadForward) {
  int64_t tableAt = 0;
  const std::vector<uint8_t> sound = TwoOverlayLink(&tableAt);
  const int64_t first = orv_le::GetI64(sound.data() + tableAt + 8);
  const int32_t firstLength = orv_le::GetI32(sound.data() + tableAt);
  ASSERT_EQ(first, 32);  // the overlays follow the two-entry table
  struct Entry {
    int64_t offset;
    int32_t length;
  };
  struct Case {
    const char* name;
    Entry one, two;  // a length of -2 keeps the written entry
    std::vector<std::u16string> read;
  };
  const Entry kept{0, -2};
  const Case cases[] = {
      {"as written", kept, kept, {u"one", u"two"}},
      {"back to the element's start", {684 - tableAt, 0}, kept, {u"two"}},
      {"into the table", {0, 16}, kept, {u"two"}},
      {"second over the first", kept, {first, firstLength}, {u"one"}},
      {"largest offset", {INT64_MAX, 8}, kept, {u"two"}},
      {"offset overflowing with the length", {INT64_MAX - 4, 8}, kept, {u"two"}},
      {"smallest offset", {INT64_MIN, 8}, {INT64_MIN + 1, INT32_MAX}, {}},
      {"beyond the file", kept, {first + firstLength, INT32_MAX}, {u"one"}},
      {"negative length", {first, -1}, kept, {u"two"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = sound;
    orv_le::PutI32(bytes.data() + 44, 0x7FFFFFFF);  // the directory's count of links
    const Entry* entries[2] = {&c.one, &c.two};
    for (int i = 0; i < 2; ++i) {
      if (entries[i]->length == -2) continue;
      orv_le::PutI32(bytes.data() + tableAt + 16 * i, entries[i]->length);
      orv_le::PutI64(bytes.data() + tableAt + 16 * i + 8, entries[i]->offset);
    }
    QyMemFile file(bytes.data(), bytes.size(), 0, false);
    OrvCJBK b;
    ASSERT_EQ(1, b.LoadBinary(&file, nullptr, nullptr));
    ASSERT_FALSE(b.OverlayLinks.empty());
    EXPECT_EQ(u"http://127.0.0.1/a.kml", b.OverlayLinks[0].url);
    std::vector<std::u16string> names;
    for (const auto& overlay : b.OverlayLinks[0].screenOverlays)
      if (overlay->IsValid()) names.push_back(overlay->GetName());
    EXPECT_EQ(c.read, names);
    EXPECT_LE(file.GetPosition(), bytes.size());
  }
}

// The inputs the block fuzzer keeps read without a fault; the crafted
// block whose overlay table seeks back reads its one link once, and the
// seed reads its link and web tile layer.
TEST(CjbkBlock, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "web_tile_block_cases";
  EXPECT_GE(ReplayCases(folder, [](const uint8_t* data, size_t size) { webmap_test::RunWebTileBlock(data, size); }),
            2);
  auto read = [&](const char* name, OrvCJBK* b) {
    std::ifstream in(folder / name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QyMemFile file(bytes.data(), bytes.size(), 0, false);
    return b->LoadBinary(&file, nullptr, nullptr);
  };
  OrvCJBK crafted;
  ASSERT_EQ(1, read("overlay-table-seeks-back", &crafted));
  ASSERT_EQ(1u, crafted.OverlayLinks.size());
  EXPECT_EQ(u"http://127.0.0.1/a.kml", crafted.OverlayLinks[0].url);
  EXPECT_EQ(139.0, crafted.OverlayLinks[0].region[0]);
  EXPECT_TRUE(crafted.OverlayLinks[0].screenOverlays.empty());
  OrvCJBK seed;
  ASSERT_EQ(1, read("seed-link-and-web-layer", &seed));
  ASSERT_EQ(1u, seed.OverlayLinks.size());
  ASSERT_EQ(1u, seed.WebTileLayers.size());
  EXPECT_EQ(u"http://127.0.0.1/{z}/{x}/{y}.png", seed.WebTileLayers[0].source);
  EXPECT_EQ(u"Web", seed.WebTileLayers[0].title);
}

// The crafted link's block in a project of ours (sections 44 and 49 read
// the background through the same reader): the project opens with the link
// read once and the table beside it whole.
TEST(CjbkBlock, AProjectHoldingACraftedBackgroundOpens) {
  TestScratch scratch;
  const OrvWebTileMaker previous = OrvSetWebTileMaker(&OrvMakeWebTileBackground);
  std::vector<uint8_t> block;
  {
    OrvMgr project(1);
    auto* layer = new OrvLayer;
    layer->SetTitle(u"degrees");
    layer->Block().Type = kCoordDegrees;
    layer->Recompute();
    project.AddLayer(layer);
    project.RebuildLayerList();
    auto* table = new OrvDb;
    table->SetTitle(u"Records");
    table->AttachField(new OrvDbField(1));
    table->SetRecordCount(20000);
    for (int r = 1; r <= 20000; ++r) table->SetCellInt(0, r, r);
    project.AddDb(table);
    auto* background = dynamic_cast<OrvCJBK*>(project.GetWebTileBackground());
    ASSERT_NE(nullptr, background);
    background->OverlayLinks.push_back(TwoOverlayLinkLayer());
    int code = 0;
    ASSERT_EQ(1, project.SaveFile(scratch.Wide("crafted.orv"), &code, nullptr)) << code;
    QyMemFile own;
    background->SaveBinary(&own, nullptr, nullptr);
    block = Bytes(own);
  }
  std::vector<uint8_t> bytes = TestScratch::ReadBytes(scratch.Path("crafted.orv"));
  EXPECT_GT(bytes.size(), 60000u);
  const auto at = std::search(bytes.begin(), bytes.end(), block.begin(), block.end());
  ASSERT_NE(bytes.end(), at);
  uint8_t* start = &*at;
  int64_t tableAt = 0;
  TwoOverlayLink(&tableAt);
  orv_le::PutI32(start + 44, 0x7FFFFFFF);
  orv_le::PutI32(start + tableAt, 0);
  orv_le::PutI64(start + tableAt + 8, 684 - tableAt);
  TestScratch::WriteBytes(scratch.Path("crafted.orv"), bytes);

  OrvMgr opened(1);
  int code = 0;
  EXPECT_EQ(1, opened.OpenFile(scratch.Wide("crafted.orv"), &code, nullptr)) << code;
  auto* background = dynamic_cast<OrvCJBK*>(opened.GetWebTileBackground());
  ASSERT_NE(nullptr, background);
  ASSERT_FALSE(background->OverlayLinks.empty());
  EXPECT_EQ(u"http://127.0.0.1/a.kml", background->OverlayLinks[0].url);
  ASSERT_EQ(1u, background->OverlayLinks[0].screenOverlays.size());
  EXPECT_EQ(u"two", background->OverlayLinks[0].screenOverlays[0]->GetName());
  ASSERT_EQ(1, opened.GetDbCount());
  EXPECT_EQ(20000, opened.GetDbAt(0)->GetCount(0));
  OrvSetWebTileMaker(previous);
}

TEST(CjbkBlock, OlderWebTileLayerKeepsItsDefaults) {
  // A version-1 element: three words, the settings block, source and
  // parameter; no title.
  QyMemFile element;
  auto put = [&](int32_t v) {
    uint8_t b[4];
    orv_le::PutI32(b, v);
    element.Write(b, 4);
  };
  put(1);
  put(1);
  put(255);
  put(0);
  uint8_t settings[20] = {};
  orv_le::PutU32(settings, 0x0509);  // ignored before version 2
  element.Write(settings, 20);
  const char16_t src[] = u"http://x/{z}/{x}/{y}";
  put(20);
  element.Write(src, 40);
  put(0);
  const auto body = Bytes(element);

  // Wrap it in a block whose directory entry 2 points at a one-entry table.
  std::vector<uint8_t> block(684 + 8, 0);
  orv_le::PutI32(block.data(), 684);
  orv_le::PutI32(block.data() + 44 + 2 * 24, 1);
  orv_le::PutI64(block.data() + 44 + 2 * 24 + 8, 8 + static_cast<int64_t>(body.size()));
  orv_le::PutI64(block.data() + 44 + 2 * 24 + 16, 684);
  orv_le::PutI64(block.data() + 684, 692);
  block.insert(block.end(), body.begin(), body.end());
  QyMemFile file;
  file.Write(block.data(), static_cast<unsigned>(block.size()));
  file.SeekToBegin();
  OrvCJBK b;
  ASSERT_EQ(1, b.LoadBinary(&file, nullptr, nullptr));
  ASSERT_EQ(1u, b.WebTileLayers.size());
  const WebTileLayer& l = b.WebTileLayers[0];
  EXPECT_EQ(1, l.pairOne[0]);
  EXPECT_EQ(18, l.pairOne[1]);
  EXPECT_EQ(0, l.pairTwo[0]);
  EXPECT_EQ(0, l.word);
  EXPECT_TRUE(l.title.empty());
  EXPECT_EQ(u"http://x/{z}/{x}/{y}", l.source);
}

TEST(TileLayerBlock, EmptyLayerIs528BytesAndOlderFormReadsOneIdPerZoom) {
  GsiTileLayer empty;
  QyMemFile file;
  empty.WriteBlock(&file);
  EXPECT_EQ(528u, file.GetLength());
  file.SeekToBegin();
  GsiTileLayer back;
  back.ids[4] = {u"stale"};
  ASSERT_EQ(1, back.ReadBlock(&file));
  EXPECT_TRUE(back == empty);

  // Version 1: each zoom entry is the text entry of a single id.
  std::vector<uint8_t> old(528, 0);
  orv_le::PutI32(old.data(), 528);
  orv_le::PutI32(old.data() + 4, 1);
  const char16_t id[] = u"pale-2";
  std::vector<uint8_t> text(4 + 12);
  orv_le::PutI32(text.data(), 6);
  std::memcpy(text.data() + 4, id, 12);
  // zoom 15 -> the string at 528
  orv_le::PutI32(old.data() + 32 + 15 * 16, 16);
  orv_le::PutI32(old.data() + 32 + 15 * 16 + 4, 6);
  orv_le::PutI64(old.data() + 32 + 15 * 16 + 8, 528);
  old.insert(old.end(), text.begin(), text.end());
  QyMemFile oldFile;
  oldFile.Write(old.data(), static_cast<unsigned>(old.size()));
  oldFile.SeekToBegin();
  GsiTileLayer read;
  ASSERT_EQ(1, read.ReadBlock(&oldFile));
  EXPECT_EQ(std::vector<std::u16string>{u"pale-2"}, read.ids[15]);
  EXPECT_TRUE(read.ids[14].empty());

  QyMemFile bad;
  std::vector<uint8_t> wrong(528, 0);
  orv_le::PutI32(wrong.data(), 527);
  bad.Write(wrong.data(), 528);
  bad.SeekToBegin();
  GsiTileLayer untouched;
  untouched.name = u"kept";
  EXPECT_EQ(0, untouched.ReadBlock(&bad));
  EXPECT_EQ(u"kept", untouched.name);
}

TEST(CjbkObject, CaptionFolderAndSelection) {
  OrvCJBK b;
  EXPECT_TRUE(b.GetCaption().empty());
  EXPECT_TRUE(b.GetCaption().empty());
  b.SetMapSetTitle(u"標準地図");
  b.SetCaptionLevel(16);
  EXPECT_EQ(u"標準地図 (Zoomレベル 16）", b.GetCaption());
  b.SetCaptionLevel(12);
  EXPECT_EQ(u"標準地図 (Zoomレベル 16）", b.GetCaption());  // made once, kept
  b.SetTileFolder(u"/t", 3);
  EXPECT_EQ(u"/t/", b.GetTileFolder());
  b.SetTileFolder(OrvCJBK::kTileFolderModeOnly, 5);
  EXPECT_EQ(5, b.GetTileFolderMode());
  EXPECT_EQ(u"/t/", b.GetTileFolder());
  b.SetTileFolder(u"", 7);
  EXPECT_EQ(0, b.GetTileFolderMode());
  EXPECT_TRUE(b.GetTileFolder().empty());
  b.ServiceKind = 10;
  b.LegacyBandSelect = 0;
  b.LegacyStyle = 0;
  EXPECT_EQ(0, b.HasMapSelection());
  b.ServiceKind = 1;
  EXPECT_EQ(1, b.HasMapSelection());
}
