// Icons and cursors on the screen: a cursor handle as the widget cursor, an
// icon handle as the window icon.
#pragma once
#include <QCursor>
#include <QIcon>

#include "platform/plat_icon.h"

namespace plat {

// The cursor a handle stands for; the arrow for a null handle.
QCursor QtCursor(HCURSOR cursor);
// The icon a handle stands for; an empty icon for a null handle.
QIcon QtIcon(HICON icon);

}  // namespace plat
