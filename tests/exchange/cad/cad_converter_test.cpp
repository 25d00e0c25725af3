// The DWG converter step: the configured program is run with the source and
// destination as two whole arguments; only exit code 0 with a non-empty DXF
// counts as converted, a hanging program is stopped at the time limit, and
// without a configured program nothing is started.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "exchange/cad/cad_converter.h"
#include "exchange/cad/dxf_project_import.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "project/orv_mgr.h"
#include "../ogr_table.h"
#include "../../support/test_scratch.h"

namespace {

// Runs the converter step against small shell scripts that stand in for the converter program.
// SetUp points the profile store at a settings file in the test's own scratch directory and writes
// a source drawing there. A test then builds a script with Script, registers it with Configure,
// runs the conversion and reads back through Arguments what the script was given. Configure has to
// come before the call under test, since the program and its time limit reach the converter only
// through the profile.
class CadConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("settings.ini").c_str());
    // The blanks, the apostrophe and the double quotes in the name would split or break the
    // argument if it were pasted unquoted into a shell command.
    source = scratch.Write("my drawing's \"plan\".dwg", "DWG bytes");
    // The geometry the converter's DXF carries, written as a DXF by GDAL.
    geojson = scratch.Write("lines.geojson",
                            R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
                            R"("geometry":{"type":"LineString","coordinates":[[0,0],[100,50],[200,0]]}}]})");
  }
  void TearDown() override { QyResetProfileStore(); }

  // A converter script; the arguments it got are written to args.txt.
  std::string Script(const std::string& name, const std::string& body) {
    // The quoted "$@" keeps each argument whole and printf puts each on its own line, so the
    // source is line one. The log is written before the body runs, so even a failing or hanging
    // script leaves it.
    const std::string path = scratch.Write(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + scratch.Path("args.txt") +
                                                     "'\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
  void Configure(const std::string& program, int seconds = 0) {
    QyWriteProfileString(kCadConverterSection, kCadConverterProgramKey, plat::FromUtf8(program).c_str());
    // With 0 seconds the key is not written, so a limit set earlier in the same test stays in
    // force.
    if (seconds > 0) QyWriteProfileInt(kCadConverterSection, kCadConverterTimeLimitKey, seconds);
  }
  std::string Arguments() {
    std::ifstream file(scratch.Path("args.txt"));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  TestScratch scratch;
  std::string source, geojson;
};

TEST_F(CadConverterTest, WithoutAConfiguredProgramNothingIsAvailable) {
  EXPECT_EQ(IsCadConverterAvailable(), 0);
  Configure("relative/converter");
  EXPECT_EQ(IsCadConverterAvailable(), 0) << "only a full path";
  Configure(scratch.Write("not-executable", "#!/bin/sh\n"));
  EXPECT_EQ(IsCadConverterAvailable(), 0);
  Configure(scratch.Path("missing"));
  TempFileList list;
  std::u16string dxf;
  // Starts as the success value, so the check for kCadNoConverter passes only if the call really
  // wrote the outcome.
  CadConvertOutcome outcome = kCadConverted;
  EXPECT_EQ(DwgToTempDxf(list, plat::FromUtf8(source), &dxf, 3, &outcome), 0);
  EXPECT_EQ(outcome, kCadNoConverter);
  EXPECT_TRUE(list.paths.empty());
  EXPECT_NE(CadConvertMessage(outcome, u"a.dwg").find(u"変換するプログラムが設定されていません"), std::u16string::npos);

  // The availability test never starts the program.
  Configure(Script("probe.sh", "touch '" + scratch.Path("started") + "'"));
  EXPECT_EQ(IsCadConverterAvailable(), 1);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("started")));
}

TEST_F(CadConverterTest, EachOutcomeOfTheConverter) {
  struct Case {
    const char* what;
    std::string body;
    CadConvertOutcome outcome;
    int seconds = 30;
  };
  // In each body "$2" is the destination. The exit code 1 case leaves a non-empty file, so only
  // the code can make it fail. The hang sleeps 30 seconds against a limit of 1, and exec makes the
  // sleep the started process itself rather than a child of the shell.
  const Case cases[] = {
      {"a DXF made by ogr2ogr", "exec ogr2ogr -f DXF \"$2\" '" + geojson + "'", kCadConverted},
      {"exit code 1 after writing", "echo 0 > \"$2\"; exit 1", kCadFailed},
      {"nothing written", "exit 0", kCadNoOutput},
      {"an empty file", ": > \"$2\"", kCadNoOutput},
      {"a hang", "exec sleep 30", kCadTimedOut, 1},
  };
  for (const Case& c : cases) {
    Configure(Script("convert.sh", c.body), c.seconds);
    std::u16string dxf;
    CadConvertOutcome outcome = kCadConverted;
    {
      // The list lives in this inner block while dxf is declared outside it, so the path can still
      // be checked after the list is destroyed.
      TempFileList list;
      const int converted = DwgToTempDxf(list, plat::FromUtf8(source), &dxf, 3, &outcome);
      EXPECT_EQ(outcome, c.outcome) << c.what;
      EXPECT_EQ(converted, c.outcome == kCadConverted ? 1 : 0) << c.what;
      EXPECT_EQ(list.paths.size(), converted ? 1u : 0u) << c.what;
      // The source with its blanks and quotes arrives as one argument.
      const std::string arguments = Arguments();
      EXPECT_EQ(arguments.substr(0, arguments.find('\n')), source) << c.what;
      if (converted) {
        std::unique_ptr<OrvMgr> project(OrvNewProject());
        int code = 0;
        ASSERT_EQ(DxfImportIntoProject(project.get(), dxf, 0, &code), 1) << c.what << " " << code;
        int arcs = 0;
        // Summed over all layers, so the test does not depend on which layer receives the line.
        for (int i = 0; i < project->GetLayerCount(); ++i) arcs += project->GetLayerAt(i)->GetCount(kOrvKindArc, 0);
        EXPECT_EQ(arcs, 1) << "the converted line";
        EXPECT_TRUE(std::filesystem::exists(plat::ToUtf8(dxf)));
      } else {
        EXPECT_NE(CadConvertMessage(outcome, u"a.dwg").find(u"DxfImport: a.dwg 失敗しました"), std::u16string::npos);
      }
    }
    if (!dxf.empty()) EXPECT_FALSE(std::filesystem::exists(plat::ToUtf8(dxf))) << c.what << ": the list deletes it";
  }
  EXPECT_EQ(ConvertCadFile(plat::FromUtf8(source), scratch.Wide("out.dwg"), kCadToDwg, 3), 0) << "no DWG writer";
}

}  // namespace
