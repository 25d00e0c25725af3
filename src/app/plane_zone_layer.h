// The plane-rectangular zone of a position, looked up in the zone layer the
// program carries among its resources ("KEI19.nav", stored deflated under
// "NAV-CPZ"): polygon n of that layer is zone n. Without the layer the lookup
// answers 0 and the zone falls back to the nearest zone origin.
#pragma once

class OrvLayer;

// The zone whose polygon holds (x longitude, y latitude in degrees), or 0:
// the start-up makes it the first question of the plane-zone lookup.
int PlaneZoneFromLayer(double x, double y);
// The zone layer, read on first use and kept; null when it does not load
// (the next call tries again).
OrvLayer* GetPlaneZoneLayer();
void FreePlaneZoneLayer();
