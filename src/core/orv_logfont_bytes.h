// LOGFONTW records as stored files hold them: 92 little-endian bytes, the
// face name as 32 UTF-16 units.
#pragma once
#include <cstdint>

#include "platform/plat_logfont_fwd.h"

void OrvStoreLogFont(uint8_t* bytes, const LOGFONTW& font);
void OrvLoadLogFont(const uint8_t* bytes, LOGFONTW* font);
