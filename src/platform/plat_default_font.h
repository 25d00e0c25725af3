// The system's default GUI font as a logical-font record: the font the
// Japanese Windows systems the program serves report (MS UI Gothic, 9 points
// at 96 dpi, regular weight, Shift_JIS character set).
#pragma once
#include "platform/plat_logfont_fwd.h"

namespace plat {

void GetDefaultGuiFont(LOGFONTW* font);

}  // namespace plat
