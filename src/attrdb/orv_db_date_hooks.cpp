#include "attrdb/orv_db_date_hooks.h"

namespace {
OrvFormatSerialTextFn g_format = nullptr;
OrvParseDateTimeFn g_parse = nullptr;
}  // namespace

void OrvSetDateTextHooks(OrvFormatSerialTextFn format, OrvParseDateTimeFn parse) {
  g_format = format;
  g_parse = parse;
}

std::u16string OrvDbFormatSerialText(int formatByte, int separatorByte, double serial) {
  return g_format ? g_format(formatByte, separatorByte, serial) : std::u16string();
}

double OrvDbParseDateTime(const char16_t* text, int flags) {
  return g_parse ? g_parse(text, flags) : kOrvDateInvalid;
}
