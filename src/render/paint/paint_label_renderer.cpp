// Label interface of the feature drawers over the renderer's OrvDrawStr.
#include "render/paint/paint_label_renderer.h"

#include <cmath>

LabelArgs OrvDrawStrSink::ArgsOf(const PaintLabelText& label, double* exactHeight) {
  LabelArgs a;
  a.anchor = label.position;
  a.text = label.text;
  a.font = label.font;
  a.pitch = label.advance;
  a.pitchTail = label.pitch;
  a.perChar = label.fixedPitch;
  a.fixedPitch = label.gapMode;
  a.angle = label.angle;
  a.align = label.alignment;
  a.textBox = label.textBox;
  a.renderParams = label.renderParams;
  a.scale = label.boxFactor;
  a.drawNow = label.noAnnotationAlign;
  a.mapAngle = label.rotationAdded;
  a.effects = label.effect;
  a.fixed = label.noAlign;
  a.lineScale = label.textFactor;
  a.noAntiAlias = label.noGdiplus;
  a.htmlFlags = label.textFlags;
  a.lineSpacing = label.extra;
  a.opacity = label.alpha;
  *exactHeight = std::fabs(label.height);
  a.exactHeight = *exactHeight > 0 ? exactHeight : nullptr;
  return a;
}

int OrvDrawStrSink::DrawText(HDC dc, const PaintLabelText& label) {
  double exactHeight = 0;
  return renderer_.DrawLabel(dc, ArgsOf(label, &exactHeight));
}

int OrvDrawStrSink::PlaceAndDrawLabels(HDC dc, int checkEsc) {
  renderer_.PlaceAndDrawLabels(dc, checkEsc);
  return 1;
}
