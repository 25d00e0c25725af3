// The binary reader's handling of layers kept in files of their own: the
// "$n" numbered names taken from the project's own file name, the deferred
// open of hidden layers, and the log laps written on the progress object.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"
#include "render/symbology/render_params.h"
#include "../support/test_scratch.h"

namespace {

// A layer of `points` points, saved to its own file in the scratch folder.
OrvLayer* SavedLayer(const TestScratch& scratch, const std::string& name, int points, int status) {
  // The layer is handed back still alive after its save, so a caller can give it to a project or,
  // when only the file is wanted, delete it at once.
  OrvLayer* layer = new OrvLayer();
  layer->SetTitle(u"Roads");
  layer->ReservePoints(points);
  // Point numbers run from 1, and each point's coordinates follow from its number: point 4 gets
  // P[0] = 4 and P[1] = -4, which the deferred-layer test looks for after reopening.
  for (int n = 1; n <= points; ++n) {
    OrvPointRecord* point = layer->GetPoint(n, 1);
    point->Valid = 1;
    point->TM = n;
    point->P[0] = n;
    point->P[1] = -n;
  }
  layer->SetCount(kOrvKindPoint, points);
  layer->SetStatus(status);
  int code = 0;
  // EXPECT and not ASSERT, since a gtest ASSERT returns without a value and cannot be used in a
  // function that returns a pointer.
  EXPECT_EQ(layer->SaveFile(scratch.Wide(name), &code, nullptr), 1) << code;
  return layer;
}

// The log of a progress object whose laps are recorded.
struct LapLog : QyProgress {
  // Timing starts in the constructor, so the log is already recording when the object is passed to
  // a reader.
  LapLog() { StartTiming(); }
};

struct NumberedCase {
  const char* projectName;
  std::vector<int> numbers;  // roads$n.nav files present, each with n points
  int expectedPoints;        // 1: the stored roads.nav itself
};

TEST(ProjectReadMembers, NumberedNamesFollowTheProjectsOwnNumber) {
  // With project number 3, the lowest file number not below 3 wins: {3, 5} gives 3, {5} gives 5
  // and {4, 6} gives 4. A lower number such as 2 is ignored, and the stored roads.nav with its 1
  // point is opened. A project name without a number, or with $0, never looks for numbered files,
  // even when roads$3.nav exists.
  const NumberedCase cases[] = {
      {"plan$3.orv", {3, 5}, 3},
      {"plan$3.orv", {5}, 5},
      {"plan$3.orv", {4, 6}, 4},
      {"plan$3.orv", {2}, 1},
      {"plan$3.orv", {}, 1},
      {"plan.orv", {3}, 1},
      {"plan$0.orv", {3}, 1},
  };
  for (const NumberedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.projectName << " -> " << c.expectedPoints);
    // Each case gets a scratch folder of its own, as a numbered file left by an earlier case would
    // change which file is picked.
    TestScratch scratch;
    OrvMgr source;
    // The plain file holds 1 point and every numbered file holds 2 or more, so the point count
    // alone tells which file was opened.
    source.AddLayer(SavedLayer(scratch, "roads.nav", 1, 1));
    for (int n : c.numbers)
      delete SavedLayer(scratch, "roads$" + std::to_string(n) + ".nav", n, 1);
    int code = 0;
    ASSERT_EQ(source.SaveFile(scratch.Wide(c.projectName), &code, nullptr), 1) << code;

    OrvMgr copy(1);
    ASSERT_EQ(copy.OpenFile(scratch.Wide(c.projectName), &code, nullptr), 1) << code;
    ASSERT_EQ(copy.GetLayerCount(), 1);
    // The count is the proof of the choice, because the path checked next is the same in every
    // case.
    EXPECT_EQ(copy.GetLayerAt(0)->GetCount(kOrvKindPoint, 0), c.expectedPoints);
    // A numbered file is opened under its plain name.
    EXPECT_EQ(copy.GetLayerAt(0)->GetPathName(), scratch.Wide("roads.nav"));
  }
}

// A table of `records` records saved to its own file.
OrvDb* SavedTable(const TestScratch& scratch, const std::string& name, int records) {
  OrvDb* table = new OrvDb();
  table->SetTitle(u"Poles");
  table->AttachField(new OrvDbField(1));
  table->SetRecordCount(records);
  int code = 0;
  EXPECT_EQ(table->SaveFile(scratch.Wide(name), &code, nullptr), 1) << code;
  return table;
}

TEST(ProjectReadMembers, TablesTakeTheNumberedNameToo) {
  TestScratch scratch;
  OrvMgr source(1);  // owns the tables handed to it
  source.AddLayer(new OrvLayer());
  // The project refers to poles.ndv with 1 record; the 4-record file next to it is known to nobody
  // until the open looks for it.
  source.AddDb(SavedTable(scratch, "poles.ndv", 1));
  delete SavedTable(scratch, "poles$4.ndv", 4);
  int code = 0;
  ASSERT_EQ(source.SaveFile(scratch.Wide("plan$2.orv"), &code, nullptr), 1) << code;
  // The order matters: the first round reads the saved plan$2.orv, the second copies it to
  // plan.orv. Both files then have the same bytes, so a different result can come only from the
  // project's name.
  for (const char* name : {"plan$2.orv", "plan.orv"}) {
    SCOPED_TRACE(name);
    if (std::string(name) == "plan.orv")
      std::filesystem::copy_file(scratch.Path("plan$2.orv"), scratch.Path(name));
    OrvMgr copy(1);
    ASSERT_EQ(copy.OpenFile(scratch.Wide(name), &code, nullptr), 1) << code;
    ASSERT_EQ(copy.GetDbCount(), 1);
    // Under plan$2.orv the number 4 is not below 2, so the 4-record table is taken; under plan.orv
    // the stored one stays.
    EXPECT_EQ(copy.GetDbAt(0)->GetCount(0), std::string(name) == "plan.orv" ? 1 : 4);
  }
}

TEST(ProjectReadMembers, HiddenLayersOfADeferredProjectOpenForTheirInformationOnly) {
  struct Case {
    int deferredWord;
    int status;
    int expectedState;
  };
  // Only a deferred project with a hidden layer (1, 0) leaves the layer in state 1. A shown layer,
  // or a project whose deferred word is 0, gives state 0, the layer being read in full at the
  // open.
  const Case cases[] = {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "deferred " << c.deferredWord << " status " << c.status);
    TestScratch scratch;
    OrvMgr source;
    // The current layer is always loaded in full; the hidden one is not current.
    OrvLayer* base = new OrvLayer();
    base->SetTitle(u"Base");
    source.AddLayer(base);
    source.AddLayer(SavedLayer(scratch, "roads.nav", 4, c.status));
    ASSERT_EQ(source.SetCurrentLayer(static_cast<uint32_t>(base->GetObjectId()), 0), 1);
    // Set before the save and never on the copy, so the reader must find the word in the file.
    source.SetDeferredLayerWord(c.deferredWord);
    int code = 0;
    ASSERT_EQ(source.SaveFile(scratch.Wide("plan.orv"), &code, nullptr), 1) << code;

    OrvMgr copy(1);
    ASSERT_EQ(copy.OpenFile(scratch.Wide("plan.orv"), &code, nullptr), 1) << code;
    ASSERT_EQ(copy.GetLayerCount(), 2);
    OrvLayer* layer = copy.FindLayer(u"Roads");
    ASSERT_NE(layer, nullptr);
    // The state is checked before anything asks for points; title, status and path must already be
    // right while the load is still deferred.
    EXPECT_EQ(layer->GetLoadState(), c.expectedState);
    EXPECT_EQ(layer->GetStatus(), c.status);
    EXPECT_EQ(layer->GetPathName(), scratch.Wide("roads.nav"));
    EXPECT_EQ(layer->GetTitle(), u"Roads");
    if (c.expectedState == 1) {
      // Loaded in full when first needed.
      ASSERT_EQ(layer->LoadDeferred(0, nullptr), 1);
      EXPECT_EQ(layer->GetLoadState(), 2);
    }
    // All three cases end with the same 4 points, whether they were read at the open or by
    // LoadDeferred.
    EXPECT_EQ(layer->GetCount(kOrvKindPoint, 0), 4);
    EXPECT_DOUBLE_EQ(layer->GetPoint(4, 0)->P[1], -4.0);
  }
}

TEST(ProjectReadMembers, SectionLapsTakeTheTwoFormsAndSkipEmptySections) {
  struct Case {
    int32_t count;
    int64_t length;
    const char16_t* extra;
    std::u16string expected;  // empty: no lap
  };
  // A length above 0 is written as a second bracket, <2> <340>; a length of 0 leaves only the
  // count and the spaces. A count of 0 writes nothing, even with a length of 340.
  const Case cases[] = {
      {2, 340, u"x", u"OrvMgr::_Read  RenderParams <2> <340> x"},
      {1, 0, u"", u"OrvMgr::_Read  RenderParams <1>  "},
      {0, 340, u"", u""},
  };
  for (const Case& c : cases) {
    OrvProjectHeader header;
    header.sections[3].offset = 2000;
    header.sections[3].count = c.count;
    header.sections[3].length = c.length;
    LapLog log;
    OrvMgr::LogSectionLap(&log, header, 3, u"RenderParams", c.extra);
    // Each lap is preceded by a line break in the log, so an expected lap is compared with that
    // break in front.
    EXPECT_EQ(log.GetLog(), c.expected.empty() ? u"" : u"\r\n" + c.expected);
  }
  // A null progress object is accepted; the call only has to return.
  OrvMgr::LogSectionLap(nullptr, OrvProjectHeader(), 3, u"RenderParams", u"");
}

TEST(ProjectReadMembers, TheReadLogsItsStartSectionsMembersAndEnd) {
  TestScratch scratch;
  OrvMgr source;
  source.AddLayer(SavedLayer(scratch, "roads.nav", 2, 1));
  source.AddLayer(SavedLayer(scratch, "gone.nav", 2, 1));
  source.AddRenderParams(new RenderParams());
  int code = 0;
  ASSERT_EQ(source.SaveFile(scratch.Wide("plan.orv"), &code, nullptr), 1) << code;
  // Removed after the save, so the project still names gone.nav and the open meets a broken link.
  ASSERT_TRUE(std::filesystem::remove(scratch.Path("gone.nav")));

  const std::u16string roads = scratch.Wide("roads.nav");
  const std::u16string gone = scratch.Wide("gone.nav");
  for (int brokenLinkMode : {0, 1}) {
    SCOPED_TRACE(brokenLinkMode);
    OrvBrokenLinkMode = brokenLinkMode;
    LapLog log;
    OrvMgr copy(1);
    ASSERT_EQ(copy.OpenFile(scratch.Wide("plan.orv"), &code, &log), 1) << code;
    // The mode is global, so it is put back right after the open; the checks below go by the loop
    // variable.
    OrvBrokenLinkMode = 0;
    const std::u16string text = log.GetLog();
    const std::u16string expected[] = {
        u"OrvMgr::_Read start",
        u"OrvMgr::_Read  Layer[0] " + roads,
        u"OrvMgr::_Read  Layer(0) [Roads] " + roads + u" OK",
        u"OrvMgr::_Read  Layer[1] " + gone,
        u"OrvMgr::_Read  Layer[1] " + gone + u" failed.",
        u"OrvMgr::_Read  Layer(1) 失敗  res:",
        u"OrvMgr::_Read  RenderParams <1> <",
        u"OrvMgr::_Read  OrvDispMode <1> <",  // the current display mode is always written
        u"OrvMgr::_Read  FixupLayerOrder ",
    };
    // Each search starts just past the previous hit, so the lines must come in this order, though
    // others may stand between them. A missing line leaves the position alone, and the later ones
    // are still checked.
    size_t at = 0;
    for (const std::u16string& line : expected) {
      const size_t found = text.find(u"\r\n" + line, at);
      EXPECT_NE(found, std::u16string::npos) << plat::ToUtf8(line);
      if (found != std::u16string::npos) at = found + 1;
    }
    // Sections that are absent write no lap.
    EXPECT_EQ(text.find(u"OrvHMeshMgr"), std::u16string::npos);
    // In mode 0 the layer that failed is dropped; in mode 1 a read-only placeholder keeps its
    // place and path.
    EXPECT_EQ(copy.GetLayerCount(), brokenLinkMode ? 2 : 1);
    if (brokenLinkMode) {
      OrvLayer* placeholder = copy.GetLayerAt(1);
      EXPECT_EQ(placeholder->IsReadOnly(), 1);
      EXPECT_EQ(placeholder->GetPathName(), gone);
    }
  }
}

}  // namespace
