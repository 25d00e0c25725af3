// The built-in "SXF_RENDER" symbology: a text table of arc pens, polygon
// brushes and point patterns kept in the program's resources as
// "RenderParams/SXF_RENDER.txt", found as the resource "SXF_RENDER" of type
// "RenderParams" (sxf_resources.cpp).
//
// Lines of the table, fields separated by tabs ('#' starts a comment line):
//   ArcPen    caption  range0  range1  style-word  dash lengths (mm)...
//   PolBrush  caption  range0  range1  red,green,blue  pattern
//   PntPat    caption  range0  range1
// A caption "-" stands for none; "min" and "max" for the integer limits.
#pragma once
#include <string>

class RenderParams;

// The records of a table text appended to set; the number of lines taken, or
// -1 at the first malformed line (nothing after it is taken).
int SxfParseRenderTable(const std::string& text, RenderParams* set);
