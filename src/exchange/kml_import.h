// Helpers of the KML import (KmlReader::Import, kml_import*.cpp): the scale
// control computed from a KML Region, the fields the import writes, and the
// small conversions of its overlays.
#pragma once
#include <cstdint>
#include <string>

#include "core/orv_scale_disp_control.h"
#include "foundation/qy_rect.h"

class OrvBase;
class OrvDb;
class OrvPicture;

// The scale denominator at which a box w degrees wide at latitude lat spans
// that many screen pixels (96 per inch).
int KmlLodScale(int pixels, double widthDegrees, double latitude);
// The control of a region's level-of-detail values and box; its flag (0: no
// control).
int KmlRegionScaleControl(int minLodPixels, int maxLodPixels, const QyDRect& box, ScaleDispControl* out);
// The text without its "「" and "」" as the object's parameter "Description",
// when something is left.
void KmlSetDescriptionParam(OrvBase* object, const std::u16string& text);
// Stores the text (an integer) in the named field, which is added as a text
// (integer) field when missing.
void KmlSetTextField(OrvDb* table, const char16_t* name, int record, const std::u16string& text);
void KmlSetIntField(OrvDb* table, const char16_t* name, int record, int value);

// The file name without folder and extension.
std::u16string KmlFileTitle(const std::u16string& path);
// 0 "fraction" (and any unknown text), 1 "pixels", 2 "insetPixels".
int KmlUnitsCode(const std::u16string& units);
// Turns the picture's extent about its centre by the angle.
void KmlRotatePictureExtent(OrvPicture* picture, double degrees);
