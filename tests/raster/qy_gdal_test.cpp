// The GDAL tool runner against the installed gdal-bin, and against stand-in
// tools in a root folder of the test's own (the root goes first on PATH).
#include "raster/qy_gdal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/orv_error_codes.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "raster/orv_image.h"
#include "raster_test_util.h"
#include "../support/run_command.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"

namespace {

// An unset variable comes back as an empty string, because building a std::string from the null
// that getenv returns is undefined. Callers therefore cannot tell unset from set but empty.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Gives each test its own scratch folder, profile store and saved environment. Members are built
// before SetUp runs and destroyed after TearDown, so the variables are captured before a test
// makes its first runner.
class GdalRunner : public ::testing::Test {
 protected:
  // The store is reached through free functions and outlives a test, so it is reset before it is
  // pointed at this test's settings file, and reset again in TearDown.
  void SetUp() override {
    QyResetProfileStore();
    QySetProfileFile(dir.Wide("settings.ini").c_str());
  }
  void TearDown() override { QyResetProfileStore(); }
  // A stand-in tool in the root folder.
  void Tool(const std::string& name, const std::string& script) {
    // The interpreter line lets the file be started directly as a program, without the runner
    // naming a shell.
    dir.Write("root/" + name, "#!/bin/sh\n" + script + "\n");
    // A newly written file normally has no execute bits, and without them a search along PATH
    // would pass over it.
    chmod(dir.Path("root/" + name).c_str(), 0755);
  }
  TestScratch dir;
  // Every variable the runner sets goes back afterwards.
  ScopedEnv path{"PATH", Env("PATH")};
  // Starts empty instead of at its current value: RootFoldersSetTheEnvironmentOnce expects a
  // runner to put the earlier PATH here.
  ScopedEnv path00{"PATH00", ""};
  ScopedEnv gdalData{"GDAL_DATA", Env("GDAL_DATA")};
  ScopedEnv projLib{"PROJ_LIB", Env("PROJ_LIB")};
  ScopedEnv sdkRoot{"SDK_ROOT", Env("SDK_ROOT")};
  ScopedEnv geotiffCsv{"GEOTIFF_CSV", Env("GEOTIFF_CSV")};
  ScopedEnv driverPath{"GDAL_DRIVER_PATH", Env("GDAL_DRIVER_PATH")};
  ScopedEnv pythonPath{"PYTHONPATH", Env("PYTHONPATH")};
};

TEST_F(GdalRunner, InstalledToolsRunFromArgumentVectors) {
  // The shell's exit status is 0 if the tool is found on PATH. Elsewhere the test is skipped, so a
  // machine without the tools does not report a failure.
  if (std::system("command -v gdal_translate >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdal-bin is not installed";
  QyGDAL gdal;
  ASSERT_EQ(gdal.IsReady(), 1);
  OrvImage image;
  image.SetDib(raster_test::SampleDib(30, 20, 24));
  // Blanks and quotes in names need no quoting: nothing parses the words.
  dir.Write("a folder/.keep");
  ASSERT_EQ(image.SaveFile(dir.Wide("a folder/it's \"in\".tif"), nullptr, nullptr), 1);
  const std::u16string source = dir.Wide("a folder/it's \"in\".tif"), target = dir.Wide("a folder/out.tif");
  ASSERT_EQ(gdal.ToPixelInterleaved(source, target, QyGDAL::kCapture), 1);
  EXPECT_EQ(gdal.GetExitCode(), 0);
  // Each file name must be one element with its blank and quotes unchanged, the options standing
  // before the source and the target last.
  EXPECT_EQ(gdal.GetLastCommand(), (std::vector<std::string>{"gdal_translate", "-co", "INTERLEAVE=PIXEL",
                                                             dir.Path("a folder/it's \"in\".tif"),
                                                             dir.Path("a folder/out.tif")}));
  OrvImage converted;
  ASSERT_EQ(converted.OpenFile(target, nullptr, nullptr), 1);
  raster_test::ExpectSamePicture(image.GetDib(), converted.GetDib());
  // A failing tool still counts as started; its words come back as output.
  ASSERT_EQ(gdal.ToPixelInterleaved(dir.Wide("missing.tif"), target, QyGDAL::kCapture), 1);
  EXPECT_NE(gdal.GetExitCode(), 0);
  // Looks for the file name alone, as the rest of the message is the tool's own wording and may
  // differ between installations.
  EXPECT_NE(gdal.GetToolOutput().find(u"missing.tif"), std::u16string::npos);
}

TEST_F(GdalRunner, CommonOptionsAreWordsAppendedToEveryCommand) {
  // The conda test shows ogr2ogr as the last command right after construction, so the root needs
  // one that succeeds for the runner to become ready.
  Tool("ogr2ogr", "exit 0");
  // The shell's printf repeats its format for each argument, so every word ends in a bar and a
  // blank inside a word can be told from a break between words.
  Tool("gdal_translate", "printf '%s|' \"$@\"");
  ASSERT_EQ(QyWriteProfileString(u"GDAL", u"Root", dir.Wide("root").c_str()), 1);
  // The quotes join 64 and MB into one word and then disappear. The semicolon and what follows
  // must arrive as plain arguments, which shows that no shell reads the setting.
  ASSERT_EQ(QyWriteProfileString(u"GDAL", u"OpCommon", u"--config GDAL_CACHEMAX '64 MB' ; rm -rf x"), 1);
  QyGDAL gdal;
  ASSERT_EQ(gdal.IsReady(), 1);
  // The empty last argument must add no word; otherwise two bars would stand together after
  // /d.jp2.
  ASSERT_EQ(gdal.ToJpeg2000(u"/s rc.tif", u"/d.jp2", QyGDAL::kCapture, u""), 1);
  EXPECT_EQ(gdal.GetToolOutput(), u"-of|JP2OpenJPEG|/s rc.tif|/d.jp2|--config|GDAL_CACHEMAX|64 MB|;|rm|-rf|x|");
}

TEST_F(GdalRunner, GeoJsonConversionsByFlags) {
  Tool("ogr2ogr", "printf '%s|' \"$@\"");
  ASSERT_EQ(QyWriteProfileString(u"GDAL", u"Root", dir.Wide("root").c_str()), 1);
  ASSERT_EQ(QyWriteProfileString(u"GDAL", u"OpMVTtoGeoJSON", u"-oo CLIP=NO"), 1);
  QyGDAL gdal;
  ASSERT_EQ(gdal.IsReady(), 1);
  struct Case {
    int flags;
    std::u16string words;
  };
  // The top bit marks an EPSG code held in the bits from 16 up: 2451 is 0x993, so the flags begin
  // 0x8993. The first three cases label the output with -a_srs, which leaves coordinates alone,
  // while the last reprojects with -t_srs.
  const std::vector<Case> cases = {
      {static_cast<int>(0x80000000u | (2451u << 16)) | QyGDAL::kCapture, u"-s_srs|EPSG:2451|-a_srs|EPSG:6668|"},
      {0x10 | QyGDAL::kCapture, u"-s_srs|EPSG:3857|-a_srs|EPSG:6668|"},
      {0x20 | QyGDAL::kCapture, u"-s_srs|EPSG:6668|-a_srs|EPSG:6668|"},
      {QyGDAL::kCapture, u"-s_srs|EPSG:3857|-t_srs|EPSG:6668|"},
  };
  dir.Write("old.geojson", "{}");
  for (const Case& c : cases) {
    ASSERT_EQ(gdal.ConvertToGeoJson(u"t.pbf", dir.Wide("old.geojson"), c.flags), 1);
    // ogr2ogr takes the destination before the source, the reverse of gdal_translate. The words
    // from OpMVTtoGeoJSON come last.
    EXPECT_EQ(gdal.GetToolOutput(),
              u"-skipfailures|-f|GeoJSON|" + dir.Wide("old.geojson") + u"|t.pbf|" + c.words + u"-oo|CLIP=NO|");
  }
  EXPECT_FALSE(std::ifstream(dir.Path("old.geojson")).good());  // the destination goes first
}

TEST_F(GdalRunner, OutputIsCutAndLongToolsAreKilled) {
  Tool("ogr2ogr", "exit 0");
  // The 200000 bytes on the error stream exceed what a Linux pipe holds by default, so a tool
  // whose error pipe nobody empties would block here and never end.
  Tool("gdal_translate", "head -c 5000 /dev/zero | tr '\\0' x; head -c 200000 /dev/zero >&2");
  Tool("slow", "sleep 30");
  ASSERT_EQ(QyWriteProfileString(u"GDAL", u"Root", dir.Wide("root").c_str()), 1);
  QyGDAL gdal;
  ASSERT_EQ(gdal.RunTool(u"gdal_translate", {}, QyGDAL::kCapture, 0), 1);
  EXPECT_EQ(gdal.GetToolOutput(), std::u16string(4095, u'x'));
  // The last argument is the limit, far below the 30 seconds of sleep. The answer stays 1 because
  // the tool did start; TimedOut tells that it was stopped.
  ASSERT_EQ(gdal.RunToolWithProgress(u"slow", {}, QyGDAL::kCapture, 100), 1);
  EXPECT_TRUE(gdal.TimedOut());
}

TEST_F(GdalRunner, RootFoldersSetTheEnvironmentOnce) {
  Tool("ogr2ogr", "exit 0");
  // Taken before the first runner exists, since construction changes PATH.
  const std::string start = Env("PATH");
  ASSERT_EQ(QyWriteProfileString(u"GDAL", u"Root", dir.Wide("root").c_str()), 1);
  QyGDAL first;
  // A second runner with the same root must not add the folder again, which would give
  // root/:root/: before the old PATH.
  QyGDAL second;
  ASSERT_EQ(second.IsReady(), 1);
  EXPECT_EQ(Env("PATH"), dir.Path("root") + "/:" + start);
  EXPECT_EQ(Env("PATH00"), start);
  EXPECT_EQ(Env("GDAL_DATA"), dir.Path("root") + "/gdal-data");
  EXPECT_EQ(Env("PROJ_LIB"), dir.Path("root") + "/projlib");
  // A root that is no folder leaves the runner not ready.
  ASSERT_EQ(QyWriteProfileString(u"GDAL", u"Root", dir.Wide("nowhere").c_str()), 1);
  // Needs a new runner, as the two above were made while the setting still named a real folder.
  EXPECT_EQ(QyGDAL().IsReady(), 0);
}

TEST_F(GdalRunner, CondaRunsTheToolsThroughCondaRun) {
  ASSERT_EQ(QyWriteProfileString(u"GDAL", u"Root", u"conda"), 1);
  const std::string start = Env("PATH");
  QyGDAL gdal;
  EXPECT_EQ(gdal.IsConda(), 1);
  EXPECT_EQ(gdal.GetLastCommand(), (std::vector<std::string>{"conda", "run", "ogr2ogr"}));
  EXPECT_EQ(Env("PATH"), start);
  // Conda may or may not be installed, so both outcomes pass, but a runner that is not ready must
  // say why.
  if (!gdal.IsReady()) {
    EXPECT_FALSE(gdal.GetToolOutput().empty());  // the start error's text
  }
}

TEST_F(GdalRunner, JpegTwoThousandSavesCheckTheConverter) {
  if (std::system("command -v gdal_translate >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdal-bin is not installed";
  OrvImage image;
  image.SetDib(raster_test::SampleDib(40, 30, 24));
  int code = 0;
  ASSERT_EQ(image.SaveFile(dir.Wide("map.jp2"), &code, nullptr), 1);
  // The check comes from gdalinfo and not from the image class, so a mistake shared by its writer
  // and reader cannot hide.
  const std::string info = RunCommand("gdalinfo '" + dir.Path("map.jp2") + "'");
  EXPECT_NE(info.find("Size is 40, 30"), std::string::npos) << info;

  // A converter that fails leaves the old file and answers the failure.
  Tool("ogr2ogr", "exit 0");
  Tool("gdal_translate", "echo broken; exit 1");
  ASSERT_EQ(QyWriteProfileString(u"GDAL", u"Root", dir.Wide("root").c_str()), 1);
  // The root is set after the first save succeeded, so there is a good file whose bytes the failed
  // second save must leave alone.
  const std::string old = TestScratch::ReadFile(dir.Path("map.jp2"));
  EXPECT_EQ(image.SaveFile(dir.Wide("map.jp2"), &code, nullptr), 0);
  EXPECT_EQ(code, kOrvErrorMalformed);
  EXPECT_EQ(TestScratch::ReadFile(dir.Path("map.jp2")), old);
  // The failed save must not leave a file of this name beside the old one.
  EXPECT_FALSE(std::ifstream(dir.Path("map-.jp2")).good());
}

}  // namespace
