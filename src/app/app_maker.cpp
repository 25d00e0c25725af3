#include "app/app_maker.h"

#include "foundation/qy_profile_values.h"

std::u16string AppMakerHost() { return QyGetProfileString(u"App", u"WebHost", u"https://www.velunor.jp"); }
