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
