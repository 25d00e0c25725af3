// Inputs that the SXF library component's fuzzer keeps must go through the
// component's entry points without a fault (the sanitizer build shows any);
// the seeds are the survey plan in both forms, read to their features.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../../support/replay_cases.h"
#include "../../support/test_scratch.h"
#include "sxf_component_target.h"

namespace sxf_component_cases {

const std::filesystem::path kFolder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "sxf_component_cases";

// The component as the program loads it, its entry points of one family.
class SxfComponentCases : public ::testing::Test {
 protected:
  void SetUp() override {
    module = dlopen(SXF_COMPONENT_FOLDER "OrvSxf3.dll", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
  }
  void TearDown() override {
    if (module) dlclose(module);
  }
  template <class Fn>
  void Bind(Fn*& slot, const std::string& name) {
    slot = reinterpret_cast<Fn*>(dlsym(module, name.c_str()));
    ASSERT_NE(slot, nullptr) << name;
  }
  cad_test::SxfComponentEntries Entries(bool ap202) {
    cad_test::SxfComponentEntries e;
    const std::string tail = ap202 ? "_AP202" : "";
    Bind(e.open, ap202 ? "SXFopen_AP202" : "SXFopen_part21");
    Bind(e.close, ap202 ? "SXFclose_AP202" : "SXFclose_part21");
    Bind(e.readTable, "SXFread_table" + tail);
    Bind(e.readAssembly, "SXFread_assembly_name" + tail);
    Bind(e.readFeature, "SXFread_next_feature" + tail);
    Bind(e.deleteAssembly, "SXFdelete_assembly" + tail);
    Bind(e.deleteFeature, "SXFdelete_feature" + tail);
    Bind(e.setErrorListFile, "SetErrorListFile" + tail);
    return e;
  }
  void* module = nullptr;
  TestScratch scratch;
};

TEST_F(SxfComponentCases, ReplaysTheFuzzerCasesThroughBothFamilies) {
  for (bool ap202 : {false, true}) {
    const cad_test::SxfComponentEntries entries = Entries(ap202);
    const int files = ReplayCases(kFolder, [&](const uint8_t* data, size_t size) {
      cad_test::RunSxfComponent(entries, data, size, scratch.Path("case"), scratch.Path("errors.txt"));
    });
    EXPECT_GE(files, 2);
  }
}

TEST_F(SxfComponentCases, TheSeedsAreReadToTheirFeatures) {
  struct Case {
    const char* name;
    int tables, assemblies, features;
  };
  // The plan: 3 layers, 3 predefined and 1 user colour, 2 predefined and 1
  // user line type, 3 widths, 1 font; 6 curves, 3 figures, 1 sheet; 36
  // elements in them. Its AP202 form: 3 layers, 1 user colour, 1 user
  // line type, 1 user width, 1 font; the 6 boundaries of its 4 areas as
  // composite curves of 8 features, 1 figure of 2, one sheet of 20 (8
  // curves and texts, a point marker, a symbol, a dimension, a label, a
  // balloon, 4 areas, 2 placements, the title block). The dimensions: an
  // arc length, an angle, a radius and a diameter on one sheet, with 1
  // layer in the feature comments, and 2 layers (one empty) and 1 font in
  // the AP202 form.
  const Case cases[] = {{"seed-survey-plan.sfc", 14, 10, 36},
                        {"seed-survey-plan.p21", 7, 8, 30},
                        {"seed-dimensions.sfc", 1, 1, 4},
                        {"seed-dimensions.p21", 3, 1, 4}};
  const cad_test::SxfComponentEntries entries = Entries(false);
  for (const Case& c : cases) {
    std::ifstream in(kFolder / c.name, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const cad_test::SxfComponentOutcome outcome =
        cad_test::RunSxfComponent(entries, bytes.data(), bytes.size(), scratch.Path("seed"), "");
    EXPECT_EQ(outcome.opened, 0) << c.name;
    EXPECT_EQ(outcome.tableRecords, c.tables) << c.name;
    EXPECT_EQ(outcome.assemblies, c.assemblies) << c.name;
    EXPECT_EQ(outcome.features, c.features) << c.name;
  }
}

}  // namespace sxf_component_cases
