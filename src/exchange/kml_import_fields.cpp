// The KML import's fields and scale controls: the region scale control, the
// description parameter and the text and integer fields met on the way.
#include <cmath>

#include "attrdb/orv_db.h"
#include "core/orv_base.h"
#include "crs/sphere_geodesy.h"
#include "exchange/kml_import.h"

// Widths beyond 90 degrees are measured over 90 and scaled up by width / 90, because great-circle
// distance does not keep growing in step with the longitude difference. One degree at the equator
// (about 111 km) across 256 pixels (67.7 mm) gives roughly 1:1,640,000. The pixel count is a
// divisor, so callers pass only positive values.
int KmlLodScale(int pixels, double width, double latitude) {
  double factor = 1;
  if (width > 90) {
    factor = width / 90;
    width = 90;
  }
  const double metres = SphereDistance(latitude, 0, latitude, width) * factor;
  const double millimetres = pixels / 96.0 * 25.4;
  return static_cast<int>(std::lround(metres / millimetres * 1000));
}

// Fewer pixels give a larger denominator: limits of 128 and 1024 pixels make MinDenomi eight times
// MaxDenomi. A limit of zero or below leaves its side at the default. The output is overwritten
// even when the result is 0.
int KmlRegionScaleControl(int minLodPixels, int maxLodPixels, const QyDRect& box, ScaleDispControl* out) {
  ScaleDispControl control;
  if ((minLodPixels > 0 || maxLodPixels > 0) && box.Width() > 0 && box.Height() > 0) {
    const double latitude = (box.y1 + box.y2) / 2;
    const double width = box.Width();
    if (minLodPixels > 0) {
      control.MinDenomi = static_cast<float>(KmlLodScale(minLodPixels, width, latitude));
      control.Ctrl = 1;
    }
    if (maxLodPixels > 0) {
      control.MaxDenomi = static_cast<float>(KmlLodScale(maxLodPixels, width, latitude));
      control.Ctrl = 1;
    }
  }
  if (out) *out = control;
  return control.Ctrl;
}

void KmlSetDescriptionParam(OrvBase* object, const std::u16string& text) {
  std::u16string kept;
  for (char16_t c : text)
    if (c != u'「' && c != u'」') kept += c;
  if (!kept.empty()) object->SetParam(u"Description", kept.c_str());
}

namespace {

// Finds the field or appends it; -1 means it could not be added. The count taken before AddField
// is the new field's index.
int FieldOf(OrvDb* table, const char16_t* name, int type) {
  int field = table->FindField(name);
  if (field >= 0) return field;
  field = table->GetFieldCount();
  if (!table->AddField(type, 0, 1)) return -1;
  table->SetFieldTitle(field, name);
  return field;
}

}  // namespace

void KmlSetTextField(OrvDb* table, const char16_t* name, int record, const std::u16string& text) {
  const int field = FieldOf(table, name, 0);
  if (field >= 0) table->SetCellParsed(field, record, text.c_str(), 0);
}

void KmlSetIntField(OrvDb* table, const char16_t* name, int record, int value) {
  const int field = FieldOf(table, name, 1);
  if (field >= 0) table->SetCellInt(field, record, value);
}

// Cuts at the first dot, so "maps/plan.v2.kml" gives "plan", while a name starting with a dot
// stays whole.
std::u16string KmlFileTitle(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find(u'.');
  if (dot != std::u16string::npos && dot > 0) name.resize(dot);
  return name;
}

int KmlUnitsCode(const std::u16string& units) {
  if (units == u"pixels") return 1;
  if (units == u"insetPixels") return 2;
  return 0;
}
