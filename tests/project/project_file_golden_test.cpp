// The binary project image of a small project, compared byte for byte with
// an image assembled here from the fixed layout: the project header with its
// section directory, the layer list head, item tables, table records, the
// folder block form, the display modes and the web-tile background. The member images inside
// (tables, rendering parameters, folder attribute objects, the wide-area
// image set) and the framework
// blocks (script, parameter, memory-block and access blocks) are their own
// classes' forms and are taken from those classes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "project/folder_tree.h"
#include "project/orv_carried_member.h"
#include "layers/orv_disp_mode.h"
#include "project/orv_mgr.h"
#include "project/orv_print_info_member.h"
#include "project/orv_web_tile_member.h"
#include "raster/orv_wai.h"
#include "raster/waline/orv_waline.h"
#include "render/symbology/render_params.h"
#include "../support/block_save_stamps.h"

namespace {

std::vector<uint8_t> Bytes(CFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

std::vector<uint8_t> Saved(OrvBase* object) {
  QyMemFile file;
  if (object) object->SaveBinary(&file, nullptr, nullptr);
  return Bytes(file);
}

struct Image {
  std::vector<uint8_t> bytes;
  OrvBlockEntry dir[64];

  size_t Pos() const { return bytes.size(); }
  void Put(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
  void I32(int32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    bytes.insert(bytes.end(), b, b + 4);
  }
  void I64(int64_t v) {
    uint8_t b[8];
    std::memcpy(b, &v, 8);
    bytes.insert(bytes.end(), b, b + 8);
  }
  void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
  void Utf16(const std::u16string& s) {
    for (char16_t c : s) {
      bytes.push_back(static_cast<uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
  }
  void Entry(size_t at, int32_t count, int64_t length, int64_t offset) {
    std::memcpy(&bytes[at], &count, 4);
    std::memset(&bytes[at + 4], 0, 4);
    std::memcpy(&bytes[at + 8], &length, 8);
    std::memcpy(&bytes[at + 16], &offset, 8);
  }
  void Section(int code, int32_t count, size_t start) {
    dir[code].count = count;
    dir[code].offset = static_cast<int64_t>(start);
    dir[code].length = static_cast<int64_t>(Pos() - start);
  }
  // A framework block writer's output at the image's end, with its entry.
  template <class Write>
  void Block(int code, Write write) {
    QyMemFile file;
    OrvBlockEntry entry;
    write(&file, &entry, -static_cast<int64_t>(Pos()));
    Put(Bytes(file));
    dir[code] = entry;
  }
  // First pass record of a folder.
  void TreeRecord(int32_t subfolders, int32_t items, const std::u16string& title) {
    I32(64);
    I32(subfolders);
    I32(items);
    I32(static_cast<int32_t>(title.size()));
    I32(1);
    Zeros(44);
    Utf16(title);
  }
  void ObjectsRecord(int32_t subfolders) {
    I32(64);
    I32(subfolders);
    Zeros(56);
  }
};

std::unique_ptr<OrvDb> MakeTable(const char16_t* title, int records) {
  auto table = std::make_unique<OrvDb>();
  table->SetTitle(title);
  table->AttachField(new OrvDbField(1));
  table->SetRecordCount(records);
  for (int r = 1; r <= records; ++r) table->SetCellInt(0, r, r * 11);
  return table;
}

std::vector<uint8_t> Expected(OrvMgr& project, const std::vector<uint8_t>& actual, size_t blockHeaderLength) {
  Image g;
  g.Put(std::vector<uint8_t>(actual.begin(), actual.begin() + static_cast<long>(blockHeaderLength)));
  const size_t header = g.Pos();
  g.Zeros(1568);
  const std::u16string title = project.GetTitle();

  size_t start = g.Pos();
  g.I32(static_cast<int32_t>(title.size()));
  g.Utf16(title);
  g.Section(0, static_cast<int32_t>(title.size()), start);

  start = g.Pos();  // layer list: head, item table, the layer record and image
  OrvLayer* layer = project.GetLayerAt(0);
  g.I32(64);
  g.I32(0);
  g.I32(1);
  g.Zeros(52);
  const size_t layerTable = g.Pos();
  g.Zeros(24);
  const size_t layerAt = g.Pos();
  g.I32(64);
  g.I32(layer->GetStatus());
  g.I32(0);
  g.I32(0);
  g.I32(0);
  g.I32(layer->GetAccessFlags());
  g.I32(0);
  g.Zeros(36);
  g.Put(Saved(layer));
  g.Entry(layerTable, 1, static_cast<int64_t>(g.Pos() - layerAt), static_cast<int64_t>(layerAt));
  g.Section(1, 1, start);

  start = g.Pos();
  g.TreeRecord(0, 1, title);
  g.ObjectsRecord(0);
  g.Put(Saved(project.GetLayerFolder()->GetAttributeObject()));
  g.Section(2, 2, start);

  RenderParams* roads = project.FindRenderParams(u"Roads");
  start = g.Pos();
  g.Zeros(24);
  const size_t roadsAt = g.Pos();
  g.Put(Saved(roads));
  g.Entry(start, 1, static_cast<int64_t>(g.Pos() - roadsAt), static_cast<int64_t>(roadsAt));
  g.Section(3, 1, start);

  start = g.Pos();
  g.TreeRecord(0, 1, title);
  g.ObjectsRecord(0);
  g.Put(Saved(project.GetRenderParamsFolder()->GetAttributeObject()));
  g.Section(4, 2, start);

  start = g.Pos();  // the current display mode, then the carried ones of the folder
  const std::vector<OrvCarriedMember*> modes = project.GetCarriedSection(5);
  g.Zeros(24 * (1 + modes.size()));
  {
    const size_t at = g.Pos();
    g.Put(Saved(project.GetDispMode()));
    g.Entry(start, 1, static_cast<int64_t>(g.Pos() - at), static_cast<int64_t>(at));
  }
  for (size_t i = 0; i < modes.size(); ++i) {
    const size_t at = g.Pos();
    g.Put(modes[i]->GetBytes());
    g.Entry(start + 24 * (i + 1), modes[i]->GetKind(), static_cast<int64_t>(g.Pos() - at),
            static_cast<int64_t>(at));
  }
  g.Section(5, static_cast<int32_t>(1 + modes.size()), start);

  start = g.Pos();
  g.Put(Saved(project.GetSystemPaletteCached()));
  g.Section(6, 1, start);

  start = g.Pos();  // the system environment record
  {
    QyMemFile env;
    project.SysEnv().Write(&env);
    g.Put(Bytes(env));
  }
  g.Section(7, 1, start);

  start = g.Pos();  // tables: Poles in the root, Holes in "Sub"
  g.Zeros(48);
  OrvDb* tables[2] = {project.FindDb(u"Poles"), project.FindDb(u"Sub\\Holes")};
  for (int i = 0; i < 2; ++i) {
    const size_t at = g.Pos();
    g.I32(64);
    g.I32(tables[i]->GetStatus());
    g.I32(0);
    g.I32(0);
    g.I32(0);
    g.I32(tables[i]->GetAccessFlags());
    g.Zeros(40);
    g.Put(Saved(tables[i]));
    g.Entry(start + 24 * static_cast<size_t>(i), 1, static_cast<int64_t>(g.Pos() - at), static_cast<int64_t>(at));
  }
  g.Section(8, 2, start);

  start = g.Pos();
  OrvFolder<OrvDb>* root = project.GetDbFolder();
  OrvFolder<OrvDb>* sub = root->GetSubfolderAt(0);
  g.TreeRecord(1, 1, title);
  g.TreeRecord(0, 1, u"Sub");
  const size_t p0 = g.Pos();
  g.ObjectsRecord(1);
  g.Put(Saved(root->GetAttributeObject()));
  const size_t distanceAt = g.Pos();
  g.I32(0);
  const int32_t distance = static_cast<int32_t>(g.Pos() - p0);
  std::memcpy(&g.bytes[distanceAt], &distance, 4);
  g.ObjectsRecord(0);
  g.Put(Saved(sub->GetAttributeObject()));
  g.Section(9, 2, start);

  start = g.Pos();
  g.Put(Saved(project.GetWai()));
  g.Section(12, 1, start);

  start = g.Pos();
  g.Put(Saved(project.GetWaLine()));
  g.Section(13, 1, start);

  // The current print setting inline as item 0 (kind 1), then the print
  // setting folder's tree, empty and untitled.
  if (OrvBase* current = project.GetPrintInfo()) {
    start = g.Pos();
    g.Zeros(24);
    const size_t at = g.Pos();
    g.Put(Saved(current));
    g.Entry(start, 1, static_cast<int64_t>(g.Pos() - at), static_cast<int64_t>(at));
    g.Section(22, 1, start);
    start = g.Pos();
    g.TreeRecord(0, 0, u"");
    g.ObjectsRecord(0);
    g.Put(Saved(project.GetPrintInfoFolder()->GetAttributeObject()));
    g.Section(23, 2, start);
  }

  OrvBase scratch;
  scratch.SetParam(u"Owner", u"北海道");
  start = g.Pos();
  {
    QyMemFile file;
    scratch.WriteScriptBlock(&file);
    g.Put(Bytes(file));
  }
  g.Section(24, 1, start);
  g.Block(26, [&](CFile* f, OrvBlockEntry* e, int64_t base) { scratch.WriteIdBlobsBlock(f, e, base); });
  g.Block(27, [&](CFile* f, OrvBlockEntry* e, int64_t base) { scratch.WriteNamedBlobsBlock(f, e, base); });
  g.Block(33, [&](CFile* f, OrvBlockEntry* e, int64_t base) { scratch.WriteParamsBlock(f, e, base); });
  g.Block(34, [&](CFile* f, OrvBlockEntry* e, int64_t base) { scratch.WriteNamedTextsBlock(f, e, base); });
  g.Block(42, [&](CFile* f, OrvBlockEntry* e, int64_t base) { scratch.WriteAccessBlock(f, e, base); });
  if (OrvBase* background = project.GetWebTileBackground()) {
    start = g.Pos();
    g.Put(Saved(background));
    g.Section(44, 1, start);
  }

  // The project header: size, layout version, serial word 0, layout word 0,
  // option bytes 0, then the directory.
  std::vector<uint8_t> head(1568, 0);
  const int32_t fixed[4] = {1568, 0x7000, 0, 0};
  std::memcpy(head.data(), fixed, sizeof fixed);
  for (int n = 0; n < 64; ++n) g.dir[n].StoreTo(head.data() + 32 + 24 * n);
  std::memcpy(&g.bytes[header], head.data(), head.size());
  return g.bytes;
}

TEST(ProjectFileGolden, ImageMatchesTheLayoutByteForByte) {
  OrvMgr project(1);  // owns the tables handed to it
  project.SetTitle(u"Golden");
  project.SetParam(u"Owner", u"北海道");
  OrvLayer* layer = new OrvLayer();
  layer->SetTitle(u"Points");
  layer->ReservePoints(2);
  for (int n = 1; n <= 2; ++n) {
    layer->GetPoint(n, 1)->Valid = 1;
    layer->GetPoint(n, 1)->P[0] = n * 10.0;
  }
  layer->SetCount(kOrvKindPoint, 2);
  project.AddLayer(layer);
  project.AddDb(MakeTable(u"Poles", 4).release());
  const uint32_t subId = project.GetDbFolder()->AddSubfolder(nullptr);
  OrvFolder<OrvDb>* sub = project.GetDbFolder()->GetSubfolder(subId, 0);
  sub->SetTitle(u"Sub");
  sub->AddItem(MakeTable(u"Holes", 2).release());
  RenderParams* roads = new RenderParams();
  roads->SetTitle(u"Roads");
  project.AddRenderParams(roads);
  project.AddCarriedMember(new OrvCarriedMember(5, 2, true, 1, {1, 2, 3, 4, 5}));
  project.AddCarriedMember(new OrvCarriedMember(5, 2, true, 2, {9, 8, 7}));

  // The first image of the new project and the one assembled after it still
  // differ in the layer folder's attribute object (a word it settles on the
  // first writes); from the second image on they agree, so that is the one
  // compared.
  std::vector<uint8_t> actual, expected;
  for (int pass = 0; pass < 2; ++pass) {
    QyMemFile file;
    int code = 0;
    ASSERT_EQ(project.WriteProjectSections(&file, &code, nullptr, 0xFFFFFFFFu), 1) << code;
    actual = Bytes(file);
    QyMemFile reader(actual.data(), actual.size(), 0, false);
    OrvBlockHeader block;
    ASSERT_EQ(block.ReadFrom(&reader, &code), 1);
    EXPECT_EQ(block.GetKind(), 1);
    EXPECT_EQ(block.GetVersion(), 1792);
    EXPECT_EQ(block.GetText(4), u"");
    expected = Expected(project, actual, static_cast<size_t>(reader.GetPosition()));
  }
  // The member images in both were written at different moments, and every
  // block header records the second it was written: those stamps are zeroed
  // in both (each checksum written again over the rest) before the comparison.
  ZeroSaveStamps(actual);
  ZeroSaveStamps(expected);
  ASSERT_EQ(actual.size(), expected.size());
  size_t first = 0;
  while (first < actual.size() && actual[first] == expected[first]) ++first;
  EXPECT_EQ(first, actual.size()) << "first difference at byte " << first;
}

}  // namespace
