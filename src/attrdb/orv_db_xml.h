// The XML names of field types and alignments in the table's XML form.
#pragma once
#include <cstdint>
#include <string>

// The exchange name of a type code ("String" ... "Enum"); empty for a code
// without a name.
const char16_t* OrvDbTypeName(int32_t type);
// The code of a name, compared ignoring case; 0 (String) for an unknown one.
int32_t OrvDbTypeFromName(const char16_t* name);
// "RIGHT" for 2, "CENTER" for 1, "LEFT" for any other alignment.
const char16_t* OrvDbAlignName(int32_t align);
int32_t OrvDbAlignFromName(const char16_t* name);
