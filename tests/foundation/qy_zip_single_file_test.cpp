#include "foundation/qy_zip_single_file.h"

#include "foundation/qy_unzip.h"
#include "zip_test_support.h"

class ZipSingleFileTest : public ZipTest {};

TEST_F(ZipSingleFileTest, EntryNamesFollowTheArchiveExtension) {
  struct Case { std::string source, archive, entry; };
  const std::vector<Case> cases = {
      {"x.tmp", "Layer.navZZ", "Layer.NAV"},
      {"y.tmp", "Road.navzz", "Road.NAV"},
      {"plain.dat", "plain.zip", "plain.dat"},
      {"z.tmp", "short.zz", "z.tmp"},     // extension of three characters with its dot
      {"w.tmp", "道路.shpZZ", "道路.SHP"},  // stored as UTF-8 with the flag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    TestScratch::WriteBytes(scratch_.Path(c.source), "payload " + c.source);
    ASSERT_EQ(QyZipSingleFile(Scratch(c.source), Scratch(c.archive)), 1);
    EXPECT_FALSE(Exists(std::filesystem::path(scratch_.Path()) / c.source));
    // python3's zipfile reads the archive back: one entry, its name, its data.
    ASSERT_EQ(Python("import zipfile, sys\n"
                     "z = zipfile.ZipFile('" + c.archive + "')\n"
                     "n = z.namelist()\n"
                     "sys.exit(0 if n == ['" + c.entry + "'] and z.testzip() is None and\n"
                     "         z.read(n[0]) == b'payload " + c.source + "' else 1)\n"),
              0);
    QyUnzip unzip;
    ASSERT_EQ(unzip.Open(Scratch(c.archive)), 1);
    std::vector<std::u16string> names;
    unzip.GetEntryNames(names);
    EXPECT_EQ(names, std::vector<std::u16string>{U(c.entry)});
  }
  if (std::system("command -v unzip > /dev/null 2>&1") == 0) {
    const std::string listing = Capture("unzip -l Layer.navZZ");
    EXPECT_NE(listing.find("Layer.NAV"), std::string::npos) << listing;
    EXPECT_NE(listing.find("1 file"), std::string::npos) << listing;
  }
}

TEST_F(ZipSingleFileTest, FailuresKeepTheSource) {
  EXPECT_EQ(QyZipSingleFile(Scratch("missing.tmp"), Scratch("m.zip")), 0);
  // No archive without its entry is left behind for a reader to take as whole.
  EXPECT_FALSE(Exists(std::filesystem::path(scratch_.Path()) / "m.zip"));
  TestScratch::WriteBytes(scratch_.Path("s.tmp"), "s");
  EXPECT_EQ(QyZipSingleFile(Scratch("s.tmp"), Scratch("no/such/folder/s.zip")), 0);
  EXPECT_TRUE(Exists(std::filesystem::path(scratch_.Path()) / "s.tmp"));
}
