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
    EXPECT_EQ(path, TempFolder() + expected);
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
    EXPECT_EQ(path, TempFolder() + u"a/b/c.txt");
    EXPECT_EQ(ReadText(path), "deep");
    EXPECT_EQ(unzip.ExtractToTemp(u"nothing.txt", path), 0);
  }
  EXPECT_FALSE(Exists(temp_ / "a"));  // c.txt, b and a are gone
  EXPECT_TRUE(Exists(temp_));
  EXPECT_TRUE(Exists(temp_ / "keep"));
}

TEST_F(UnzipTest, ExtractToTempReplacesAWritableFileAndNumbersOneThatCannotGo) {
  ASSERT_EQ(Python(MakeArchive("[('sub/a.txt', 'new')]")), 0);
  fs::create_directories(temp_ / "sub");
  TestScratch::WriteBytes((temp_ / "sub/a.txt").string(), "old");
  plat::SetReadOnly(plat::FromUtf8((temp_ / "sub/a.txt").string()));
  QyUnzip unzip;
  ASSERT_EQ(unzip.Open(Scratch("a.zip")), 1);
  std::u16string path;
  ASSERT_EQ(unzip.ExtractToTemp(u"sub/a.txt", path), 1);
  EXPECT_EQ(path, TempFolder() + u"sub/a.txt");
  EXPECT_EQ(ReadText(path), "new");

  // A folder in the way cannot be deleted: the entry gets a numbered name,
  // the first that is free.
  fs::remove(temp_ / "sub/a.txt");
  fs::create_directories(temp_ / "sub/a.txt/busy");
  TestScratch::WriteBytes((temp_ / "sub/a-1.txt").string(), "someone else's");  // taken
  ASSERT_EQ(unzip.ExtractToTemp(u"sub/a.txt", path), 1);
  EXPECT_EQ(path, TempFolder() + u"sub/a-2.txt");
  EXPECT_EQ(ReadText(path), "new");
}

TEST_F(UnzipTest, FolderEntryMakesAFolderRemovedWhenEmpty) {
  ASSERT_EQ(Python(MakeArchive("[('sub/', ''), ('full/', '')]")), 0);
  {
    QyUnzip unzip;
    ASSERT_EQ(unzip.Open(Scratch("a.zip")), 2);
    std::u16string path;
    ASSERT_EQ(unzip.ExtractToTemp(u"sub/", path), 1);
    EXPECT_EQ(path, TempFolder() + u"sub/");
    EXPECT_TRUE(fs::is_directory(temp_ / "sub"));
    ASSERT_EQ(unzip.ExtractToTemp(u"full/", path), 1);
    TestScratch::WriteBytes((temp_ / "full/other.txt").string(), "someone else's");
  }
  EXPECT_FALSE(Exists(temp_ / "sub"));
  EXPECT_TRUE(Exists(temp_ / "full/other.txt"));  // a folder that is not empty stays
}

TEST_F(UnzipTest, DeleteFlagZeroKeepsExtractedFiles) {
  ASSERT_EQ(Python(MakeArchive("[('d/k.txt', 'K')]")), 0);
  {
    QyUnzip unzip;
    ASSERT_EQ(unzip.Open(Scratch("a.zip")), 1);
    std::u16string path;
    ASSERT_EQ(unzip.ExtractToTemp(u"d/k.txt", path), 1);
    unzip.m_deleteFlag = 0;
  }
  EXPECT_EQ(TestScratch::ReadFile((temp_ / "d/k.txt").string()), "K");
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
    EXPECT_TRUE(Exists(temp_ / "only.txt"));
  }
  EXPECT_FALSE(Exists(temp_ / "only.txt"));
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
    EXPECT_EQ(paths, (std::vector<std::u16string>{TempFolder() + u"top.txt", TempFolder() + u"d/n.ZIP",
                                                  TempFolder() + u"in/i.txt"}));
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
