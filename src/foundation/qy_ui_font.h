// The font of the program's own controls and map notes.
#pragma once
#include "platform/plat_logfont_fwd.h"

// The system's message font (on this system the default GUI font), with
// the face name configured as "FontFace" of section "SystemEnvMgr" when one
// is set.
void QyGetUiFont(LOGFONTW* font);
