#include "app/gui/app_sketch_dialogs.h"

#include "app/app_images.h"
#include "app/gui/on_screen_keyboard.h"
#include "mapview/gui/sketch_window_dialogs.h"

SketchDialogs& AppSketchDialogs() {
  static SketchWindowDialogs dialogs(&FindAppImageFile, &ShowOnScreenKeyboard);
  return dialogs;
}
