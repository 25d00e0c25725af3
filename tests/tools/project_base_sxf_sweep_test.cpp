// SXF drawings as other programs write them, read through the program's own
// SXF library component by the new-project tool's SXF reading: a generator
// (sxf_sweep_make.py) writes drawings over the axes real files vary on (with
// tables and a sheet, or feature mode with only placed composite figures;
// texts in both quotings, some looking like lists; figure types, placement
// points, angles and scales; paper or plane zone IX; .sfc and .p21; LF and
// CR LF) and says where every line, text and point must come in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "exchange/cad/sxf_library.h"
#include "project/orv_mgr.h"
#include "sxf_sweep_compare.h"
#include "../support/test_scratch.h"
#include "tools/new_project.h"

namespace {

// 60 drawings from seed 106: about 30 of each kind and quoting, 30 in a zone.
constexpr int kDrawings = 60;
constexpr int kSeed = 106;
constexpr double kTolerance = 1e-6;  // metres

class SxfSweep : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SxfSetLibraryFolder(plat::FromUtf8(SXF_COMPONENT_FOLDER)); }
  void TearDown() override { SxfSetLibraryFolder(previous_); }
  bool Make(int count, int seed) {
    const std::string command = "/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/tools/sxf_sweep_make.py' '" +
                                scratch.Path() + "' " + std::to_string(count) + " " + std::to_string(seed);
    return std::system(command.c_str()) == 0;
  }
  TestScratch scratch;
  std::u16string previous_;
};

TEST_F(SxfSweep, EveryDrawingOfTheSweepComesInWhereTheFileSays) {
  ASSERT_TRUE(Make(kDrawings, kSeed));
  const std::vector<sxf_sweep::Drawing> drawings =
      sxf_sweep::ParseManifest(sxf_sweep::ReadText(scratch.Path() + "/manifest.txt"));
  ASSERT_EQ(drawings.size(), static_cast<size_t>(kDrawings));
  int wrong = 0, featureMode = 0, plainQuotes = 0, listLikeTexts = 0;
  for (const sxf_sweep::Drawing& drawing : drawings) {
    SCOPED_TRACE(drawing.name);
    std::unique_ptr<OrvMgr> project(OrvNewProject());
    for (int guard = project->GetLayerCount(); guard > 0; --guard)
      project->RemoveLayer(static_cast<uint32_t>(project->GetLayerAt(0)->GetObjectId()), 0, 1);
    std::u16string message;
    const int read = ImportSxfDrawing(project.get(), plat::FromUtf8(scratch.Path() + "/" + drawing.name), drawing.zone,
                                      &message);
    const std::string differences =
        read == 1 ? sxf_sweep::Compare(drawing.elements, sxf_sweep::ProjectElements(project.get()), kTolerance)
                  : "  not read: " + plat::ToUtf8(message) + "\n";
    if (!differences.empty()) {
      ++wrong;
      ADD_FAILURE() << drawing.name << " (zone " << drawing.zone << "):\n" << differences;
    }
    featureMode += drawing.name.find("_figures_") != std::string::npos;
    plainQuotes += drawing.name.find("_plain") != std::string::npos;
    for (const sxf_sweep::Element& e : drawing.elements) listLikeTexts += !e.text.empty() && e.text[0] == '(';
  }
  EXPECT_EQ(wrong, 0) << "of " << kDrawings;
  EXPECT_GT(featureMode, kDrawings / 4) << "feature-mode drawings in the sample";
  EXPECT_GT(plainQuotes, kDrawings / 4) << "plainly quoted drawings in the sample";
  EXPECT_GT(listLikeTexts, kDrawings / 4) << "texts that begin with '('";
}

// Composite figures that nothing places, with no sheet: there is nothing
// to put in a project, and the user hears so, with the reason.
TEST_F(SxfSweep, ADrawingOfFiguresThatNothingPlacesSaysSo) {
  const std::string path = scratch.Path() + "/unplaced.sfc";
  TestScratch::WriteBytes(path,
                          "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('SCADEC level2 feature_mode'),'2;1');\n"
                          "ENDSEC;\nDATA;\n/*SXF\n#10 = line_feature('1','1','1','1','0','0','10','10')\nSXF*/\n"
                          "/*SXF\n#20 = sfig_org_feature(\\'A\\','3')\nSXF*/\n"
                          "/*SXF\n#30 = text_string_feature('1','1','1','(m)','0','0','2.5','2.5','0','0','0','1','1')\n"
                          "SXF*/\n/*SXF\n#40 = sfig_org_feature(\\'B\\','1')\nSXF*/\nENDSEC;\nEND-ISO-10303-21;\n");
  std::unique_ptr<OrvMgr> project(OrvNewProject());
  const int before = project->GetLayerCount();
  std::u16string message;
  EXPECT_EQ(ImportSxfDrawing(project.get(), plat::FromUtf8(path), 0, &message), 0);
  EXPECT_EQ(message, u"SxfImport: " + plat::FromUtf8(path) +
                         u"　有効なデータがありませんでした (図面シートも複合図形の配置もありません。複合図形を置く所がありません)");
  EXPECT_EQ(project->GetLayerCount(), before);

  // Placements of a figure the drawing never defines place nothing either.
  TestScratch::WriteBytes(path,
                          "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n"
                          "/*SXF\n#10 = sfig_locate_feature('1',\\'Z\\','10','10','0','1','1')\nSXF*/\n"
                          "ENDSEC;\nEND-ISO-10303-21;\n");
  EXPECT_EQ(ImportSxfDrawing(project.get(), plat::FromUtf8(path), 0, &message), 0);
  EXPECT_NE(message.find(u"有効なデータがありませんでした"), std::u16string::npos) << plat::ToUtf8(message);
  EXPECT_NE(message.find(u"配置する複合図形がそれまでに定義されていません"), std::u16string::npos) << plat::ToUtf8(message);
}

// The generator's own reading of its drawings (the reading the SXF writer's
// round trip is measured with) agrees with its manifest.
TEST_F(SxfSweep, TheGeneratorsReadingAgreesWithItsManifest) {
  ASSERT_TRUE(Make(12, kSeed + 1));
  const std::vector<sxf_sweep::Drawing> drawings =
      sxf_sweep::ParseManifest(sxf_sweep::ReadText(scratch.Path() + "/manifest.txt"));
  ASSERT_EQ(drawings.size(), 12u);
  for (const sxf_sweep::Drawing& drawing : drawings) {
    const std::string out = scratch.Path() + "/read.txt";
    const std::string command = "/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/tools/sxf_sweep_make.py' --read '" +
                                scratch.Path() + "/" + drawing.name + "' " + std::to_string(drawing.zone) + " > '" +
                                out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<sxf_sweep::Drawing> read = sxf_sweep::ParseManifest(sxf_sweep::ReadText(out));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(sxf_sweep::Compare(drawing.elements, read[0].elements, kTolerance), "") << drawing.name;
  }
}

}  // namespace
