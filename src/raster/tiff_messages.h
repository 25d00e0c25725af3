// The messages libtiff gave while the program read TIFF files, as the image
// loader sees them: a message about a compression or layout this libtiff
// cannot decode ends in the marker "@GDAL", which asks for the file to be
// rewritten by GDAL and read again.
#pragma once
#include <string>

inline constexpr char16_t kTiffGdalMarker[] = u"@GDAL";

void TiffClearMessages();
// Every message collected since the last clear, one a line.
std::u16string TiffGetMessages();
