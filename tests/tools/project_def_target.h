// One pass of the project definition reader over arbitrary bytes: the bytes
// as a definition file beside a symbol image, parsed into a new project over
// a system project holding the survey template. Shared by the fuzzer and by
// the test that replays the inputs it found.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "tools/project_def.h"
#include "tools/project_def_template.h"
#include "xlsx_package_target.h"

namespace tools_test {

inline void RunProjectDefinition(const uint8_t* data, size_t size) {
  static std::unique_ptr<OrvMgr> system = [] {
    auto project = std::make_unique<OrvMgr>(1);
    project->SetTitle(u"system");
    AddSurveyTemplate(*project);
    return project;
  }();
  const std::string path = ToolsFuzzFolder() + "/definition.txt";
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  std::u16string messages;
  std::unique_ptr<OrvMgr> project(project_def::ParseDefinition(*system, plat::FromUtf8(path), u"0", 9, messages));
  std::remove(path.c_str());
}

}  // namespace tools_test
