/*
 * Holds one global pointer to the installed dialogs and never deletes what it replaces.
 */
#include "mapview/sketch_dialogs.h"

namespace {
SketchDialogs* g_dialogs = nullptr;
}

SketchDialogs* SetSketchDialogs(SketchDialogs* dialogs) {
  SketchDialogs* previous = g_dialogs;
  g_dialogs = dialogs;
  return previous;
}

SketchDialogs* GetSketchDialogs() { return g_dialogs; }
