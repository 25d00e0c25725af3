// The percent-sign fields of frame texts and map credits: %TITLE%, %SCALE%,
// %CURRENT_SCALE%, %DATE%, %TIME% and the others, replaced by their values
// for a project, a current scale denominator and a print setting's title.
#pragma once
#include <string>

class OrvMgr;

// 2500 as "2,500", 1234567890 as "1234,567,890"; 0 and below give "".
std::u16string FormatGroupedInt(long long value);
// One field's value (the name without its percent signs, any case).
std::u16string PrintFrameTextField(const std::u16string& name, OrvMgr* project, double currentScale,
                                   const char16_t* printTitle);
// The text with each %NAME% (at least one character between the signs)
// replaced by its field's value; other percent signs stay as they stand.
std::u16string PrintFrameTextExpand(const std::u16string& text, OrvMgr* project, double currentScale,
                                    const char16_t* printTitle);
