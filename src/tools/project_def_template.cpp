/*
 * Formats record UIDs and adds the built-in template objects to a project.
 */
#include "tools/project_def_template.h"

#include "platform/plat_wformat.h"
#include "tools/system_project_description.h"

std::u16string SurveyUidText(int64_t number, int branch) {
  // Number 12 with branch 3 gives "12-3"; with branch 0, "12".
  return branch > 0 ? plat::Format(u"%lld-%d", static_cast<long long>(number), branch)
                    : plat::Format(u"%lld", static_cast<long long>(number));
}

int AddSurveyTemplate(OrvMgr& project) {
  // Parsed on the first call only, then reused.
  static const SystemProjectDescription description = ReadSystemProjectDescription(BuiltInSystemProjectText(), nullptr);
  return AddDescribedObjects(description, project);
}
