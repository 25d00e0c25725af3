#include "exchange/exchange_helpers.h"

#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

bool ExchangeSameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

bool ExchangeAnyValidObject(const OrvLayer* layer, int kind) {
  const int count = layer->GetCount(kind, 1);
  for (int n = 1; n <= count; ++n) {
    if (kind == kOrvKindPoint && layer->GetPoint(n, 0)) return true;
    if (kind == kOrvKindArc && layer->GetArc(n, 0)) return true;
    if (kind == kOrvKindPolygon) {
      const OrvPolygonRecord* p = layer->GetPolygon(n, 0);
      if (p && !(p->Flag & kOrvFlagHole)) return true;
    }
  }
  return false;
}
