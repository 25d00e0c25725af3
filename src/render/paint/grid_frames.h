// The coordinate systems a grid is regular in, as seen from the layer's
// system: conversions there and back, shared by the grid drawers.
#pragma once

class CoordInfo;
struct _FPOINT;

// Plane-rectangular metres of a zone back into the layer's system: the
// layer's own zone as it stands, other zones and degree layers through
// longitude/latitude. 0 when a conversion fails.
int GridFromPlaneZone(CoordInfo& crs, const _FPOINT& in, _FPOINT& out, int zone);
// Paper millimetres of a point of the layer's system (the inverse of
// CoordInfo::PaperMmToCoord); 0 where the system has no paper mapping.
int GridCoordToPaperMm(const CoordInfo& crs, const _FPOINT& in, _FPOINT& out);
// The degree span east-west (alongX) or north-south of a length of the
// layer's system at the point; a layer in degrees keeps the length.
double GridLengthToDegreeSpan(CoordInfo& crs, const _FPOINT& at, double length, int alongX);
// The ground metres of a length of the layer's system east-west at the
// point; only degree layers change it.
double GridLengthToMetres(CoordInfo& crs, const _FPOINT& at, double length);
