#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/qy_unzip.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"
#include "zip_test_support.h"

namespace fs = std::filesystem;

namespace {

// Writes a.zip in the scratch folder with the given (name, data) pairs,
// given as Python literals.
std::string MakeArchive(const std::string& entries) {
  return "import zipfile\n"
         "with zipfile.ZipFile('a.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
         "    for name, data in " + entries + ":\n"
         "        z.writestr(name, data)\n";
}

std::string ReadText(const std::u16string& path) { return TestScratch::ReadFile(plat::ToUtf8(path)); }

}  // namespace

class UnzipTest : public ZipTest {};

TEST_F(UnzipTest, OpenListsEntriesInArchiveOrder) {
  ASSERT_EQ(Python(MakeArchive("[('b.txt', 'B'), ('sub/', ''), ('sub/a.txt', 'A')]")), 0);
  QyUnzip unzip;
  EXPECT_EQ(unzip.Open(Scratch("a.zip")), 3);
  std::vector<std::u16string> names{u"kept"};
  EXPECT_EQ(unzip.GetEntryNames(names), 3);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"kept", u"b.txt", u"sub/", u"sub/a.txt"}));
  unzip.Close();
  EXPECT_EQ(unzip.GetEntryNames(names), 0);
}

TEST_F(UnzipTest, OpenFailuresGiveZero) {
  TestScratch::WriteBytes(scratch_.Path("not.zip"), "this is not an archive");
  ASSERT_EQ(Python("import zipfile\nzipfile.ZipFile('empty.zip', 'w').close()\n"), 0);
  QyUnzip unzip;
  EXPECT_EQ(unzip.Open(Scratch("missing.zip")), 0);
  EXPECT_EQ(unzip.Open(Scratch("not.zip")), 0);
  EXPECT_EQ(unzip.Open(Scratch("empty.zip")), 0);
  std::vector<std::u16string> names;
  EXPECT_EQ(unzip.GetEntryNames(names), 0);
}

TEST_F(UnzipTest, JapaneseNamesFromUtf8FlagAndCodePage932) {
  // Python flags non-ASCII names as UTF-8; the second archive holds the same
  // name in code page 932 without the flag (patched over an ASCII stand-in).
  ASSERT_EQ(Python("import zipfile\n"
                   "with zipfile.ZipFile('u.zip', 'w') as z:\n"
                   "    z.writestr('地図/道路.txt', 'utf8')\n"
                   "raw = '地図/道路.txt'.encode('cp932')\n"
                   "stand = b'X' * (len(raw) - 4) + b'.txt'\n"
                   "with zipfile.ZipFile('s.zip', 'w') as z:\n"
                   "    z.writestr(stand.decode(), 'sjis')\n"
                   "data = open('s.zip', 'rb').read().replace(stand, raw)\n"
                   "open('s.zip', 'wb').write(data)\n"),
            0);
  const std::u16string expected = u"地図/道路.txt";
  for (const char* archive : {"u.zip", "s.zip"}) {
    SCOPED_TRACE(archive);
    QyUnzip unzip;
    ASSERT_EQ(unzip.Open(Scratch(archive)), 1);
    std::vector<std::u16string> names;
    unzip.GetEntryNames(names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], expected);
    std::u16string path;
    ASSERT_EQ(unzip.ExtractToTemp(expected, path), 1);
    EXPECT_EQ(path, unzip.ExtractFolder() + expected);
    EXPECT_EQ(ReadText(path), std::string(archive) == "u.zip" ? "utf8" : "sjis");
  }
}

TEST_F(UnzipTest, ExtractToTempMatchesNamesWithoutCaseAndCleansUp) {
  ASSERT_EQ(Python(MakeArchive("[('x.txt', 'X'), ('a/b/c.txt', 'deep')]")), 0);
  fs::create_directories(temp_ / "keep");
  std::u16string path;
  {
    QyUnzip unzip;
    ASSERT_EQ(unzip.Open(Scratch("a.zip")), 2);
    ASSERT_EQ(unzip.ExtractToTemp(u"A/B/C.TXT", path), 1);
    // The reader's own folder, fresh, private and directly in the
    // temporary folder.
    const std::u16string folder = unzip.ExtractFolder();
    ASSERT_EQ(folder.rfind(TempFolder(), 0), 0u);
    EXPECT_EQ(folder.find(u'/', TempFolder().size()), folder.size() - 1);
    EXPECT_EQ(fs::status(plat::ToUtf8(folder)).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(path, folder + u"a/b/c.txt");
    EXPECT_EQ(ReadText(path), "deep");
    EXPECT_EQ(unzip.ExtractToTemp(u"nothing.txt", path), 0);
  }
  EXPECT_FALSE(Exists(plat::ToUtf8(path)));  // c.txt, b, a and the reader's folder are gone
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_), fs::directory_iterator()), 1);
  EXPECT_TRUE(Exists(temp_));
  EXPECT_TRUE(Exists(temp_ / "keep"));
}

TEST_F(UnzipTest, ExtractToTempReplacesItsOwnFileAndNumbersOneThatCannotGo) {
  ASSERT_EQ(Python(MakeArchive("[('sub/a.txt', 'new')]")), 0);
  // Someone else's file of that name in the temporary folder is not touched.
  fs::create_directories(temp_ / "sub");
  TestScratch::WriteBytes((temp_ / "sub/a.txt").string(), "old");
  QyUnzip unzip;
  ASSERT_EQ(unzip.Open(Scratch("a.zip")), 1);
  std::u16string path;
  ASSERT_EQ(unzip.ExtractToTemp(u"sub/a.txt", path), 1);
  const std::u16string folder = unzip.ExtractFolder();
  EXPECT_EQ(path, folder + u"sub/a.txt");
  EXPECT_EQ(ReadText(path), "new");
  EXPECT_EQ(TestScratch::ReadFile((temp_ / "sub/a.txt").string()), "old");

  // Its own earlier copy, read-only, is replaced.
  plat::SetReadOnly(path);
  ASSERT_EQ(unzip.ExtractToTemp(u"sub/a.txt", path), 1);
  EXPECT_EQ(path, folder + u"sub/a.txt");

  // A folder in the way cannot be deleted: the entry gets a numbered name,
  // the first that is free.
  const fs::path own = plat::ToUtf8(folder);
  fs::remove(own / "sub/a.txt");
  fs::create_directories(own / "sub/a.txt/busy");
  TestScratch::WriteBytes((own / "sub/a-1.txt").string(), "taken");
  ASSERT_EQ(unzip.ExtractToTemp(u"sub/a.txt", path), 1);
  EXPECT_EQ(path, folder + u"sub/a-2.txt");
  EXPECT_EQ(ReadText(path), "new");
}

TEST_F(UnzipTest, FolderEntryMakesAFolderRemovedWithTheReader) {
  ASSERT_EQ(Python(MakeArchive("[('sub/', ''), ('full/', '')]")), 0);
  fs::create_directories(temp_ / "sub");
  std::u16string folder;
  {
    QyUnzip unzip;
    ASSERT_EQ(unzip.Open(Scratch("a.zip")), 2);
    std::u16string path;
    ASSERT_EQ(unzip.ExtractToTemp(u"sub/", path), 1);
    folder = unzip.ExtractFolder();
    EXPECT_EQ(path, folder + u"sub/");
    EXPECT_TRUE(fs::is_directory(plat::ToUtf8(path)));
    ASSERT_EQ(unzip.ExtractToTemp(u"full/", path), 1);
    TestScratch::WriteBytes(plat::ToUtf8(path) + "other.txt", "written there later");
  }
  EXPECT_FALSE(Exists(plat::ToUtf8(folder)));  // the reader's folder goes whole
  EXPECT_TRUE(fs::is_directory(temp_ / "sub"));
}

TEST_F(UnzipTest, DeleteFlagZeroKeepsExtractedFilesForTheCaller) {
  ASSERT_EQ(Python(MakeArchive("[('d/k.txt', 'K')]")), 0);
  std::u16string path, folder;
  {
    QyUnzip unzip;
    ASSERT_EQ(unzip.Open(Scratch("a.zip")), 1);
    ASSERT_EQ(unzip.ExtractToTemp(u"d/k.txt", path), 1);
    folder = unzip.ExtractFolder();
    unzip.m_deleteFlag = 0;
  }
  EXPECT_EQ(ReadText(path), "K");
  EXPECT_EQ(QyIsInExtractFolder(path), 1);
  // Only an extraction folder itself is removed that way.
  EXPECT_EQ(QyRemoveExtractFolder(path), 0);
  EXPECT_EQ(QyRemoveExtractFolder(TempFolder()), 0);
  EXPECT_EQ(QyRemoveExtractFolder(folder + u"d/"), 0);
  EXPECT_EQ(QyRemoveExtractFolder(Scratch("")), 0);
  EXPECT_EQ(ReadText(path), "K");
  EXPECT_EQ(QyRemoveExtractFolder(folder), 1);
  EXPECT_TRUE(fs::is_empty(temp_));
}

TEST_F(UnzipTest, ExtractEntryWritesTheCallersFileAndKeepsIt) {
  ASSERT_EQ(Python(MakeArchive("[('x.bin', bytes(range(256)) * 1000)]")), 0);
  const std::u16string target = Scratch("out/deeper/x.bin");
  {
    QyUnzip unzip;
    ASSERT_EQ(unzip.Open(Scratch("a.zip")), 1);
    EXPECT_EQ(unzip.ExtractEntry(u"X.BIN", target), 1);
    EXPECT_EQ(unzip.ExtractEntry(u"y.bin", target), 0);
  }
  const std::string data = ReadText(target);
  ASSERT_EQ(data.size(), 256000u);
  for (size_t i = 0; i < data.size(); i += 997) EXPECT_EQ(static_cast<unsigned char>(data[i]), i % 256);
}

TEST_F(UnzipTest, EntryNamesThatLeaveTheFolderAreRefused) {
  // Names written raw, as a hostile archive would hold them.
  ASSERT_EQ(Python("import zipfile\n"
                   "with zipfile.ZipFile('a.zip', 'w') as z:\n"
                   "    for n in ['../evil.txt', 'ok/../../evil2.txt', '/abs.txt', 'C:/drive.txt',\n"
                   "              '..\\\\back.txt', 'fine..txt']:\n"
                   "        zi = zipfile.ZipInfo('placeholder')\n"
                   "        zi.filename = n\n"
                   "        z.writestr(zi, 'x')\n"),
            0);
  QyUnzip unzip;
  ASSERT_EQ(unzip.Open(Scratch("a.zip")), 6);
  std::vector<std::u16string> names;
  unzip.GetEntryNames(names);
  ASSERT_EQ(names.size(), 6u);
  std::u16string path;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(plat::ToUtf8(names[i]));
    EXPECT_EQ(unzip.ExtractToTemp(names[i], path), 0);
    EXPECT_EQ(unzip.ExtractEntry(names[i], Scratch("target/x.txt")), 0);
  }
  EXPECT_EQ(unzip.ExtractToTemp(u"fine..txt", path), 1);
  std::vector<std::u16string> all;
  EXPECT_EQ(unzip.ExtractAllTo(Scratch("all"), all, 0), 0);
  EXPECT_FALSE(Exists(std::filesystem::path(scratch_.Path()) / "evil.txt"));
  EXPECT_FALSE(Exists(std::filesystem::path(scratch_.Path()) / "evil2.txt"));
  EXPECT_FALSE(Exists(std::filesystem::path(scratch_.Path()) / "back.txt"));
  EXPECT_FALSE(Exists("/abs.txt"));
  EXPECT_FALSE(Exists(std::filesystem::path(scratch_.Path()) / "target"));

  struct Case { std::u16string name; int safe; };
  for (const Case& c : std::vector<Case>{{u"a/b.txt", 1}, {u"a..b/c", 1}, {u"", 0}, {u"..", 0},
                                          {u"a/..", 0}, {u"\\x", 0}, {u"a\\..\\b", 0}, {u"d:x", 0}})
    EXPECT_EQ(QyIsSafeEntryName(c.name), c.safe) << plat::ToUtf8(c.name);
}

TEST_F(UnzipTest, OpenEntryFileNeedsExactlyOneEntry) {
  ASSERT_EQ(Python("import zipfile\n"
                   "with zipfile.ZipFile('one.zip', 'w') as z: z.writestr('only.txt', 'only')\n"
                   "with zipfile.ZipFile('two.zip', 'w') as z:\n"
                   "    z.writestr('1.txt', '1'); z.writestr('2.txt', '2')\n"),
            0);
  {
    QyUnzip unzip;
    EXPECT_EQ(unzip.OpenEntryFile(Scratch("two.zip")), nullptr);
    EXPECT_EQ(unzip.OpenEntryFile(Scratch("missing.zip")), nullptr);
    std::unique_ptr<CFile> file(unzip.OpenEntryFile(Scratch("one.zip")));
    ASSERT_NE(file, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(file->Read(buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer), "only");
    EXPECT_TRUE(Exists(plat::ToUtf8(unzip.ExtractFolder()) + "only.txt"));
  }
  EXPECT_TRUE(fs::is_empty(temp_));
}

TEST_F(UnzipTest, OpenExReadsThroughTheCallersFile) {
  ASSERT_EQ(Python(MakeArchive("[('p.txt', 'P' * 5000), ('q.txt', 'Q')]")), 0);
  CFile file(Scratch("a.zip"), CFile::modeRead);
  QyUnzip unzip;
  ASSERT_EQ(unzip.OpenEx(&file), 2);
  ASSERT_EQ(unzip.ExtractEntry(u"p.txt", Scratch("p.txt")), 1);
  EXPECT_EQ(ReadText(Scratch("p.txt")), std::string(5000, 'P'));
}

TEST_F(UnzipTest, PasswordProtectedEntries) {
  // Python cannot write encrypted archives; the zip tool can, when present.
  if (std::system("command -v zip > /dev/null 2>&1") != 0) GTEST_SKIP() << "no zip tool";
  TestScratch::WriteBytes(scratch_.Path("s.txt"), "secret");
  Capture("zip -P pw e.zip s.txt");
  QyUnzip unzip;
  ASSERT_EQ(unzip.Open(Scratch("e.zip"), "pw"), 1);
  // The zip library may be built without decryption; then the entry does
  // not extract, and nothing is left behind.
  if (unzip.ExtractEntry(u"s.txt", Scratch("out.txt")) == 1)
    EXPECT_EQ(ReadText(Scratch("out.txt")), "secret");
  else
    EXPECT_FALSE(Exists(std::filesystem::path(scratch_.Path()) / "out.txt"));
  ASSERT_EQ(unzip.Open(Scratch("e.zip"), "wrong"), 1);
  EXPECT_EQ(unzip.ExtractEntry(u"s.txt", Scratch("bad.txt")), 0);
  EXPECT_FALSE(Exists(std::filesystem::path(scratch_.Path()) / "bad.txt"));
}

TEST_F(UnzipTest, ExtractAllToTempAndToAFolderWithNestedArchives) {
  ASSERT_EQ(Python("import zipfile, io\n"
                   "inner = io.BytesIO()\n"
                   "with zipfile.ZipFile(inner, 'w') as z: z.writestr('in/i.txt', 'inner')\n"
                   "with zipfile.ZipFile('a.zip', 'w') as z:\n"
                   "    z.writestr('top.txt', 'top'); z.writestr('d/', '')\n"
                   "    z.writestr('d/n.ZIP', inner.getvalue())\n"),
            0);
  {
    QyUnzip unzip;
    ASSERT_EQ(unzip.Open(Scratch("a.zip")), 3);
    std::vector<std::u16string> paths;
    ASSERT_EQ(unzip.ExtractAllToTemp(paths, 1), 1);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], unzip.ExtractFolder() + u"top.txt");
    EXPECT_EQ(paths[1], unzip.ExtractFolder() + u"d/n.ZIP");
    // The nested archive has a folder of its own.
    EXPECT_EQ(QyIsInExtractFolder(paths[2]), 1);
    EXPECT_EQ(paths[2].substr(paths[2].size() - 9), u"/in/i.txt");
    EXPECT_EQ(ReadText(paths[2]), "inner");  // still there after the nested reader went
  }
  EXPECT_TRUE(fs::is_empty(temp_));

  QyUnzip unzip;
  ASSERT_EQ(unzip.Open(Scratch("a.zip")), 3);
  std::vector<std::u16string> paths;
  TestScratch::WriteBytes(scratch_.Path("old.txt"), "");
  fs::create_directories(std::filesystem::path(scratch_.Path()) / "all");
  TestScratch::WriteBytes(scratch_.Path("all/top.txt"), "overwritten");
  ASSERT_EQ(unzip.ExtractAllTo(Scratch("all"), paths, 1), 1);
  EXPECT_EQ(paths, (std::vector<std::u16string>{Scratch("all/top.txt"), Scratch("all/d/n.ZIP"),
                                                Scratch("all/d/in/i.txt")}));
  EXPECT_EQ(ReadText(paths[0]), "top");
  EXPECT_EQ(ReadText(paths[2]), "inner");
  std::vector<std::u16string> none;
  ASSERT_EQ(unzip.ExtractAllTo(Scratch("flat"), none, 0), 1);
  EXPECT_EQ(none.size(), 2u);
}

// The document of a KMZ: doc.kml at the root first, then the first .kml at
// the root, then the first .kml anywhere.
TEST(KmzDocumentEntry, DocKmlAtTheRootThenTheFirstAtTheRootThenAnyKml) {
  const struct {
    std::vector<std::u16string> names;
    int expected;
  } cases[] = {
      {{u"a.kml", u"doc.kml"}, 1},
      {{u"files/icon.png", u"DOC.KML", u"b.kml"}, 1},
      {{u"sub/doc.kml", u"b.kml", u"c.kml"}, 1},
      {{u"sub/x.kml", u"b.kml", u"c.kml"}, 1},
      {{u"sub\\x.kml", u"sub/y.KML"}, 0},
      {{u"a.png", u"kml", u"x.kmz"}, -1},
      {{}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(QyKmzDocumentEntry(c.names), c.expected);
}
