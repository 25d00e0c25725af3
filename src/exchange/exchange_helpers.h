// Small helpers the exchange readers and writers share: names compared
// ignoring ASCII case, and whether a layer holds a valid object of a kind.
#pragma once
#include <string_view>

class OrvLayer;

// Equal but for the case of ASCII letters.
bool ExchangeSameNoCase(std::u16string_view a, std::u16string_view b);
// Whether the layer holds a valid object of the kind (arcs, points, or
// polygons other than holes).
bool ExchangeAnyValidObject(const OrvLayer* layer, int kind);
