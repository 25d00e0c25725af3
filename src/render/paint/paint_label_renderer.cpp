// Label interface of the feature drawers over the renderer's OrvDrawStr.
#include "render/paint/paint_label_renderer.h"

int OrvDrawStrSink::PlaceAndDrawLabels(HDC dc, int checkEsc) {
  renderer_.PlaceAndDrawLabels(dc, checkEsc);
  return 1;
}
