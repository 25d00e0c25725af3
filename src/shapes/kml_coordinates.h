// The tuples of a KML coordinates text: split at blanks, tabs, CR and LF,
// each tuple at commas into x, y and an optional z (0 when absent); a tuple
// without y is skipped.
#pragma once
#include <string>
#include <vector>

#include "foundation/qy_point.h"

std::vector<_FPOINT> KmlParseCoordinates(const std::u16string& text);
