// The template objects that the project definition expects in the system
// project, for a system project that does not carry them yet: the survey
// layer "Survey" (its point table holding the four standard fields of a
// survey record), the symbologies "Survey" and "@Velunor" and the staff
// table "M_Staff".
#pragma once

class OrvMgr;


// The standard fields of a survey record, in their positions.
inline constexpr const char16_t* kSurveyUidNumberField = u"UIDNo";  // 0: the UID number (64-bit)
inline constexpr const char16_t* kSurveyUidBranchField = u"UIDSub";  // 1: its branch number, 0 none
inline constexpr const char16_t* kSurveyUidField = u"UID";           // 2: the UID text, the record's folder
inline constexpr const char16_t* kSurveyStaffField = u"調査員";      // 3: the staff code

#include <cstdint>
#include <string>

// The UID text of a record: its number, and "-" and the branch for a branch
// above 0. It names the record's attachment folder.
std::u16string SurveyUidText(int64_t number, int branch);

// Adds every template object that the project lacks; answers how many.
int AddSurveyTemplate(OrvMgr& project);
