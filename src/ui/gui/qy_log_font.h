// The Qt font of a logical font record: face, pixel height, weight, italic.
#pragma once
#include <QFont>

#include "platform/plat_logfont_fwd.h"

QFont QyFontFromLogFont(const LOGFONTW& font);
