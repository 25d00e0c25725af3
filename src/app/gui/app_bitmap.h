// The program's pictures as pixmaps for buttons and dialogs.
#pragma once
#include <string>

#include <QPixmap>

// The picture of a name (found as FindAppImageFile finds it), or a null
// pixmap. With kFlattenOnMagenta a picture with an alpha channel is flattened:
// pixels with alpha 64 or more are blended over white, the others become
// the key colour magenta.
QPixmap LoadAppBitmap(const std::u16string& name, int flags);
// A button's picture: flattened on magenta, magenta then transparent.
QPixmap LoadAppButtonImage(const std::u16string& name);
