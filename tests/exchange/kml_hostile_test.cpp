// Crafted KML and KMZ input: nesting deep enough to exhaust a recursive
// reader fails cleanly, links naming files outside the linking document's
// folder are not read, and a KMZ's extracted files (every ".kml" entry
// among them) go whole with the reader, nothing else in the temporary
// folder touched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../support/peak_memory.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"
#include "exchange/kml_import.h"
#include "exchange/kml_read.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_unzip.h"
#include "graphics/packed_dib.h"
#include "project/orv_mgr.h"
#include "platform/plat_utf8.h"

namespace fs = std::filesystem;

namespace {

std::string Kml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">" + body +
         "</kml>\n";
}

std::string Repeat(const std::string& text, int count) {
  std::string out;
  out.reserve(text.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

std::string NestedFolders(int depth) {
  return Kml(Repeat("<Folder>", depth) + "<Placemark><name>deep</name><Point><coordinates>1,2</coordinates></Point>"
             "</Placemark>" + Repeat("</Folder>", depth));
}

std::string NestedMultiGeometry(int depth) {
  return Kml("<Document><Placemark><name>m</name>" + Repeat("<MultiGeometry>", depth) +
             "<Point><coordinates>1,2</coordinates></Point>" + Repeat("</MultiGeometry>", depth) +
             "</Placemark></Document>");
}

size_t PlacemarkCount(const KmlReader& reader) {
  size_t count = 0;
  for (const KmlFolder& folder : reader.folders) count += folder.placemarks.size();
  return count;
}

TEST(KmlHostile, NestingBeyondTheLimitFailsCleanly) {
  TestScratch scratch;
  struct Case {
    const char* name;
    std::string text;
    int read;
    size_t placemarks;
  };
  const Case cases[] = {
      {"16,000 folders", NestedFolders(16000), 0, 0},
      {"100,000 multi-geometries", NestedMultiGeometry(100000), 0, 0},
      {"just beyond the limit", NestedFolders(KmlReader::kMaxNesting + 1), 0, 0},
      {"200 folders", NestedFolders(200), 1, 1},
      {"200 multi-geometries", NestedMultiGeometry(200), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch.Write("deep.kml", c.text);
    PeakMemory memory;
    KmlReader reader;
    EXPECT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), c.read);
    if (c.read) EXPECT_EQ(PlacemarkCount(reader), c.placemarks);
    if (memory.Valid()) EXPECT_LT(memory.Above(), 100 << 20);
  }
}

TEST(KmlHostile, LinksReadOnlyInsideTheLinkingDocumentsFolder) {
  TestScratch scratch;
  const std::string secret = Kml("<Document><name>secret</name><Placemark><name>secret</name><Point>"
                                 "<coordinates>1,2</coordinates></Point></Placemark></Document>");
  scratch.Write("outside/secret.kml", secret);
  scratch.Write("doc/sub/fine.kml", Kml("<Document><name>fine</name><Placemark><name>fine</name><Point>"
                                        "<coordinates>3,4</coordinates></Point></Placemark></Document>"));
  fs::create_directory_symlink(scratch.Path("outside"), scratch.Path("doc/link"));
  struct Case {
    const char* name;
    std::string href;
    bool read;
  };
  const Case cases[] = {
      {"a parent folder", "../outside/secret.kml", false},
      {"an absolute path outside", scratch.Path("outside/secret.kml"), false},
      {"a link inside leading outside", "link/secret.kml", false},
      {"back and forth", "sub/../../outside/secret.kml", false},
      {"a backslash form", "..\\outside\\secret.kml", false},
      {"a file below", "sub/fine.kml", true},
      {"an absolute path inside", scratch.Path("doc/sub/fine.kml"), true},
  };
  // The current folder is the outside folder: a name must not be taken
  // from there either.
  const fs::path before = fs::current_path();
  fs::current_path(scratch.Path("outside"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch.Write(
        "doc/doc.kml", Kml("<Document><name>top</name><NetworkLink><Link><href>" + c.href +
                           "</href></Link></NetworkLink></Document>"));
    KmlReader reader;
    ASSERT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 1);
    EXPECT_EQ(PlacemarkCount(reader), c.read ? 1u : 0u);
    for (const KmlFolder& folder : reader.folders)
      for (const KmlPlacemark& placemark : folder.placemarks) EXPECT_NE(placemark.name, u"secret");
  }
  {
    // "secret.kml" beside the current folder only.
    const std::string path = scratch.Write(
        "doc/doc.kml", Kml("<Document><NetworkLink><Link><href>secret.kml</href></Link></NetworkLink></Document>"));
    KmlReader reader;
    ASSERT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 1);
    EXPECT_EQ(PlacemarkCount(reader), 0u);
  }
  fs::current_path(before);
}

TEST(KmlHostile, KmzFilesGoWholeAndNothingElseInTheTemporaryFolder) {
  TestScratch scratch;
  const fs::path temp = scratch.Path("temp");
  fs::create_directories(temp / "victim");
  TestScratch::WriteBytes((temp / "victim/a.kml").string(), "mine");
  fs::create_directories(scratch.Path("outside"));
  fs::create_directory_symlink(scratch.Path("outside"), temp / "link");
  ScopedEnv tmpdir("TMPDIR", temp.string());
  ASSERT_EQ(std::system(("cd '" + scratch.Path() + "' && /usr/bin/python3 -c \"import zipfile\n"
                         "z = zipfile.ZipFile('two.kmz', 'w')\n"
                         "z.writestr('victim/a.kml', '<kml/>'); z.writestr('link/x.png', 'png')\n"
                         "z.writestr('doc.kml', '<kml/>'); z.close()\"")
                            .c_str()),
            0);
  std::u16string document;
  std::vector<std::u16string> others;
  EXPECT_EQ(KmlExtractKmz(scratch.Wide("two.kmz"), document, others), 3);
  ASSERT_EQ(others.size(), 3u);
  // The root's doc.kml is the document; the other ".kml" entry is among
  // the others (in archive order), and last comes the folder they all lie in.
  const std::u16string folder = others.back();
  EXPECT_EQ(QyIsInExtractFolder(folder), 1);
  EXPECT_EQ(document, folder + u"doc.kml");
  EXPECT_EQ(others[0], folder + u"victim/a.kml");
  EXPECT_EQ(others[1], folder + u"link/x.png");
  {
    KmlReader reader;
    reader.AddTempFiles(others);
    reader.AddTempFile(document);
  }
  EXPECT_FALSE(fs::exists(plat::ToUtf8(folder)));
  EXPECT_EQ(TestScratch::ReadFile((temp / "victim/a.kml").string()), "mine");
  EXPECT_TRUE(fs::is_symlink(temp / "link"));
  EXPECT_TRUE(fs::is_empty(scratch.Path("outside")));
  // Besides them only the process's own temporary folder, which the
  // extracted files left empty.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp), fs::directory_iterator()), 3);
  EXPECT_TRUE(fs::is_empty(plat::ToUtf8(QyGetTempFolder())));
}

// A linked document is copied to a scratch file before it is read: the
// copy's name ("kml<ids>.kml") was predictable in the shared temporary
// folder, and a link another user put there under it made the reader write
// the document to wherever the link pointed.
TEST(KmlHostile, ALinkPlantedUnderTheCopysSharedNameIsNotWrittenThrough) {
  TestScratch scratch;
  fs::create_directories(scratch.Path("tmp"));
  ScopedEnv tmpdir("TMPDIR", scratch.Path("tmp"));
  // Links to a file of the user's that does not exist yet: a link to one
  // that exists makes the name look taken.
  const std::string ids = std::to_string(static_cast<unsigned>(::getpid()) + static_cast<unsigned>(::gettid()));
  for (const std::string& name : {"kml" + ids + ".kml", "kml" + ids + "00000.kml", "kml" + ids + "00001.kml"})
    fs::create_symlink(scratch.Path("victim.txt"), scratch.Path("tmp/" + name));
  scratch.Write("doc/linked.kml", Kml("<Document><Placemark><name>linked</name><Point><coordinates>1,2"
                                      "</coordinates></Point></Placemark></Document>"));
  const std::string path = scratch.Write(
      "doc/doc.kml", Kml("<Document><NetworkLink><Link><href>linked.kml</href></Link></NetworkLink></Document>"));
  {
    KmlReader reader;
    ASSERT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 1);
    size_t placemarks = 0;
    for (const KmlFolder& folder : reader.folders)
      for (const KmlPlacemark& placemark : folder.placemarks) {
        EXPECT_EQ(placemark.name, u"linked");
        ++placemarks;
      }
    EXPECT_EQ(placemarks, 1u);
  }
  EXPECT_FALSE(TestScratch::Exists(scratch.Path("victim.txt")));
  EXPECT_TRUE(fs::is_symlink(scratch.Path("tmp/kml" + ids + ".kml")));
}

// A 2 x 2 picture of 24-bit pixels in the Windows bitmap form.
std::string TinyBmp() {
  std::string b;
  auto u16 = [&](uint32_t v) { b.push_back(static_cast<char>(v & 0xFF)), b.push_back(static_cast<char>(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  b += "BM";
  u32(70), u32(0), u32(54);
  u32(40), u32(2), u32(2), u16(1), u16(24), u32(0), u32(16), u32(2835), u32(2835), u32(0), u32(0);
  for (int row = 0; row < 2; ++row) b += std::string("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8);
  return b;
}

TEST(KmlHostile, IconAndOverlayImagesReadOnlyInsideTheDocumentsFolder) {
  TestScratch scratch;
  scratch.Write("outside/secret.bmp", TinyBmp());
  scratch.Write("doc/icons/fine.bmp", TinyBmp());
  fs::create_directory_symlink(scratch.Path("outside"), scratch.Path("doc/link"));
  struct Case {
    const char* name;
    std::string href;
    bool read;
  };
  const Case cases[] = {
      {"a parent folder", "../outside/secret.bmp", false},
      {"an absolute path outside", scratch.Path("outside/secret.bmp"), false},
      {"a file URL outside", "file://" + scratch.Path("outside/secret.bmp"), false},
      {"a link inside leading outside", "link/secret.bmp", false},
      {"a backslash form", "..\\outside\\secret.bmp", false},
      {"a name of the current folder", "secret.bmp", false},
      {"another scheme", "smb://server/share/secret.bmp", false},
      {"a file below", "icons/fine.bmp", true},
      {"an absolute path inside", scratch.Path("doc/icons/fine.bmp"), true},
      {"a file URL inside", "file://" + scratch.Path("doc/icons/fine.bmp"), true},
  };
  const fs::path before = fs::current_path();
  fs::current_path(scratch.Path("outside"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same href as an icon, a ground overlay and a screen overlay.
    const std::string path = scratch.Write(
        "doc/doc.kml",
        Kml("<Document><name>d</name><Style id=\"s\"><IconStyle><Icon><href>" + c.href +
            "</href></Icon></IconStyle></Style>"
            "<GroundOverlay><name>g</name><Icon><href>" + c.href + "</href></Icon><LatLonBox><north>36</north>"
            "<south>35</south><east>140</east><west>139</west></LatLonBox></GroundOverlay>"
            "<ScreenOverlay><name>s</name><Icon><href>" + c.href + "</href></Icon></ScreenOverlay>"
            "<Placemark><styleUrl>#s</styleUrl><Point><coordinates>139.5,35.5</coordinates></Point></Placemark>"
            "</Document>"));
    KmlReader reader;
    ASSERT_EQ(reader.ReadFile(plat::FromUtf8(path), nullptr), 1);
    ASSERT_EQ(reader.styles.size(), 1u);
    const std::u16string icon = reader.styles.begin()->second.iconHref;
    std::unique_ptr<PackedDib, void (*)(PackedDib*)> image(reader.FetchIcon(icon, nullptr), QyDibFree);
    EXPECT_EQ(image != nullptr, c.read);
    std::unique_ptr<OrvMgr> project(reader.Import(nullptr, 1, 0));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->GetPictureCount(), c.read ? 1 : 0);
    std::vector<OrvScreenOverlay*> screens;
    project->GetScreenOverlays(&screens);
    EXPECT_EQ(screens.size(), c.read ? 1u : 0u);
  }
  fs::current_path(before);
}

// A KMZ of 8,000 empty entries before its document: each entry is found
// by name without walking the archive's directory again, the document
// reads, and everything extracted goes with the reader.
TEST(KmlHostile, AKmzOfEightThousandEntriesReadsWhole) {
  TestScratch scratch;
  const fs::path temp = scratch.Path("temp");
  fs::create_directories(temp);
  ScopedEnv tmpdir("TMPDIR", temp.string());
  ASSERT_EQ(std::system(("cd '" + scratch.Path() + "' && /usr/bin/python3 -c \"import zipfile\n"
                         "z = zipfile.ZipFile('many.kmz', 'w')\n"
                         "for i in range(8000): z.writestr('files/%05d.png' % i, '')\n"
                         "z.writestr('doc.kml', '<kml><Document><Placemark><name>p</name><Point><coordinates>1,2"
                         "</coordinates></Point></Placemark></Document></kml>'); z.close()\"")
                            .c_str()),
            0);
  PeakMemory memory;
  std::u16string document;
  std::vector<std::u16string> others;
  EXPECT_EQ(KmlExtractKmz(scratch.Wide("many.kmz"), document, others), 8001);
  ASSERT_FALSE(document.empty());
  const std::u16string folder = others.back();
  EXPECT_EQ(document, folder + u"doc.kml");
  EXPECT_EQ(others[7999], folder + u"files/07999.png");
  {
    KmlReader reader;
    reader.AddTempFiles(others);
    reader.AddTempFile(document);
    ASSERT_EQ(reader.ReadFile(document, nullptr), 1);
    EXPECT_EQ(PlacemarkCount(reader), 1u);
  }
  // The process's own temporary folder, inside TMPDIR, is left empty.
  EXPECT_TRUE(fs::is_empty(plat::ToUtf8(QyGetTempFolder())));
  if (memory.Valid()) EXPECT_LT(memory.Above(), 100 << 20);
}

// Links wide rather than deep. A document linking itself ten times, five
// documents each linking all five, a KMZ whose document links four KMZ
// archives that link the same four: each document is read once, the links
// to documents already read are counted in the reader's message, and every
// nested archive's folder is gone as soon as its document was read.
TEST(KmlHostile, LinksToDocumentsAlreadyReadAreCountedNotFollowed) {
  TestScratch scratch;
  const fs::path temp = scratch.Path("temp");
  fs::create_directories(temp);
  ScopedEnv tmpdir("TMPDIR", temp.string());
  auto links = [](const std::vector<std::string>& hrefs) {
    std::string out;
    for (const std::string& href : hrefs) out += "<NetworkLink><Link><href>" + href + "</href></Link></NetworkLink>";
    return out;
  };
  const std::string placemark = "<Placemark><name>p</name><Point><coordinates>1,2</coordinates></Point></Placemark>";
  scratch.Write("self.kml", Kml("<Document>" + placemark + links(std::vector<std::string>(10, "self.kml")) + "</Document>"));
  const std::vector<std::string> five = {"d0.kml", "d1.kml", "d2.kml", "d3.kml", "d4.kml"};
  for (const std::string& name : five) scratch.Write(name, Kml("<Document>" + placemark + links(five) + "</Document>"));
  const std::string kmzLinks = links({"n1.kmz", "n2.kmz", "n3.kmz", "n4.kmz"});
  scratch.Write("k.kml", Kml("<Document>" + placemark + kmzLinks + "</Document>"));
  for (int n = 1; n <= 4; ++n)
    ASSERT_EQ(std::system(("cd '" + scratch.Path() + "' && /usr/bin/python3 -c \"import sys, zipfile\n"
                           "z = zipfile.ZipFile('n" + std::to_string(n) + ".kmz', 'w')\n"
                           "z.writestr('doc.kml', sys.argv[1]); z.writestr('files/a.png', 'png'); z.close()\" '" +
                           Kml("<Document>" + placemark + kmzLinks + "</Document>") + "'")
                              .c_str()),
              0);
  const struct {
    const char* file;
    size_t documents;
    int repeated;
  } cases[] = {{"self.kml", 1, 10}, {"d0.kml", 5, 21}, {"k.kml", 5, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    KmlReader reader;
    ASSERT_EQ(reader.ReadFile(scratch.Wide(c.file), nullptr), 1);
    EXPECT_EQ(PlacemarkCount(reader), c.documents);
    EXPECT_NE(reader.messages.find(plat::FromUtf8(std::string(c.file) + ": 読み込み済みの文書へのリンク " +
                                                  std::to_string(c.repeated) + " 件は読み直しませんでした")),
              std::u16string::npos)
        << plat::ToUtf8(reader.messages);
    // Nothing extracted is left while the reader still lives.
    EXPECT_TRUE(reader.tempFiles.empty());
    EXPECT_TRUE(fs::is_empty(plat::ToUtf8(QyGetTempFolder())));
  }
}

// More documents than a read takes: the first ones are read, the rest of
// the links are counted in the message with the bound reached.
TEST(KmlHostile, ABroadLinkSetStopsAtTheDocumentBound) {
  TestScratch scratch;
  const int linked = KmlReadBudget::kMaxDocuments + 44;
  std::string body = "<Document>";
  for (int i = 0; i < linked; ++i) {
    const std::string name = "l" + std::to_string(i) + ".kml";
    scratch.Write(name, Kml("<Document><Placemark><name>p</name><Point><coordinates>1,2</coordinates></Point>"
                            "</Placemark></Document>"));
    body += "<NetworkLink><Link><href>" + name + "</href></Link></NetworkLink>";
  }
  scratch.Write("broad.kml", Kml(body + "</Document>"));
  KmlReader reader;
  ASSERT_EQ(reader.ReadFile(scratch.Wide("broad.kml"), nullptr), 1);
  EXPECT_EQ(PlacemarkCount(reader), static_cast<size_t>(KmlReadBudget::kMaxDocuments));
  EXPECT_NE(reader.messages.find(u"broad.kml: リンクの読み込みが上限 (文書数: 文書 256 件、256 MB、120 秒) に達したため、リンク 44 件を読みませんでした"),
            std::u16string::npos)
      << plat::ToUtf8(reader.messages);
}

}  // namespace
