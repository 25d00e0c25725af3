// Text helpers of the georeference files beside an image (world files and
// MapInfo .tab files); the readers themselves are members of OrvImage.
#pragma once
#include <istream>
#include <string>

// Reads a line of at most `capacity` characters into `line` and, when it is
// empty, one more; 0 at the end of the stream.
int ReadNonEmptyLine(std::istream& in, std::string* line, size_t capacity = 1000);
// x rounded to n decimals through its "%.nf" text; x unchanged for n below
// 0, |x| above 1e15 or 1e-100 < |x| < 1e-10.
double RoundToDecimals(double x, int n);
// The rectangle lies in longitude/latitude ranges (left >= -180.1, right <=
// 180.1, -90 < bottom, top < 90) and the setting "CoordChangeFromXY" allows
// reading such values as degrees.
int IsLonLatRect(double left, double bottom, double right, double top);
// The world-file names tried for an image path, in order (the path itself
// when it is a world file); empty for types without world files.
std::u16string WorldFileExtensionsFor(const std::u16string& ext, bool* isWorldFile);
