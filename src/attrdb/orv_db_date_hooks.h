// The day-serial date texts used by date-time fields come from the expression
// subsystem, a higher layer: it installs these two functions at start-up.
// Without them a date-time field shows no text and takes no text.
#pragma once
#include <string>

// Date and time text of a day serial for a format byte and a separator byte.
using OrvFormatSerialTextFn = std::u16string (*)(int formatByte, int separatorByte, double serial);
// Day serial of a text with separator flags (2958466 when it cannot be read).
using OrvParseDateTimeFn = double (*)(const char16_t* text, int flags);

constexpr double kOrvDateInvalid = 2958466.0;

void OrvSetDateTextHooks(OrvFormatSerialTextFn format, OrvParseDateTimeFn parse);
std::u16string OrvDbFormatSerialText(int formatByte, int separatorByte, double serial);
double OrvDbParseDateTime(const char16_t* text, int flags);
