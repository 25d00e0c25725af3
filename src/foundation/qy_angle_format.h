// Degree-minute-second texts of angles. Functions that take an output buffer
// (at least 64 characters) write into a buffer of this module when given
// none; the next call of the same function overwrites it.
#pragma once
#include <string>

#include "platform/plat_array.h"

struct _FPOINT;

// "D:MM:SS.s" with `decimals` decimals of seconds and a leading '-' for a
// negative angle; seconds that round to 60 carry into the minutes and degrees.
// (35.5, 1) gives "35:30:00.0".
const char16_t* QyFormatDms(double degrees, int decimals, char16_t* output);
std::u16string QyFormatDmsStr(double degrees, int decimals);

// "D:MM.mm" with `decimals` decimals of minutes. (35.5083, 2) gives "35:30.50".
const char16_t* QyFormatDm(double degrees, int decimals, char16_t* output);

// Nine texts of the absolute angle after the same carry: degrees, zero-filled
// minutes and seconds; degrees, blank-filled minutes and seconds; degrees,
// minutes and seconds without filling. The array is cleared first.
void QyFormatDmsParts(double degrees, int decimals, CArray<std::u16string>& parts);

// 'N' or 'S' and the DMS text of the latitude folded into -90 to 90.
const char16_t* QyFormatLatitude(double degrees, int decimals, char16_t* output);
// 'E' or 'W' and the DMS text of the longitude folded into -180 to 180.
const char16_t* QyFormatLongitude(double degrees, int decimals, char16_t* output);

// Flags of QyFormatLonLat: the decimals of seconds in the low 4 bits; 0x100
// leaves the values unfolded.
constexpr unsigned kQyLonLatDecimalsMask = 0xF;
constexpr unsigned kQyLonLatNoFolding = 0x100;

// "E139:30:00.0 N35:15:00.0" of a point (x longitude, y latitude). Unless
// flag 0x100 is set the longitude is folded into -180 to 180 and the latitude
// over the poles into -90 to 90.
const char16_t* QyFormatLonLat(const _FPOINT& point, unsigned flags, char16_t* output);
