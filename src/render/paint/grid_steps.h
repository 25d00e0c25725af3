// The arithmetic of the coordinate grids that needs no device: round grid
// spacings, the names of the 2.5-minute cells, the MGRS references written
// into UTM grid cells, and the geometry of the edge labels (anchors at the
// view's edges and the turned label boxes that later labels avoid).
#pragma once
#include <string>
#include <vector>

#include "render/paint/grid_settings.h"

struct _FPOINT;
struct QyDRect;

// Round spacings of x: 1, 2, 5 times a power of ten; the same plus 1e-8;
// 1 or 10 times a power of ten. 0 for |x| below 1e-100.
double NiceStep125(double x);
double NiceStep125Eps(double x);
double NiceStepDecade(double x);
// Round angle steps in degrees: whole degrees, minutes or seconds (down to
// decimal fractions of a second), or whole degrees and decimal minutes.
double NiceDegreeStepSeconds(double x);
double NiceDegreeStepMinutes(double x);

// "%04d%c%02d": the first-level grid square, the 2.5-minute column letter
// (A to X from west to east) and row (16 to 1 from south to north) of the
// point (x longitude, y latitude). Answers 1.
int SecondsCellName(const _FPOINT& lonLat, std::u16string* text);

// MGRS: the latitude band letter (C to X, a blank below -80 and from 84 up),
// the two 100 km square letters of a zone (empty for a negative easting or
// northing), and the label texts of the four label styles at a spacing (a
// power of ten from 1 to 100000; empty otherwise, and for a negative easting
// or northing). The rounded dashed style writes the 1 km and 10 km numbers
// with a trailing 0 ("54S-UG-210-910").
char MgrsLatitudeBand(double latitude);
std::string MgrsSquareLetters(int zone, double easting, double northing);
std::u16string MgrsFormatDashed(int zone, char band, double easting, double northing, int spacing);
std::u16string MgrsFormatDashedRounded(int zone, char band, double easting, double northing, int spacing);
std::u16string MgrsFormat(int zone, char band, double easting, double northing, int spacing);
std::u16string MgrsFormatShort(int zone, char band, double easting, double northing, int spacing);

// ---- Edge labels ----
// The anchor of a label at a line end near an edge of the client rectangle
// (within 4 x margin) and its alignment code: low four bits the text
// alignment, 0x8000 left edge, 0x4000 right, 0x2000 top, 0x1000 bottom.
// 0 for a point near no edge.
int EdgeLabelAnchor(const _FPOINT& point, const QyDRect& client, int margin, int escapement, int* x, int* y,
                    int* code);
// The alignment to try once more for a label that collides; -1 for none.
int RelocatedAlignment(int code);
// The four corners of a box of cx x cy turned by the escapement (tenths of a
// degree), anchored at (x, y) by the alignment, in order around the box.
GridLabelQuad LabelQuadCorners(int x, int y, int cx, int cy, int alignment, int escapement);
// 1 when an edge of the box crosses an edge of a placed one.
int LabelQuadOverlaps(const std::vector<GridLabelQuad>& placed, int x, int y, int cx, int cy, int alignment,
                      int escapement);
void AddLabelQuad(std::vector<GridLabelQuad>& placed, int x, int y, int cx, int cy, int alignment, int escapement);

// The text of a grid line's value for an edge label of the kind (1 plane
// metres, 2 degrees, 3 paper mm, 4 UTM metres, 5 decimal degrees), flags as
// the edge labels take them; signed: the sign-flag of degree labels.
std::u16string FormatGridEdgeValue(double value, int kind, double interval, int flags, int signedForm);
// The step of labelled lines (1, or count / 10 for a crowded grid).
int GridLabelStep(const __GRIDTICK* ticks, int count, int kind, double interval);
// The crossing label of a constant-x line (isA) or a constant-y line.
std::u16string FormatCrossingLabel(double value, double interval, bool isA);
