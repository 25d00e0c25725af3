// Projects kept on a server and background projects: the connection
// parameters, fetches and temporary copies through a loopback server, the
// background-project records (server, file, inline) in the binary and XML
// forms, the server-linked file, and the nesting limits of the readers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../net/form_test_server.h"
#include "project_server_fixture.h"
#include "../support/plane_blocks.h"
#include "../support/test_scratch.h"
#include "core/orv_3d_bookmark.h"
#include "core/gl_link_base.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_zlib_stream.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "net/net_connect_params.h"
#include "net/qy_http_client.h"
#include "net/qy_http_form.h"
#include "platform/plat_utf8.h"
#include "project/folder_tree.h"
#include "foundation/qy_trace.h"
#include "project/orv_mgr.h"
#include "project/orv_mgr_xml.h"
#include "project/project_file_layout.h"
#include "render/symbology/render_params.h"
#include "render/symbology/system_palette_text.h"
#include "version6_project_sample.h"
#include "../support/block_save_stamps.h"

namespace {

std::vector<uint8_t> Bytes(CFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

std::vector<uint8_t> Image(OrvMgr& project, uint32_t mask = 0xFFFFFFFFu) {
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(project.WriteProjectSections(&file, &code, nullptr, mask), 1) << code;
  return Bytes(file);
}

int ReadImage(OrvMgr& project, const std::vector<uint8_t>& image, int* code, uint32_t mask = 0xFFFFFFFFu) {
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  return project.ReadProjectSections(&file, code, nullptr, mask);
}

// Two project images at their bases hold the same sections, byte for byte,
// except the object ids that every reading gives its layers afresh (the
// layer list and the layer folder tree, compared by length); a background
// project stored inline is compared the same way inside its record.
void ExpectSameImages(const std::vector<uint8_t>& a, size_t baseA, const std::vector<uint8_t>& b, size_t baseB,
                      const std::string& label) {
  auto headerOf = [](const std::vector<uint8_t>& image, size_t base) {
    QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
    file.Seek(static_cast<int64_t>(base), CFile::begin);
    OrvBlockHeader block;
    OrvProjectHeader header;
    int code = 0;
    EXPECT_EQ(OrvReadProjectImageHead(&file, &block, &header, &code), 1);
    return header;
  };
  const OrvProjectHeader ha = headerOf(a, baseA);
  const OrvProjectHeader hb = headerOf(b, baseB);
  auto bytes = [](const std::vector<uint8_t>& image, size_t from, size_t count) {
    return std::vector<uint8_t>(image.begin() + from, image.begin() + from + count);
  };
  for (int n = 0; n < kOrvProjectSectionCount; ++n) {
    SCOPED_TRACE(label + " section " + std::to_string(n));
    const OrvSectionEntry& ea = ha.sections[n];
    const OrvSectionEntry& eb = hb.sections[n];
    ASSERT_EQ(ea.count, eb.count);
    ASSERT_EQ(ea.length, eb.length);
    if (ea.count == 0 || n == 1 || n == 2) continue;
    if (n != 29) {
      EXPECT_TRUE(bytes(a, baseA + ea.offset, ea.length) == bytes(b, baseB + eb.offset, eb.length));
      continue;
    }
    QyMemFile fa(const_cast<uint8_t*>(a.data()), a.size(), 0, false);
    QyMemFile fb(const_cast<uint8_t*>(b.data()), b.size(), 0, false);
    std::vector<OrvSectionEntry> ia, ib;
    ASSERT_EQ(OrvReadItemTable(&fa, ea, static_cast<int64_t>(baseA), &ia), 1);
    ASSERT_EQ(OrvReadItemTable(&fb, eb, static_cast<int64_t>(baseB), &ib), 1);
    ASSERT_EQ(ia.size(), ib.size());
    for (size_t i = 0; i < ia.size(); ++i) {
      const size_t ra = baseA + ia[i].offset, rb = baseB + ib[i].offset;
      ASSERT_EQ(ia[i].length, ib[i].length);
      EXPECT_TRUE(bytes(a, ra, OrvBkProjectRecord::kSize) == bytes(b, rb, OrvBkProjectRecord::kSize));
      OrvBkProjectRecord record;
      ASSERT_EQ(record.LoadFrom(a.data() + ra), 1);
      size_t compareFrom = OrvBkProjectRecord::kSize;
      if (record.GetSource() == OrvBkProjectRecord::kInline) {
        const OrvBlockEntry16& nested = record.sub[OrvBkProjectRecord::kInline];
        ExpectSameImages(a, ra + nested.offset, b, rb + nested.offset, label + " background " + std::to_string(i));
        compareFrom = nested.offset + nested.length;
      }
      EXPECT_TRUE(bytes(a, ra + compareFrom, ia[i].length - compareFrom) ==
                  bytes(b, rb + compareFrom, ib[i].length - compareFrom))
          << label << " background record " << i;
    }
  }
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

OrvLayer* PointLayer(const char16_t* title, double x) {
  auto* layer = new OrvLayer();
  layer->SetTitle(title);
  layer->SetCoordBlock(TestPlaneBlock(-1000, -1000, 1000, 1000));
  layer->Recompute();
  const _FPOINT at(x, 20.5, 3);
  layer->AddPoint(1, &at, 0);
  layer->UpdateBounds();
  layer->ClearModified();
  return layer;
}

// A project of one layer and one saved display mode besides the current one.
std::unique_ptr<OrvMgr> SmallProject(const char16_t* title, double x) {
  auto project = std::make_unique<OrvMgr>(1);
  project->SetTitle(title);
  project->AddLayer(PointLayer(title, x));
  auto* mode = new OrvDispMode();
  mode->SetTitle(u"夜間");
  project->AddDisplayMode(mode, 1);
  return project;
}

// The form's scrambled user field, as a server sees it.
std::string UserField(const std::u16string& user) {
  std::u16string scrambled;
  QyScrambleFormValue(scrambled, user);
  return "User=" + plat::ToUtf8(scrambled);
}

// Each test's HTTP cache lives in its scratch folder and is off, so that
// every fetch reaches the server.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QyWriteProfileString(u"QyHttpClient", u"CacheDir", scratch.Wide("cache").c_str());
    QyWriteProfileInt(u"QyHttpClient", u"CacheMode", 0);
    QyTheHttpClient().ResetForSettings();
  }
  void TearDown() override { QyTheHttpClient().ResetForSettings(); }
  TestScratch scratch;
  ProjectServer server;
};

// Writes the project and reads the image into a new project, twice; the
// image of the second reading is the image it was read from, byte for byte
// (the first reading gives the folders their titles and the members the
// object ids that are free besides the source's), but for the second in
// which each block header records it was saved: those stamps are blanked in
// both images handed to the check.
template <class Check>
void RoundTrip(OrvMgr& source, Check check) {
  int code = 0;
  std::vector<uint8_t> first;
  {
    // Gone before the copy is read, so that the copy's members take the
    // object ids the image holds.
    OrvMgr once(1);
    once.SetPathName(source.GetPathName().c_str());
    once.SetOpenedFileName(source.GetPathName());
    ReadImage(once, Image(source), &code);
    first = Image(once);
  }
  OrvMgr copy(1);
  copy.SetPathName(source.GetPathName().c_str());
  copy.SetOpenedFileName(source.GetPathName());
  const int read = ReadImage(copy, first, &code);
  std::vector<uint8_t> second = Image(copy);
  ZeroSaveStamps(first);
  ZeroSaveStamps(second);
  check(read, code, copy, first, second);
}

}  // namespace

TEST(ProjectNet, ConnectionParametersAndTheServerTests) {
  OrvMgr project;
  EXPECT_EQ(project.GetNetConnectParams(0), nullptr);
  EXPECT_EQ(project.IsNetworkProject(), 0);
  EXPECT_EQ(project.OpenNetworkFile(nullptr, 0, nullptr), nullptr);
  NetConnectParams* made = project.GetNetConnectParams(1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(project.IsNetworkProject(), 0);  // no server address yet
  struct Case {
    const char16_t* url;
    int32_t mode, flags;
    int network, serverOnly;
  };
  for (const Case& c : std::vector<Case>{{u"", 0, 0, 0, 0},
                                         {u"http://127.0.0.1/p.orv", 0, 0, 1, 0},
                                         {u"http://127.0.0.1/p.orv", 0, 0x10000, 1, 1},
                                         {u"http://127.0.0.1/p.orv", 1, 0, 1, 0},
                                         {u"http://127.0.0.1/p.orv", 2, 0, 1, 1}}) {
    auto* params = new NetConnectParams();
    params->Url = c.url;
    params->mode = c.mode;
    params->flags = c.flags;
    project.SetNetConnectParams(params);
    EXPECT_EQ(project.GetNetConnectParams(0), params);
    EXPECT_EQ(project.IsNetworkProject(), c.network) << plat::ToUtf8(c.url) << c.mode << c.flags;
    EXPECT_EQ(project.IsServerOnly(), c.serverOnly) << plat::ToUtf8(c.url) << c.mode << c.flags;
  }
  project.SetNetConnectParams(project.GetNetConnectParams(0));  // the same object: kept
  EXPECT_NE(project.GetNetConnectParams(0), nullptr);
  project.SetNetConnectParams(nullptr);
  EXPECT_EQ(project.IsNetworkProject(), 0);
}

TEST_F(ServerTest, ServerFilesAreFetchedAndCopiedOwnerOnlyUnderTheirOwnName) {
  server.Put("/srv/data/c.dat", {'C', 'O', 'P', 'Y', 0, 1, 2});
  OrvMgr local;
  std::u16string copy = u"unchanged";
  EXPECT_EQ(local.CopyNetworkFileToTemp(u"/srv/data/c.dat", &copy, 0, nullptr), 0u);
  EXPECT_TRUE(copy.empty());

  OrvMgr project;
  project.SetNetConnectParams(server.Params("/srv/p.orv", u"alice"));
  const std::u16string path = u"/srv/data/c.dat";
  std::unique_ptr<QyFile> fetched(project.OpenNetworkFile(&path, 0, nullptr));
  ASSERT_TRUE(fetched);
  EXPECT_EQ(Bytes(*fetched), (std::vector<uint8_t>{'C', 'O', 'P', 'Y', 0, 1, 2}));
  EXPECT_NE(server.Requests().back().body.find(UserField(u"alice")), std::string::npos);

  ASSERT_EQ(project.CopyNetworkFileToTemp(path, &copy, 0, nullptr), 7u);
  EXPECT_EQ(copy, QyGetTempFolder() + u"c.dat");
  struct stat info {};
  ASSERT_EQ(::stat(plat::ToUtf8(copy).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(TestScratch::ReadFile(plat::ToUtf8(copy)), std::string("COPY\0\1\2", 7));
  // A second copy replaces the first.
  EXPECT_EQ(project.CopyNetworkFileToTemp(path, &copy, 0, nullptr), 7u);
  QyDeleteFile(copy, 0);

  // Names that are no single plain file name, and files the server lacks,
  // give no copy.
  for (const char16_t* bad : {u"/srv/data/..", u"/srv/data/", u"..", u"/srv/missing.dat", u"a:b"}) {
    EXPECT_EQ(project.CopyNetworkFileToTemp(bad, &copy, 0, nullptr), 0u) << plat::ToUtf8(bad);
    EXPECT_TRUE(copy.empty());
  }
}

// Three background projects, one of each source: inline (no path), a
// project file beside the containing project (stored relative to it), and
// a server project reached by its own parameters; each with a view block,
// a status and a saved display mode. The image written from the read
// project is the image read, byte for byte.
TEST_F(ServerTest, BackgroundProjectsInlineByFileAndFromAServerRoundTripByteForByte) {
  std::unique_ptr<OrvMgr> onServer = SmallProject(u"サーバー背景", 300);
  server.Put("/srv/base.orv", Image(*onServer));
  std::unique_ptr<OrvMgr> inFile = SmallProject(u"ファイル背景", 200);
  ASSERT_EQ(inFile->SaveFile(scratch.Wide("sub/back.orv"), nullptr, nullptr), 0);  // no folder yet
  std::filesystem::create_directories(scratch.Path("sub"));
  int code = 0;
  ASSERT_EQ(inFile->SaveFile(scratch.Wide("sub/back.orv"), &code, nullptr), 1) << code;

  OrvMgr project(1);
  project.SetTitle(u"現場");
  project.AddLayer(PointLayer(u"現況", 10));
  project.SetPathName(scratch.Wide("site.orv").c_str());
  auto* inlineBack = new OrvMgr(1);
  inlineBack->SetTitle(u"内蔵背景");
  inlineBack->SetMemo(u"memo");
  auto* fileBack = new OrvMgr(1);
  ASSERT_EQ(fileBack->OpenFile(scratch.Wide("sub/back.orv"), &code, nullptr), 1) << code;
  auto* serverBack = new OrvMgr(1);
  serverBack->SetNetConnectParams(server.Params("/srv/base.orv", u"bob"));
  std::unique_ptr<QyFile> fetched(serverBack->OpenNetworkFile(nullptr, 0, nullptr));
  ASSERT_TRUE(fetched);
  ASSERT_EQ(serverBack->ReadProjectSections(fetched.get(), &code, nullptr, 0xFF7FFFFFu), 1) << code;
  int status = 3;
  for (OrvMgr* back : {inlineBack, fileBack, serverBack}) {
    back->SetStatus(status++);
    back->ViewBlock()[0] = 100 * status;
    back->ViewBlock()[2] = -status;
    EXPECT_EQ(project.AddBackgroundProject(back), 1);
  }
  // A stored system palette is taken back only when it holds a pen, a
  // brush and a point pattern.
  for (OrvMgr* holder : {&project, inlineBack}) {
    std::string error;
    RenderParams* palette =
        ReadSystemPaletteText("pen 1 道 0 000000\nbrush 1 面 00FF00\nsymbol 1 点\n line FF0000 0 0,0 1,1\n", &error);
    ASSERT_NE(palette, nullptr) << error;
    holder->SetSystemPalette(palette);
  }
  RoundTrip(project, [&](int read, int readCode, OrvMgr& copy, const std::vector<uint8_t>& first,
                         const std::vector<uint8_t>& second) {
    EXPECT_EQ(read, 1) << readCode;
    ASSERT_EQ(first.size(), second.size());
    ExpectSameImages(first, 0, second, 0, "image");
    ASSERT_EQ(copy.GetBackgroundProjectCount(), 3);
    OrvMgr* a = copy.GetBackgroundProject(0);
    OrvMgr* b = copy.GetBackgroundProject(1);
    OrvMgr* c = copy.GetBackgroundProject(2);
    EXPECT_EQ(a->GetTitle(), u"内蔵背景");
    EXPECT_EQ(a->GetMemo(), u"memo");
    EXPECT_TRUE(a->GetPathName().empty());
    EXPECT_EQ(b->GetTitle(), u"ファイル背景");
    EXPECT_EQ(b->GetPathName(), scratch.Wide("sub/back.orv"));
    EXPECT_EQ(b->GetLayerCount(), 1);
    EXPECT_EQ(b->GetDisplayModeCount(), 1);
    ASSERT_NE(c->GetNetConnectParams(), nullptr);
    EXPECT_EQ(c->GetNetConnectParams()->UserName, u"bob");
    EXPECT_EQ(c->GetTitle(), u"サーバー背景");
    EXPECT_EQ(c->GetLayerCount(), 1);
    EXPECT_EQ(c->GetDisplayModeCount(), 1);
    EXPECT_EQ(c->GetDisplayModeAt(0)->GetTitle(), u"夜間");
    for (int i = 0; i < 3; ++i) {
      OrvMgr* back = copy.GetBackgroundProject(i);
      EXPECT_EQ(back->GetStatus(), 3 + i);
      EXPECT_EQ(back->ViewBlock()[0], 100 * (4 + i));
      EXPECT_EQ(back->ViewBlock()[2], -(4 + i));
      EXPECT_EQ(back->GetOwnerProject(), &copy);
      EXPECT_EQ(back->IsModified(), 0);
    }
  });
  // The file form is stored relative to the containing project.
  const std::vector<uint8_t> image = Image(project);
  const std::u16string relative = u"sub/back.orv";
  const std::string stored(reinterpret_cast<const char*>(relative.data()), relative.size() * 2);
  EXPECT_NE(Text(image).find(stored), std::string::npos);
}

// A background project whose record brought its own parameters keeps them,
// so the containing project's credentials never go to another server; a
// background file of a server project is fetched from that project's server
// and takes a copy of its parameters.
TEST_F(ServerTest, ABackgroundProjectKeepsItsOwnServerAndAServerProjectsFileComesFromItsServer) {
  ProjectServer other;
  std::unique_ptr<OrvMgr> foreign = SmallProject(u"他社", 1);
  other.Put("/other/base.orv", Image(*foreign));
  std::unique_ptr<OrvMgr> sibling = SmallProject(u"同じサーバー", 2);
  server.Put("/srv/sibling.orv", Image(*sibling));

  OrvMgr source(1);
  source.AddLayer(PointLayer(u"現況", 10));
  auto* foreignBack = new OrvMgr(1);
  foreignBack->SetNetConnectParams(other.Params("/other/base.orv", u"guest"));
  source.AddBackgroundProject(foreignBack);
  auto* siblingBack = new OrvMgr(1);
  siblingBack->SetPathName(u"/srv/sibling.orv");
  source.AddBackgroundProject(siblingBack);
  const std::vector<uint8_t> image = Image(source);

  // The containing project is a server project of its own server.
  OrvMgr project(1);
  project.SetNetConnectParams(server.Params("/srv/site.orv", u"alice"));
  int code = 0;
  ASSERT_EQ(ReadImage(project, image, &code), 1) << code;
  ASSERT_EQ(project.GetBackgroundProjectCount(), 2);
  OrvMgr* first = project.GetBackgroundProject(0);
  ASSERT_NE(first->GetNetConnectParams(), nullptr);
  EXPECT_EQ(first->GetNetConnectParams()->UserName, u"guest");
  EXPECT_EQ(first->GetNetConnectParams()->Url, std::unique_ptr<NetConnectParams>(other.Params("", u"x"))->Url);
  EXPECT_EQ(first->GetTitle(), u"他社");
  for (const FormRequest& request : other.Requests()) {
    EXPECT_EQ(request.body.find(UserField(u"alice")), std::string::npos);
    EXPECT_NE(request.body.find(UserField(u"guest")), std::string::npos);
  }
  OrvMgr* second = project.GetBackgroundProject(1);
  EXPECT_EQ(second->GetTitle(), u"同じサーバー");
  EXPECT_EQ(second->GetPathName(), u"/srv/sibling.orv");
  ASSERT_NE(second->GetNetConnectParams(), nullptr);
  EXPECT_EQ(second->GetNetConnectParams()->UserName, u"alice");
  EXPECT_EQ(second->GetLayerCount(), 1);

  // A local project's background file that does not open is kept
  // read-only with the path tried, whatever the broken-link setting says.
  OrvMgr local(1);
  ASSERT_EQ(ReadImage(local, image, &code), 1) << code;
  ASSERT_EQ(local.GetBackgroundProjectCount(), 2);
  EXPECT_EQ(local.GetBackgroundProject(0)->GetTitle(), u"他社");
  EXPECT_EQ(local.GetBackgroundProject(1)->IsReadOnly(), 1);
  EXPECT_EQ(local.GetBackgroundProject(1)->GetPathName(), u"/srv/sibling.orv");
}

// The server-linked file keeps the link, the title and the locally kept
// sections; opening it reads the server's copy (a layer inline and one kept
// in a file of its own on the server) and then the local sections over it.
TEST_F(ServerTest, AServerLinkedFileOpensTheServersCopyAndItsLocalSections) {
  std::unique_ptr<OrvMgr> roads = SmallProject(u"道路", 5);
  OrvLayer* roadLayer = roads->GetLayerAt(0);
  {
    QyMemFile file;
    ASSERT_EQ(roadLayer->SaveBinary(&file, nullptr, nullptr), 1);
    server.Put("/srv/roads.nav", Bytes(file));
  }
  OrvMgr onServer(1);
  onServer.SetTitle(u"サーバー版");
  onServer.AddLayer(PointLayer(u"現況", 10));
  OrvLayer* byPath = PointLayer(u"道路", 5);
  byPath->SetPathName(u"/srv/roads.nav");
  onServer.AddLayer(byPath);
  server.Put("/srv/site.orv", Image(onServer));

  OrvMgr local(1);
  local.SetTitle(u"手元");
  local.SetNetConnectParams(server.Params("/srv/site.orv", u"alice"));
  auto* mode = new OrvDispMode();
  mode->SetTitle(u"手元の表示");
  local.AddDisplayMode(mode, 0);
  auto view = std::make_unique<Orv3DBookMark>();
  view->title = u"手元の視点";
  local.Get3DBookmarkList()->TakeBookMark(std::move(view));
  local.AddLayer(PointLayer(u"手元だけ", 1));  // not written into the linked file
  int code = 0;
  ASSERT_EQ(local.SaveFile(scratch.Wide("site.orvl"), &code, nullptr), 1) << code;
  const std::string bytes = TestScratch::ReadFile(scratch.Path("site.orvl"));
  std::vector<uint8_t> image(bytes.begin(), bytes.end());
  const OrvProjectHeader header = [&] {
    QyMemFile file(image.data(), image.size(), 0, false);
    OrvBlockHeader block;
    OrvProjectHeader h;
    EXPECT_EQ(OrvReadProjectImageHead(&file, &block, &h, &code), 1);
    return h;
  }();
  EXPECT_EQ(header.layoutWord, kOrvLayoutLinked);
  EXPECT_EQ(header.serialWord, 0);
  for (int section = 0; section < kOrvProjectSectionCount; ++section) {
    const bool expected =
        section == 0 || section == kOrvSectionNetConnect || section == 5 || section == kOrvSection3DBookMark;
    EXPECT_EQ(header.sections[section].count > 0, expected) << section;
  }

  OrvMgr opened(1);
  ASSERT_EQ(QyTraceOpen(scratch.Wide("trace.log").c_str(), 0), 1);
  ASSERT_EQ(opened.OpenFile(scratch.Wide("site.orvl"), &code, nullptr), 1) << code;
  QyTraceClose();
  // The layer fetched from the server is named in the trace.
  const std::string trace = TestScratch::ReadFile(scratch.Path("trace.log"));
  const size_t fetch = trace.find("OrvMgr::_Read& GetDataByNet path=</srv/roads.nav> return pFile=");
  ASSERT_NE(fetch, std::string::npos) << trace;
  EXPECT_EQ(trace.find("return pFile=(nil)", fetch), std::string::npos);
  EXPECT_EQ(opened.GetTitle(), u"手元");  // the local pass's title last
  ASSERT_EQ(opened.GetLayerCount(), 2);
  EXPECT_EQ(opened.GetLayerAt(1)->GetTitle(), u"道路");
  EXPECT_EQ(opened.GetLayerAt(1)->GetPathName(), u"/srv/roads.nav");
  EXPECT_EQ(opened.IsNetworkProject(), 1);
  ASSERT_EQ(opened.GetDisplayModeCount(), 1);
  EXPECT_EQ(opened.GetDisplayModeAt(0)->GetTitle(), u"手元の表示");
  ASSERT_EQ(opened.Get3DBookmarkList()->GetBookMarkCount(), 1);
  EXPECT_EQ(opened.Get3DBookmarkList()->GetBookMark(0)->title, u"手元の視点");
  EXPECT_EQ(opened.IsModified(), 0);

  // When the server copy is the whole project the local sections are not read.
  local.GetNetConnectParams()->flags = kNetConnectServerSections;
  ASSERT_EQ(local.SaveFile(scratch.Wide("whole.orvl"), &code, nullptr), 1) << code;
  OrvMgr whole(1);
  ASSERT_EQ(whole.OpenFile(scratch.Wide("whole.orvl"), &code, nullptr), 1) << code;
  EXPECT_EQ(whole.GetLayerCount(), 2);
  EXPECT_EQ(whole.GetDisplayModeCount(), 0);
  EXPECT_EQ(whole.Get3DBookmarkList()->GetBookMarkCount(), 0);

  // A link to a server that does not have the project fails with 102.
  local.GetNetConnectParams()->flags = 0;
  local.GetNetConnectParams()->HttpOrgPath = u"/srv/none.orv";
  ASSERT_EQ(local.SaveFile(scratch.Wide("none.orvl"), &code, nullptr), 1) << code;
  OrvMgr none(1);
  EXPECT_EQ(none.OpenFile(scratch.Wide("none.orvl"), &code, nullptr), 0);
  EXPECT_EQ(code, 102);

  // Without connection parameters ".orvl" is the full form.
  OrvMgr plain(1);
  plain.AddLayer(PointLayer(u"現況", 10));
  ASSERT_EQ(plain.SaveFile(scratch.Wide("plain.orvl"), &code, nullptr), 1) << code;
  OrvMgr plainOpened(1);
  ASSERT_EQ(plainOpened.OpenFile(scratch.Wide("plain.orvl"), &code, nullptr), 1) << code;
  EXPECT_EQ(plainOpened.GetLayerCount(), 1);
}

// The server-linked file leads with the connection parameters, then the
// title; every saved display mode goes inline, also one with a file of its
// own (that file is not written), and the modes are left unmodified.
TEST_F(ServerTest, TheServerLinkedFileLeadsWithTheLinkAndKeepsEveryModeInline) {
  OrvMgr local(1);
  local.SetTitle(u"手元");
  local.SetNetConnectParams(server.Params("/srv/site.orv", u"alice"));
  auto* filed = new OrvDispMode();
  filed->SetTitle(u"閲覧");
  const std::string modeFile = scratch.Path("viewing.dmd");
  filed->SetPathName(std::u16string(modeFile.begin(), modeFile.end()).c_str());
  filed->SetModified(1);
  local.AddDisplayMode(filed, 0);
  int code = 0;
  ASSERT_EQ(local.SaveFile(scratch.Wide("order.orvl"), &code, nullptr), 1) << code;
  EXPECT_FALSE(std::filesystem::exists(modeFile));
  EXPECT_EQ(filed->IsModified(), 0);
  EXPECT_EQ(local.GetDispMode()->IsModified(), 0);
  const std::string bytes = TestScratch::ReadFile(scratch.Path("order.orvl"));
  std::vector<uint8_t> image(bytes.begin(), bytes.end());
  QyMemFile file(image.data(), image.size(), 0, false);
  OrvBlockHeader block;
  OrvProjectHeader header;
  ASSERT_EQ(OrvReadProjectImageHead(&file, &block, &header, &code), 1);
  EXPECT_LT(header.sections[kOrvSectionNetConnect].offset, header.sections[0].offset);
  EXPECT_LT(header.sections[0].offset, header.sections[kOrvSectionDispModes].offset);
  std::vector<OrvSectionEntry> items;
  ASSERT_EQ(OrvReadItemTable(&file, header.sections[kOrvSectionDispModes], 0, &items), 1);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].count, 1);
  EXPECT_EQ(items[1].count, 1);
  file.Seek(0, CFile::begin);
  OrvMgr opened(1);
  ASSERT_EQ(opened.ReadProjectSections(&file, &code, nullptr, kOrvLinkedLocalSections), 1) << code;
  ASSERT_EQ(opened.GetDisplayModeCount(), 1);
  EXPECT_EQ(opened.GetDisplayModeAt(0)->GetTitle(), u"閲覧");
}

// Area maps kept in files of their own, each naming the next: the reader
// follows five of them and skips the sixth level's without error. Background
// projects read inside a background-project section skip their own.
TEST(ProjectNesting, AreaMapsStopAtFiveAndBackgroundSectionsAtOne) {
  TestScratch scratch;
  const int chain = 7;
  for (int level = chain; level >= 1; --level) {
    OrvMgr project(1);
    project.SetTitle(plat::FromUtf8("level" + std::to_string(level)).c_str());
    project.AddLayer(PointLayer(u"L", level));
    if (level < chain) {
      auto* next = new OrvMgr(1);
      next->SetPathName(scratch.Wide("area" + std::to_string(level + 1) + ".orv").c_str());
      project.SetAreaMap(next);
    }
    int code = 0;
    ASSERT_EQ(project.SaveFile(scratch.Wide("area" + std::to_string(level) + ".orv"), &code, nullptr), 1) << code;
  }
  OrvMgr top(1);
  int code = 0;
  ASSERT_EQ(top.OpenFile(scratch.Wide("area1.orv"), &code, nullptr), 1) << code;
  int depth = 0;
  for (OrvMgr* at = top.GetAreaMap(); at; at = at->GetAreaMap()) {
    ++depth;
    EXPECT_EQ(at->GetTitle(), plat::FromUtf8("level" + std::to_string(depth + 1)));
  }
  EXPECT_EQ(depth, 5);

  // back1 -> back2 -> back3, each by file.
  for (int level = 3; level >= 1; --level) {
    OrvMgr project(1);
    project.SetTitle(plat::FromUtf8("back" + std::to_string(level)).c_str());
    project.AddLayer(PointLayer(u"L", level));
    if (level < 3) {
      auto* next = new OrvMgr(1);
      next->SetPathName(scratch.Wide("back" + std::to_string(level + 1) + ".orv").c_str());
      project.AddBackgroundProject(next);
    }
    ASSERT_EQ(project.SaveFile(scratch.Wide("back" + std::to_string(level) + ".orv"), &code, nullptr), 1) << code;
  }
  OrvMgr first(1);
  ASSERT_EQ(first.OpenFile(scratch.Wide("back1.orv"), &code, nullptr), 1) << code;
  ASSERT_EQ(first.GetBackgroundProjectCount(), 1);
  OrvMgr* second = first.GetBackgroundProject(0);
  EXPECT_EQ(second->GetTitle(), u"back2");
  EXPECT_EQ(second->GetLayerCount(), 1);
  EXPECT_EQ(second->GetBackgroundProjectCount(), 0);
  // Opened on its own, the second has its background project.
  OrvMgr alone(1);
  ASSERT_EQ(alone.OpenFile(scratch.Wide("back2.orv"), &code, nullptr), 1) << code;
  EXPECT_EQ(alone.GetBackgroundProjectCount(), 1);
}

// The XML form names a background server project by its connection, with
// the user name and password coded under the keys of the settings; read
// back, the project comes from the server with its saved display modes.
TEST_F(ServerTest, TheXmlFormCarriesABackgroundServerProjectsConnection) {
  std::unique_ptr<OrvMgr> onServer = SmallProject(u"サーバー背景", 300);
  server.Put("/srv/base.orv", Image(*onServer));
  OrvMgr project(1);
  project.SetTitle(u"現場");
  project.AddLayer(PointLayer(u"現況", 10));
  auto* back = new OrvMgr(1);
  back->SetNetConnectParams(server.Params("/srv/base.orv", u"bob"));
  std::unique_ptr<QyFile> fetched(back->OpenNetworkFile(nullptr, 0, nullptr));
  ASSERT_TRUE(fetched);
  int code = 0;
  ASSERT_EQ(back->ReadProjectSections(fetched.get(), &code, nullptr, 0xFF7FFFFFu), 1) << code;
  back->SetStatus(1);
  project.AddBackgroundProject(back);
  ASSERT_EQ(project.SaveFile(scratch.Wide("site.orvex"), &code, nullptr), 1) << code;
  EXPECT_EQ(std::system(("xmllint --noout '" + scratch.Path("site.orvex") + "'").c_str()), 0);
  const std::string text = TestScratch::ReadFile(scratch.Path("site.orvex"));
  EXPECT_NE(text.find("<HttpConnect Url=\"" + plat::ToUtf8(back->GetNetConnectParams()->Url) + "\" UserName=\"" +
                      plat::ToUtf8(OrvCodeProjectXmlText(u"bob", OrvProjectXmlConnectKey())) + "\""),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("pw-bob"), std::string::npos);
  EXPECT_EQ(text.find("<FilePath>"), std::string::npos);

  OrvMgr opened(1);
  ASSERT_EQ(opened.OpenFile(scratch.Wide("site.orvex"), &code, nullptr), 1) << code;
  ASSERT_EQ(opened.GetBackgroundProjectCount(), 1);
  OrvMgr* read = opened.GetBackgroundProject(0);
  ASSERT_NE(read->GetNetConnectParams(), nullptr);
  EXPECT_EQ(read->GetNetConnectParams()->UserName, u"bob");
  EXPECT_EQ(read->GetNetConnectParams()->Password, u"pw-bob");
  EXPECT_EQ(read->GetNetConnectParams()->HttpOrgPath, u"/srv/base.orv");
  EXPECT_EQ(read->GetTitle(), u"サーバー背景");
  EXPECT_EQ(read->GetLayerCount(), 1);
  EXPECT_EQ(read->GetStatus(), 1);
  ASSERT_EQ(read->GetDisplayModeCount(), 1);
  EXPECT_EQ(read->GetDisplayModeAt(0)->GetTitle(), u"夜間");
  // Binary from the read project, and the background server project's
  // record is the one the source writes.
  EXPECT_EQ(Image(opened, 0x800000).size(), Image(project, 0x800000).size());
}

// The link record: stamped when made, stored as a 416-byte record and its
// data block, read back with the project; the older 288-byte form reads
// too; a damaged record gives none, and setting it leaves the project's
// modified state.
TEST(ProjectLinkRecord, TheRecordTravelsWithTheProjectAndBothFormsRead) {
  OrvMgr project(1);
  EXPECT_EQ(project.GetGLLink(), nullptr);
  auto* link = new GLLinkBase();
  EXPECT_EQ(link->valid, 1);
  EXPECT_FALSE(link->userName.empty());
  link->userName = u"測量 太郎";
  link->computerName = u"FIELD-PC";
  link->time = 1767225600;
  link->reserved = 7;
  project.ClearModified();
  project.SetGLLink(link);
  project.SetGLLink(link);  // the same record: kept
  EXPECT_EQ(project.GetGLLink(), link);
  EXPECT_EQ(project.IsModified(), 0);
  const std::vector<uint8_t> image = Image(project);
  QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  OrvBlockHeader block;
  OrvProjectHeader header;
  int code = 0;
  ASSERT_EQ(OrvReadProjectImageHead(&file, &block, &header, &code), 1);
  const OrvSectionEntry& entry = header.sections[kOrvSectionGLLinkBase];
  ASSERT_EQ(entry.count, 1);
  const uint8_t* at = image.data() + entry.offset;
  auto word = [&](size_t offset) {
    return static_cast<int32_t>(at[offset] | (at[offset + 1] << 8) | (at[offset + 2] << 16) |
                                (static_cast<uint32_t>(at[offset + 3]) << 24));
  };
  EXPECT_EQ(word(0), 416);
  EXPECT_EQ(word(4), 1536);
  EXPECT_EQ(word(32), 1);      // entry 0: count 1
  EXPECT_EQ(word(48), 416);    // its offset: the block follows the record
  EXPECT_EQ(entry.length, 416 + 4 + 2 * 5 + 4 + 2 * 8 + 8);

  OrvMgr copy(1);
  ReadImage(copy, image, &code);
  ASSERT_NE(copy.GetGLLink(), nullptr);
  EXPECT_EQ(copy.GetGLLink()->userName, u"測量 太郎");
  EXPECT_EQ(copy.GetGLLink()->computerName, u"FIELD-PC");
  EXPECT_EQ(copy.GetGLLink()->time, 1767225600);
  EXPECT_EQ(copy.GetGLLink()->reserved, 7);
  const std::vector<uint8_t> again = Image(copy);
  QyMemFile againFile(const_cast<uint8_t*>(again.data()), again.size(), 0, false);
  OrvProjectHeader againHeader;
  ASSERT_EQ(OrvReadProjectImageHead(&againFile, &block, &againHeader, &code), 1);
  const OrvSectionEntry& againEntry = againHeader.sections[kOrvSectionGLLinkBase];
  EXPECT_EQ(std::vector<uint8_t>(again.begin() + againEntry.offset, again.begin() + againEntry.offset + againEntry.length),
            std::vector<uint8_t>(image.begin() + entry.offset, image.begin() + entry.offset + entry.length));

  // The older form: 288 bytes, 16-byte entries (length, count, offset).
  QyMemFile old;
  std::vector<uint8_t> record(288, 0);
  record[0] = 288 & 0xFF;
  record[1] = 288 >> 8;
  std::u16string user = u"旧";
  QyMemFile blockBytes;
  OrvWriteCountedString(&blockBytes, &user, 0);
  OrvWriteCountedString(&blockBytes, &user, 0);
  const uint8_t words[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  blockBytes.Write(words, 8);
  const std::vector<uint8_t> data = Bytes(blockBytes);
  record[32] = static_cast<uint8_t>(data.size());
  record[36] = 1;
  record[40] = 288 & 0xFF;
  record[41] = 288 >> 8;
  old.Write(record.data(), 288);
  old.Write(data.data(), static_cast<unsigned>(data.size()));
  old.SeekToBegin();
  GLLinkBase older;
  ASSERT_EQ(older.ReadOld(&old, 0), 1);
  EXPECT_EQ(older.userName, u"旧");
  EXPECT_EQ(older.time, 1);
  // The current reader refuses the older form and a record cut short.
  old.SeekToBegin();
  GLLinkBase refused;
  EXPECT_EQ(refused.Read(&old, 0), 0);
  QyMemFile cut;
  cut.Write(image.data() + entry.offset, 100);
  cut.SeekToBegin();
  EXPECT_EQ(refused.Read(&cut, 0), 0);
  project.SetGLLink(nullptr);
  EXPECT_EQ(project.GetGLLink(), nullptr);
}

namespace {

// Script files as the tests see them: writing answers that the file was
// written, a local read names the path asked for, and a server's copy is
// read as it came.
std::vector<std::u16string> g_localScriptReads;
int WriteNoScriptFile(const std::u16string&, const std::u16string&, int) { return 1; }
int ReadLocalScriptFile(const std::u16string& path, std::u16string* text, int* mode) {
  g_localScriptReads.push_back(path);
  *text = u"local";
  *mode = 0;
  return 1;
}
int ReadFetchedScript(CFile* file, std::u16string* text, int* mode) {
  const std::vector<uint8_t> bytes = Bytes(*file);
  if (bytes.empty()) return 0;
  text->assign(bytes.begin(), bytes.end());
  *mode = 0;
  return 1;
}

}  // namespace

// A script kept in a file of its own: a local project resolves its name
// beside the file it was opened from; a server project fetches it from its
// server under the stored name and never reads a local file of that name.
// Both the current layout and the version-6 one read it so.
TEST_F(ServerTest, AServerProjectsScriptFileComesFromItsServer) {
  QyScopedHook scripts(&OrvSetScriptFileHooks,
                       OrvScriptFileHooks{&ReadLocalScriptFile, &WriteNoScriptFile, &ReadFetchedScript});
  server.Put("/srv/macro.vbs", {'M', 's', 'g', 'B', 'o', 'x', ' ', '1'});
  scratch.Write("site/macro.vbs", "MsgBox 2");
  struct Row {
    const char16_t* stored;
    bool onServer;
    std::u16string name, text;
    size_t localReads;
  };
  const Row rows[] = {
      {u"macro.vbs", false, scratch.Wide("site/macro.vbs"), u"local", 1},
      {u"/srv/macro.vbs", true, u"/srv/macro.vbs", u"MsgBox 1", 0},
      {u"/srv/gone.vbs", true, u"/srv/gone.vbs", u"", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(plat::ToUtf8(row.stored));
    g_localScriptReads.clear();
    OrvMgr source(1);
    source.AddLayer(PointLayer(u"現況", 10));
    source.SetScriptText(u"placeholder", 0);
    source.SetScriptFile(1, row.stored);
    const std::vector<uint8_t> image = Image(source);
    // The version-6 layout: an inline layer and the script block of section 24.
    v6_project::Project older;
    older.title = u"版6";
    v6_project::Item layer;
    layer.inlineBytes = legacy_layer::WriteV6(project_version6_test::SmallLayer(u"旧層"));
    older.layers.push_back(layer);
    {
      QyMemFile block;
      ASSERT_EQ(source.WriteScriptBlock(&block), 1);
      older.sections[24].bytes = Bytes(block);
    }
    const std::vector<uint8_t> olderImage = v6_project::Write(older);
    for (const bool version6 : {false, true}) {
      SCOPED_TRACE(version6 ? "version 6" : "current");
      g_localScriptReads.clear();
      OrvMgr project(1);
      if (row.onServer) project.SetNetConnectParams(server.Params("/srv/site.orv", u"alice"));
      else project.SetOpenedFileName(scratch.Wide("site/site.orv"));
      int code = 0;
      if (version6) {
        QyMemFile file(const_cast<uint8_t*>(olderImage.data()), olderImage.size(), 0, false);
        ASSERT_EQ(project.ReadVersion6Sections(&file, &code, nullptr, 0xFFFFFFFFu), 1) << code;
      } else {
        ASSERT_EQ(ReadImage(project, image, &code), 1) << code;
      }
      EXPECT_EQ(project.IsScriptExternal(), 1);
      EXPECT_EQ(project.GetScriptFileName(), row.name);
      EXPECT_EQ(project.GetScriptText(), row.text);
      EXPECT_EQ(g_localScriptReads.size(), row.localReads);
    }
  }
}
