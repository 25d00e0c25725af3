// What the sketch tool asks of the windows around it: the element menu
// dialog on a copy of one element, and the sketch palette's life and
// buttons. The application installs the window implementation; without one
// the menu answers Cancel and there is no palette.
#pragma once
#include "shapes/zq_shape.h"

class MapCtrlView;
class RenderParams;

class SketchDialogs {
 public:
  virtual ~SketchDialogs() = default;
  // The element menu dialog, modal, over a copy of an element of the kind
  // (1 point, 3 line, 13 double line, 4 polygon); 1 for OK with the copy
  // changed, 0 for Cancel.
  virtual int RunElementMenu(RenderParams* symbols, int styleLock, int kind, ZQShape::ZQElm& element) = 0;
  // Creates (once) and shows the palette over the view's window.
  virtual void ShowPalette(MapCtrlView* view) = 0;
  virtual bool PaletteExists() = 0;
  virtual void SetPaletteVisible(bool visible) = 0;
  virtual void DestroyPalette() = 0;
  // 0 disables the palette, 2 enables only its attribute-edit button among
  // the mode buttons, any other value enables it all.
  virtual void EnablePalette(int value) = 0;
  virtual void EnableFinish(bool on) = 0;
  // The palette takes the current sketch again.
  virtual void RefreshPalette() = 0;
};

// Installs the dialogs (null: none); answers the previous ones.
SketchDialogs* SetSketchDialogs(SketchDialogs* dialogs);
SketchDialogs* GetSketchDialogs();
