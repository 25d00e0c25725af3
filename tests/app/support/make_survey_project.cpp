// Writes the survey project of the application tests to a file and names it
// as the start project in a settings file, for the checks that start the
// real program: make_survey_project PROJECT SETTINGS-FILE
#include <cstdio>

#include "../survey_project_fixture.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_survey_project PROJECT SETTINGS-FILE\n");
    return 2;
  }
  const std::u16string project = plat::FromUtf8(argv[1]);
  if (survey_fixture::SaveSurveyProject(project) != 1) {
    std::fprintf(stderr, "make_survey_project: %s not written\n", argv[1]);
    return 1;
  }
  QySetProfileFile(plat::FromUtf8(argv[2]).c_str());
  QyWriteProfileString(u"App", u"Project", project.c_str());
  QyResetProfileStore();
  return 0;
}
