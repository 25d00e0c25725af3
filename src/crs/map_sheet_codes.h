// The map-sheet numbers of the Japanese plane rectangular zones: sheets of
// 40 by 30 km named by the zone and two letters, divided down to sheets of
// 200 by 150 m by further digits and letters. Coordinates are metres of the
// zone, x east and y north.
#pragma once
#include <cstdint>
#include <string>

struct QyDRect;

// Integer rectangle of a sheet (west, south, east, north).
struct QySheetRect {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The number of the sheet of that scale code (5000, 2500, 1250 or 2504,
// 1000, 500, 250; any other code gives the 2500 sheet) holding the point, in
// lower case; 0 when a row or column letter falls outside A to Z.
int QySheetCodeFromXY(int zone, double x, double y, int scale, std::u16string* text);

// The sheet of a number (any case, trailing blanks ignored): its rectangle,
// zone and level; 0 for a text that is no sheet number. The 1250 sheet's
// text (the 2500 text and a quarter digit) has the form of a 500 sheet's;
// a level of 1250 (or 2504) on entry reads such a text as the 1250 sheet.
int QySheetCodeParse(const std::u16string& text, QySheetRect* rect, int* zone, int* level);
int QySheetCodeRect(const std::u16string& text, QyDRect* rect, int* zone, int* level);
