// The pass of one background layer.
#pragma once
#include "render/paint/orv_paint.h"

// Applies the overprint mode of the stage number while the drawing runs and
// ends the layer pass when it goes out of scope.
class LayerScope {
 public:
  LayerScope(OrvPaint& p, OrvBase* object, int number, int flag) : p_(p), flag_(flag) {
    p_.ApplyOverprintMode(object, number, 0);
  }
  ~LayerScope() { p_.EndLayer(flag_); }

 private:
  OrvPaint& p_;
  int flag_;
};
