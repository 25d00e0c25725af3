// The template objects that the project definition expects in the system
// project (the survey layer "Survey" with the standard fields of a survey
// record, the symbologies "Survey" and "@Velunor" and the staff table
// "M_Staff"), for a system project that does not carry them: the program's
// built-in copy of the system project's description.
#pragma once
#include <cstdint>
#include <string>

class OrvMgr;

// The standard field of a survey record that the tools read by name: the
// UID text, which names the record's folder.
inline constexpr const char16_t* kSurveyUidField = u"UID";

// The UID text of a record: its number, and "-" and the branch for a branch
// above 0. It names the record's attachment folder.
std::u16string SurveyUidText(int64_t number, int branch);

// Adds every template object that the project lacks; answers how many.
int AddSurveyTemplate(OrvMgr& project);
