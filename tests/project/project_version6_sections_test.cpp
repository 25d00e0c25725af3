// The further sections of the version-6 project layout (images, mesh, TIN,
// palette window, area maps, background projects, the older connection
// and the link record) and its server-linked form, written byte by byte by
// the layout writer and opened through the project's open command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../raster/mesh/mesh_test_util.h"
#include "../raster/tin/tin_fixture.h"
#include "core/gl_link_base.h"
#include "core/orv_scale_disp_control.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_scrambler.h"
#include "net/qy_http_client.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/orv_image.h"
#include "raster/tin/orv_tin.h"
#include "render/symbology/render_params.h"
#include "project_server_fixture.h"
#include "version6_project_sample.h"

namespace project_version6_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Joins the parts in list order with nothing between them, so a section body built this way holds
// its pieces back to back and their order is part of the layout. An empty part adds no bytes.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Appends each word as its four bytes in the memory order of the machine running the test.
// Words({7, 0, -3}) gives 12 bytes, and on a little-endian machine the last four are FD FF FF FF.
Bytes Words(std::initializer_list<int32_t> words) {
  Bytes out;
  for (int32_t w : words) out.insert(out.end(), reinterpret_cast<const uint8_t*>(&w), reinterpret_cast<const uint8_t*>(&w) + 4);
  return out;
}

// Makes the stored form of a picture by filling a real 24-bit OrvImage and saving it, so the
// section bytes follow the image class's own writer and are not laid out by hand.
Bytes ImageOf(int width, int height, uint32_t colour, const char16_t* title) {
  OrvImage image;
  image.CreateDibFilled(width, height, 24, 0, nullptr, 1, colour);
  image.SetTitle(title);
  return Saved(image);
}

Bytes MeshManager() {
  OrvHMeshMgr manager;
  manager.SetTitle(u"旧標高");
  auto* mesh = new OrvHMesh();
  // The value at column c and row r is c * 10 + r, for example 21 at column 2 and row 1. With
  // fewer than ten rows no two positions share a value.
  mesh_test::FillMesh(mesh, 4, 3, QyDRect(0, 0, 40, 30), kHMeshPlane, 1, [](int c, int r) { return c * 10 + r; });
  mesh->KEI = 9;
  manager.AddMesh(mesh);
  manager.Rebuild(0);
  return Saved(manager);
}

// Four corners of a square with the heights 10 to 40, split into two triangles along the edge from
// corner 1 to corner 3. The triangles number their corners from 1, not from 0.
Bytes Tin() {
  std::unique_ptr<OrvTin> tin =
      MakeTin({{0, 0, 10}, {100, 0, 20}, {100, 100, 30}, {0, 100, 40}}, {{1, 2, 3}, {1, 3, 4}});
  tin->SetTitle(u"旧TIN");
  return Saved(*tin);
}

// Writes the project into the scratch folder and opens it from there. The code starts at -1, so a
// failure message that prints -1 shows that the open stored no code of its own.
int Open(OrvMgr& project, TestScratch& scratch, const v6_project::Project& p, int* code) {
  const std::u16string path = WriteSample(scratch, p);
  *code = -1;
  return project.OpenFile(path, code, nullptr);
}

// Fills the sections from several sources: the saving code of the current classes, the older
// symbology writer and plain words. It opens the result once through the open command, then reads
// the same bytes again with a mask.
TEST(ProjectVersion6, ImagesMeshTinPaletteWindowAndLinkRecord) {
  v6_project::Project p = SampleProject();
  // The index map and the thumbnail differ in size as well as in title, so the checks on width 16
  // and height 3 would show the two sections being mixed up.
  p.sections[11].bytes = ImageOf(16, 8, 0x2080C0u, u"索引図");
  p.sections[18].bytes = ImageOf(4, 3, 0x00FF00u, u"縮図");
  ScaleDispControl range;
  // These are scale denominators, so the smaller scale has the larger number: MinDenomi 25000 and
  // MaxDenomi 500 mean a range from 1:25000 to 1:500.
  range.Ctrl = 1, range.MinDenomi = 25000, range.MaxDenomi = 500;
  uint8_t rangeBytes[ScaleDispControl::kSize];
  // The three values are copied one at a time to the offsets 0, 4 and 8. This fixes their stored
  // order whatever the order or padding of the fields in ScaleDispControl.
  std::memcpy(rangeBytes, &range.Ctrl, 4);
  std::memcpy(rangeBytes + 4, &range.MinDenomi, 4);
  std::memcpy(rangeBytes + 8, &range.MaxDenomi, 4);
  // The mesh section is a record, then the 12 bytes of the scale range, then the saved manager.
  // The range lies outside the manager's own bytes, and the test later finds it on the manager
  // that was read.
  p.sections[15].bytes = Concat({v6_project::Record64({0}), Bytes(rangeBytes, rangeBytes + 12), MeshManager()});
  // The three words stand between the record and the TIN and come back through TinBlock(). The -3
  // shows that they are kept as signed numbers.
  p.sections[17].bytes = Concat({v6_project::Record64({0}), Words({7, 0, -3}), Tin()});
  p.itemSections[19] = {older_symbology::Layout600({}, {older_symbology::Brush600(u"Window", {})}, u"窓")};
  GLLinkBase link;
  link.userName = u"測量 太郎";
  link.computerName = u"FIELD-PC";
  QyMemFile linkFile;
  ASSERT_EQ(link.Write(&linkFile), 1);
  Bytes linkBytes(static_cast<size_t>(linkFile.GetLength()));
  // Writing leaves the position at the end of the memory file, so it has to go back to the start
  // before the bytes can be read out.
  linkFile.SeekToBegin();
  linkFile.Read(linkBytes.data(), static_cast<unsigned>(linkBytes.size()));
  p.sections[37].bytes = linkBytes;

  TestScratch scratch;
  OrvMgr project(1);
  int code = -1;
  ASSERT_EQ(Open(project, scratch, p, &code), 1) << code;
  ASSERT_NE(project.GetIndexMap(), nullptr);
  EXPECT_EQ(project.GetIndexMap()->GetTitle(), u"索引図");
  EXPECT_EQ(project.GetIndexMap()->GetWidth(), 16);
  ASSERT_NE(project.GetThumbnail(), nullptr);
  EXPECT_EQ(project.GetThumbnail()->GetHeight(), 3);
  ASSERT_NE(project.GetFirstHMeshMgr(), nullptr);
  EXPECT_EQ(project.GetFirstHMeshMgr()->GetTitle(), u"旧標高");
  EXPECT_EQ(project.GetFirstHMeshMgr()->GetScaleDispControl().MinDenomi, 25000);
  EXPECT_EQ(project.GetFirstHMeshMgr()->GetScaleDispControl().Ctrl, 1);
  ASSERT_NE(project.GetFirstTin(), nullptr);
  EXPECT_EQ(project.GetFirstTin()->GetTitle(), u"旧TIN");
  EXPECT_EQ(project.TinBlock()[0], 7);
  EXPECT_EQ(project.TinBlock()[2], -3);
  ASSERT_EQ(project.PaletteWindowParams().size(), 1u);
  EXPECT_EQ(project.PaletteWindowParams()[0]->GetTitle(), u"窓");
  EXPECT_EQ(project.PaletteWindowParams()[0]->GetPolBrushCount(), 1);
  ASSERT_NE(project.GetGLLink(), nullptr);
  EXPECT_EQ(project.GetGLLink()->userName, u"測量 太郎");
  // Filling the project from the older layout must not count as an edit, or a project that was
  // just opened would already appear to have something to save.
  EXPECT_FALSE(project.IsModified());

  // Sections left out by the mask stay unread.
  std::vector<uint8_t> bytes = TestScratch::ReadBytes(scratch.Path("old.orv"));
  // The memory file is built over the storage of bytes, so the vector has to stay alive and keep
  // its size while the file is in use.
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  OrvMgr some(1);
  // Mask bits are not section numbers: the index map is section 11 but bit 0x80, and the TIN is
  // section 17 but bit 0x2000. The mask here comes to 0xFFFFDF7F. The thumbnail keeps its bit and
  // shows that the rest was still read.
  ASSERT_EQ(some.ReadVersion6Sections(&file, &code, nullptr, 0xFFFFFFFFu & ~0x80u & ~0x2000u), 1) << code;
  EXPECT_EQ(some.GetIndexMap(), nullptr);
  EXPECT_EQ(some.GetFirstTin(), nullptr);
  EXPECT_NE(some.GetThumbnail(), nullptr);
}

// A project that holds itself as its area map, inline, count deep.
v6_project::Project NestedAreaMaps(int depth) {
  v6_project::Project p = SampleProject();
  // Keeps the first layer of the sample, the one held inline, so a nested project does not need a
  // layer file beside it.
  p.layers.resize(1);
  // The depth becomes a single digit, which holds for 0 to 9. NestedAreaMaps(7) is titled 階層7 and
  // the project directly inside it 階層6.
  p.title = u"階層" + std::u16string(1, static_cast<char16_t>(u'0' + depth));
  // The recursion ends at depth 0, where section 25 stays as the sample has it. A depth of 7
  // therefore writes eight projects, the outermost one and seven area maps.
  if (depth > 0)
    p.sections[25].bytes = Concat({v6_project::Record64({0}), v6_project::Write(NestedAreaMaps(depth - 1))});
  return p;
}

// Follows the chain of area maps until one has none. The project passed in is not counted, and the
// loop ends only because the chain does.
int AreaMapDepth(OrvMgr& project) {
  int depth = 0;
  for (OrvMgr* map = project.GetAreaMap(); map != nullptr; map = map->GetAreaMap()) ++depth;
  return depth;
}

TEST(ProjectVersion6, AreaMapsInlineAndByPathEndFiveDeep) {
  {
    // Seven inline area maps, one inside the other: five are read.
    TestScratch scratch;
    OrvMgr project(1);
    int code = -1;
    ASSERT_EQ(Open(project, scratch, NestedAreaMaps(7), &code), 1) << code;
    // The project 階層7 gets the maps 階層6, 階層5, 階層4, 階層3 and 階層2. The last of these still holds
    // another map in its bytes, but the reader stops there, and the open as a whole succeeds.
    EXPECT_EQ(AreaMapDepth(project), 5);
    ASSERT_NE(project.GetAreaMap(), nullptr);
    EXPECT_EQ(project.GetAreaMap()->GetTitle(), u"階層6");
    EXPECT_EQ(project.GetAreaMap()->GetLayerCount(), 1);
  }
  {
    // An area map by path that names the project's own file.
    TestScratch scratch;
    v6_project::Project p = SampleProject();
    // WriteSample stores the project as old.orv, so each area map opened through this path names
    // the same file again. Nothing in the data ends the chain; the reader's limit on depth does.
    Bytes path = v6_project::Text(u"old.orv");
    // The first word of the record tells the two forms apart. It is 0 for an inline area map, and
    // here it is 7, the number of characters in old.orv.
    p.sections[25].bytes = Concat({v6_project::Record64({static_cast<int32_t>(7)}), path});
    OrvMgr project(1);
    int code = -1;
    ASSERT_EQ(Open(project, scratch, p, &code), 1) << code;
    EXPECT_EQ(AreaMapDepth(project), 5);
    ASSERT_NE(project.GetAreaMap(), nullptr);
    EXPECT_EQ(project.GetAreaMap()->GetTitle(), u"旧い計画");
  }
}

// A background-project entry of the version-6 layout: the record, the five
// text entries, the texts, the display modes' entries right after the last
// text, the modes, and the scale range.
Bytes BackgroundEntry(int32_t status, bool server, const std::vector<std::u16string>& texts,
                      const std::vector<Bytes>& modes, const Bytes& scale) {
  // The entry starts with a 64-byte record and a table of five 16-byte text entries, so the first
  // text begins at offset 144. The offsets stored below count from the start of this entry. More
  // than five texts would run over the table into the first text.
  Bytes out(64 + 5 * 16, 0);
  v6_project::PutI32(out, 0, 64);
  v6_project::PutI32(out, 4, status);
  v6_project::PutI32(out, 8, static_cast<int32_t>(modes.size()));
  v6_project::PutI32(out, 16, server ? 1 : 0);
  const char* key = QyBuiltinKeyDefault(QyBuiltinKey::kOlderBlock);
  for (size_t i = 0; i < texts.size(); ++i) {
    Bytes text = v6_project::Text(texts[i]);
    // In a server entry the first text, the address, stays plain and the later ones are scrambled.
    // Their first four bytes are left as they are. Scrambling works in place, so the sizes stored
    // next hold for both kinds.
    if (server && i > 0) QyScrambleBuffer(text.data() + 4, text.size() - 4, key, std::strlen(key), 1);
    v6_project::PutI32(out, 64 + 16 * i, static_cast<int32_t>(text.size()));
    v6_project::PutI32(out, 64 + 16 * i + 4, static_cast<int32_t>(texts[i].size()));
    // The offset is the present size of the buffer, which is where the text will begin, so it must
    // be stored before the text is appended. Entries for texts that are not given stay zero.
    v6_project::PutI64(out, 64 + 16 * i + 8, static_cast<int64_t>(out.size()));
    v6_project::Append(out, text);
  }
  // The start of the mode table is noted before the buffer grows, since the loop needs it after
  // out.size() has moved on. With two modes the table takes 32 bytes and the first mode starts at
  // tableAt + 32.
  const size_t tableAt = out.size();
  out.resize(out.size() + 16 * modes.size(), 0);
  for (size_t i = 0; i < modes.size(); ++i) {
    v6_project::PutI32(out, tableAt + 16 * i, static_cast<int32_t>(modes[i].size()));
    v6_project::PutI32(out, tableAt + 16 * i + 4, 1);
    v6_project::PutI64(out, tableAt + 16 * i + 8, static_cast<int64_t>(out.size()));
    v6_project::Append(out, modes[i]);
  }
  // Word 20 of the record holds the offset of the scale range and stays 0 when the entry has none.
  // The range goes last because its offset is known only once the modes are in place.
  if (!scale.empty()) {
    v6_project::PutI32(out, 20, static_cast<int32_t>(out.size()));
    v6_project::Append(out, scale);
  }
  return out;
}

Bytes DispMode(const char16_t* title) {
  OrvDispMode mode;
  mode.SetTitle(title);
  return Saved(mode);
}

class ProjectVersion6Server : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cache settings are stored before the client is reset, so that the reset client works
    // with a cache folder inside this test's scratch folder.
    QyWriteProfileString(u"QyHttpClient", u"CacheDir", scratch.Wide("cache").c_str());
    QyWriteProfileInt(u"QyHttpClient", u"CacheMode", 0);
    QyTheHttpClient().ResetForSettings();
  }
  // The client is reached through a global function and outlives the fixture, so it is reset again
  // before the scratch folder and the server go away.
  void TearDown() override { QyTheHttpClient().ResetForSettings(); }
  TestScratch scratch;
  ProjectServer server;
};

// Covers four entries: a file that opens, a file that is missing, a project on the server and a
// server path with nothing behind it. The first three each give a background project, in the order
// of the entries.
TEST_F(ProjectVersion6Server, BackgroundProjectsByFileAndOnTheServer) {
  // The background project file beside the project, itself of the
  // version-6 layout.
  v6_project::Project background = SampleProject();
  background.title = u"背景";
  background.layers.resize(1);
  TestScratch::WriteBytes(scratch.Path("bk.orv"), v6_project::Write(background));
  v6_project::Project onServer = background;
  // The server's copy differs from the file in its title alone, so the title shows which of the
  // two was read.
  onServer.title = u"サーバーの背景";
  server.Put("/srv/bk.orv", v6_project::Write(onServer));
  std::unique_ptr<NetConnectParams> params(server.Params("/srv/bk.orv", u"調査員"));
  // Nothing is put on the server under this path, so the fourth entry has well-formed parameters
  // but no project to fetch.
  std::unique_ptr<NetConnectParams> nothing(server.Params("/srv/none.orv", u"調査員"));

  const Bytes scale = Words({1, 0, 0});
  v6_project::Project p = SampleProject();
  p.itemSections[29] = {
      BackgroundEntry(3, false, {u"bk.orv"}, {DispMode(u"背景表示"), DispMode(u"第二")}, scale),
      BackgroundEntry(1, false, {u"missing.orv"}, {}, {}),
      BackgroundEntry(1, true, {params->Url, params->UserName, params->Password, params->HttpOrgPath}, {}, {}),
      BackgroundEntry(1, true, {nothing->Url, nothing->UserName, nothing->Password, nothing->HttpOrgPath}, {}, {}),
  };
  OrvMgr project(1);
  int code = -1;
  ASSERT_EQ(Open(project, scratch, p, &code), 1) << code;
  std::vector<OrvMgr*> read;
  project.GetBackgroundFolder()->CollectItems(read);
  ASSERT_EQ(read.size(), 3u);  // the server that sends nothing gives none
  OrvMgr* file = read[0];
  EXPECT_EQ(file->GetTitle(), u"背景");
  EXPECT_EQ(file->GetLayerCount(), 1);
  // The status and the scale range come from the entry in the outer project. Of the entry's two
  // display modes the first becomes the current one.
  EXPECT_EQ(file->GetStatus(), 3);
  EXPECT_EQ(file->GetOwnerProject(), &project);
  ASSERT_NE(file->GetDispMode(), nullptr);
  EXPECT_EQ(file->GetDispMode()->GetTitle(), u"背景表示");
  EXPECT_EQ(file->GetDisplayModeCount(), 1);
  EXPECT_EQ(file->GetScaleDispControl().Ctrl, 1);
  EXPECT_EQ(file->GetBackgroundFolder()->CountItems(9999), 0);
  EXPECT_FALSE(file->IsModified());
  // A file that does not open: an empty project keeping its path.
  EXPECT_EQ(read[1]->GetLayerCount(), 0);
  EXPECT_NE(read[1]->GetPathName().find(u"missing.orv"), std::u16string::npos);
  // The server's copy, shown by the address and its path there.
  EXPECT_EQ(read[2]->GetTitle(), u"サーバーの背景");
  // A background project from the server has no local path. Its path name is the address, a space
  // and the path on the server.
  EXPECT_EQ(read[2]->GetPathName(), params->Url + u" " + params->HttpOrgPath);
  ASSERT_NE(read[2]->GetNetConnectParams(), nullptr);
  EXPECT_EQ(read[2]->GetNetConnectParams()->UserName, u"調査員");
}

TEST_F(ProjectVersion6Server, TheServerLinkedFormReadsTheServersCopy) {
  v6_project::Project onServer = SampleProject();
  onServer.title = u"サーバーの計画";
  onServer.layers.resize(1);
  server.Put("/srv/project.orv", v6_project::Write(onServer));
  std::unique_ptr<NetConnectParams> params(server.Params("/srv/project.orv", u"調査員"));
  v6_project::Project linked;
  // A layout word of 1 selects the server-linked form. The project written here gets a title and a
  // connection but no layers of its own, so the layer found later must have come from the server.
  linked.layoutWord = 1;
  linked.title = u"リンク";
  linked.connection = {params->Url, params->UserName, params->Password, params->HttpOrgPath};
  TestScratch::WriteBytes(scratch.Path("linked.orv"), v6_project::Write(linked));
  OrvMgr project(1);
  int code = -1;
  ASSERT_EQ(project.OpenFile(scratch.Wide("linked.orv"), &code, nullptr), 1) << code;
  // The members come from the server; the local file keeps its title.
  EXPECT_EQ(project.GetTitle(), u"リンク");
  ASSERT_EQ(project.GetLayerCount(), 1);
  EXPECT_EQ(project.GetLayerAt(0)->GetTitle(), u"埋め込み");
  EXPECT_EQ(project.GetDbCount(), 1);
  ASSERT_NE(project.GetNetConnectParams(), nullptr);
  EXPECT_EQ(project.GetNetConnectParams()->HttpOrgPath, u"/srv/project.orv");

  // A server that sends nothing: the open fails.
  linked.connection[3] = u"/srv/none.orv";
  TestScratch::WriteBytes(scratch.Path("linked.orv"), v6_project::Write(linked));
  OrvMgr none(1);
  EXPECT_EQ(none.OpenFile(scratch.Wide("linked.orv"), &code, nullptr), 0);
  EXPECT_NE(code, 0);
}

TEST(ProjectVersion6, OlderConnectionParameters) {
  // Section 32 reads its texts where section 31 points.
  v6_project::Project p = SampleProject();
  p.layers.resize(1);
  const char* key = QyBuiltinKeyDefault(QyBuiltinKey::kOlderBlock);
  // Scrambles a text the way the server's background entries do, leaving its first four bytes
  // plain.
  auto scrambled = [&](const std::u16string& text) {
    Bytes bytes = v6_project::Text(text);
    QyScrambleBuffer(bytes.data() + 4, bytes.size() - 4, key, std::strlen(key), 1);
    return bytes;
  };
  // The last setting is stored as the counted text 42 and comes back as the number 42 in number1.
  core_test::Bytes setting;
  setting.Counted(u"42");
  // Four values stand back to back: a plain text, two scrambled texts and the counted setting.
  // They have no table of offsets, so each starts where the one before it ends.
  p.sections[31].bytes = Concat({v6_project::Text(u"fileserver"), scrambled(u"\\\\share\\old"),
                                 scrambled(u"/old/project.orv"), setting.data});
  p.sections[31].count = 0;  // not the newer parameters
  p.sections[32].bytes = {0};
  TestScratch scratch;
  OrvMgr project(1);
  int code = -1;
  std::vector<uint8_t> bytes = v6_project::Write(p);
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  ASSERT_EQ(project.ReadVersion6Sections(&file, &code, nullptr, 0xFFFFFFFFu), 1) << code;
  ASSERT_NE(project.GetNetConnectParams(), nullptr);
  EXPECT_EQ(project.GetNetConnectParams()->text1, u"fileserver");
  EXPECT_EQ(project.GetNetConnectParams()->text2, u"\\\\share\\old");
  EXPECT_EQ(project.GetNetConnectParams()->HttpOrgPath, u"/old/project.orv");
  EXPECT_EQ(project.GetNetConnectParams()->number1, 42);
}

// Writes a version-6 project with its further sections as a case of the
// project reader's fuzz target (run with --gtest_also_run_disabled_tests
// when the layout changes).
TEST(ProjectVersion6, DISABLED_WriteFuzzCasesOfTheFurtherSections) {
  // The nesting of two gives the fuzz target inline area maps to start from, beside the picture,
  // TIN, palette window and background sections added below.
  v6_project::Project p = NestedAreaMaps(2);
  p.sections[11].bytes = ImageOf(4, 4, 0x2080C0u, u"索引図");
  p.sections[17].bytes = Concat({v6_project::Record64({0}), Words({7, 0, -3}), Tin()});
  p.itemSections[19] = {older_symbology::Layout600({}, {older_symbology::Brush600(u"Window", {})}, u"窓")};
  p.itemSections[29] = {BackgroundEntry(3, false, {u"bk.orv"}, {DispMode(u"背景表示")}, Words({1, 0, 0}))};
  p.sections[32].bytes = {0};
  // The folder is found from the path of this source file as it was compiled, so the case lands in
  // the source tree. It must already exist, since opening a file stream does not create folders.
  const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path() / "../data/project/project_file_cases";
  const std::vector<uint8_t> bytes = v6_project::Write(p);
  std::ofstream(folder / "version6_project_sections", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace
}  // namespace project_version6_test
