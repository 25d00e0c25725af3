// Forward declarations of the font records, for headers that take them only
// by pointer or reference: including this instead of plat_logfont.h keeps a
// change to the records from recompiling every user of those headers.
#pragma once

namespace plat {
struct LOGFONTA;
struct LOGFONTW;
}  // namespace plat

using plat::LOGFONTA;
using plat::LOGFONTW;
