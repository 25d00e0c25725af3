// Application services: finding the program's files, the staff id, the
// temporary files and the survey layer of a project.
#include <gtest/gtest.h>

#include "app/app_file_path.h"
#include "app/app_survey_services.h"
#include "app/velunor_app.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "survey/photo_intake.h"
#include "../support/test_scratch.h"

namespace {

// Both the service table and the fix source are process-wide, so the test keeps the previous value
// of each and puts it back at the end.
TEST(SurveyServices, PhotosTakeTheFixOfTheInstalledSource) {
  PhotoServices* before = SetPhotoServices(&AppPhotoServices());
  PhotoServices* services = GetPhotoServices();
  ASSERT_NE(services, nullptr);
  // An empty source stands for no receiver: GetGpsFix then returns false, which the test checks
  // before it installs a source that answers.
  PhotoGpsFixSource previous = SetPhotoGpsFixSource({});
  PhotoGpsFix fix;
  EXPECT_FALSE(services->GetGpsFix(&fix));
  SetPhotoGpsFixSource([](PhotoGpsFix* out) {
    out->longitude = 139.5;
    out->latitude = 35.25;
    out->ageMs = 1200;
    return true;
  });
  ASSERT_TRUE(services->GetGpsFix(&fix));
  EXPECT_EQ(fix.longitude, 139.5);
  EXPECT_EQ(fix.ageMs, 1200u);
  SetPhotoGpsFixSource(std::move(previous));
  SetPhotoServices(before);
}

TEST(ResolveAppFilePath, AddressesAsGivenThenSettingsThenProgramFolder) {
  TestScratch scratch;
  QyResetProfileStore();
  scratch.Write("settings/velunor.ini", "");
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  // The home folder is given as the path of the program, not of its folder: with "program/velunor"
  // set, pic.png is looked for in "program/".
  QySetHomeFolder(scratch.Wide("program/velunor").c_str());
  std::u16string out;
  EXPECT_EQ(ResolveAppFilePath(u"http:x", out), 1);  // six characters: an address
  EXPECT_EQ(out, u"http:x");
  EXPECT_EQ(ResolveAppFilePath(u"ftp:", out), 0);  // four: a file name
  EXPECT_EQ(ResolveAppFilePath(u"HTTPS://host/a.orv", out), 1);
  EXPECT_EQ(ResolveAppFilePath(u"pic.png", out), 0);
  // A failed search still fills the output, with the name exactly as it was given.
  EXPECT_EQ(out, u"pic.png");
  scratch.Write("program/pic.png");
  EXPECT_EQ(ResolveAppFilePath(u"pic.png", out), 1);
  EXPECT_EQ(out, scratch.Wide("program/pic.png"));
  scratch.Write("settings/pic.png");  // beside the settings comes first
  EXPECT_EQ(ResolveAppFilePath(u"pic.png", out), 1);
  EXPECT_EQ(out, scratch.Wide("settings/pic.png"));
  // The full path wins although settings/pic.png exists by now, so the settings folder comes first
  // only for bare names.
  EXPECT_EQ(ResolveAppFilePath(scratch.Wide("program/pic.png"), out), 1);  // as given
  EXPECT_EQ(out, scratch.Wide("program/pic.png"));
  // Home folder and profile store outlive the test; left set, they would point later tests into
  // this scratch folder.
  QySetHomeFolder(nullptr);
  QyResetProfileStore();
}

TEST(AppServices, StaffIdIsStoredAndTemporaryFilesGoAtExit) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  CVelunorApp app;
  app.SetStaffId(12);
  EXPECT_EQ(app.GetStaffId(), 12);
  EXPECT_EQ(QyGetProfileInt(u"App", u"StaffID", 0), 12);
  scratch.Write("a.tmp");
  scratch.Write("b.tmp");
  app.AddTempFile(scratch.Wide("a.tmp"));
  // missing.tmp was never written, so the exit also has to get past a listed file that does not
  // exist.
  app.AddTempFiles({scratch.Wide("b.tmp"), scratch.Wide("missing.tmp")});
  // The app object is still alive during the checks below, so the deletion has to come from
  // ExitInstance and not from the destructor.
  app.ExitInstance();
  EXPECT_FALSE(TestScratch::Exists(scratch.Path("a.tmp")));
  EXPECT_FALSE(TestScratch::Exists(scratch.Path("b.tmp")));
  QyResetProfileStore();
}

class SurveyLayers : public ::testing::Test {
 protected:
  OrvLayer* Add(const char16_t* title, int survey) {
    auto* layer = new OrvLayer();
    layer->SetTitle(title);
    // With survey 0 the parameter is left unset, not stored as 0.
    if (survey) layer->SetParamInt(u"@SurveyLayer", survey);
    project.AddLayer(layer);
    return layer;
  }
  OrvMgr project{1};
  CVelunorApp app;
};

TEST_F(SurveyLayers, MarkedLayersInOrderWithoutAtTitles) {
  Add(u"Roads", 0);
  OrvLayer* a = Add(u"Trees", 1);
  // Marked like Trees and Poles but left out for its "@" title, so three marked layers give a
  // count of 2.
  Add(u"@Hidden", 1);
  OrvLayer* b = Add(u"Poles", 2);
  std::vector<int> ids;
  EXPECT_EQ(app.CollectSurveyLayers(&project, ids), 2);
  EXPECT_EQ(ids, (std::vector<int>{a->GetObjectId(), b->GetObjectId()}));
  EXPECT_EQ(app.GetSurveyLayer(&project), a);
  // The result tells whether the index changed: 1 for the move from 0 to 1, then 0 when 1 is set
  // again.
  EXPECT_EQ(app.SetSurveyLayerIndex(&project, 1), 1);
  EXPECT_EQ(project.GetParamInt(u"@SurveyLayerIndex", 0), 1);
  EXPECT_EQ(app.SetSurveyLayerIndex(&project, 1), 0);
  // The index counts within the collected list, not the project's layers: entry 1 is Poles, the
  // fourth layer added.
  EXPECT_EQ(app.GetSurveyLayer(&project), b);
  // An index beyond the list gives the first and is reset.
  app.SetSurveyLayerIndex(&project, 5);
  EXPECT_EQ(app.GetSurveyLayer(&project), a);
  EXPECT_EQ(app.GetSurveyLayerIndex(), 0);
}

// No layer carries the mark here, so the title alone decides, and Survey is found although Roads
// was added before it.
TEST_F(SurveyLayers, WithoutMarksTheLayerNamedSurvey) {
  Add(u"Roads", 0);
  OrvLayer* survey = Add(u"Survey", 0);
  EXPECT_EQ(app.GetSurveyLayer(&project), survey);
  EXPECT_EQ(app.GetSurveyLayer(nullptr), nullptr);
}

}  // namespace
