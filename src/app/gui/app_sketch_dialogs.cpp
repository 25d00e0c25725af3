#include "app/gui/app_sketch_dialogs.h"

#include "app/app_images.h"
#include "mapview/gui/sketch_window_dialogs.h"

void InstallSketchDialogs() {
  // The palette's buttons show the program's images.
  static SketchWindowDialogs dialogs(&FindAppImageFile);
  SetSketchDialogs(&dialogs);
}
