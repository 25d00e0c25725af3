// Distances, destinations and azimuths on the sphere of radius 6371.012 km,
// as the GPS speed and course estimates use them. Angles in degrees,
// distances in metres.
#pragma once

constexpr double kSphereRadiusKm = 6371.012;

// v limited to -1..1 (the arguments of the inverse sines and cosines).
double ClampUnit(double v);
// The spherical law of cosines.
double SphereDistance(double lat1, double lon1, double lat2, double lon2);
// The point `distance` metres from (lat, lon) along the initial bearing.
void SphereDestination(double lat, double lon, double distance, double bearing, double* latOut, double* lonOut);
// SphereDestination whose Vincenty distance from the start (on the
// ellipsoid of `flags`, as VincentyDistance reads them) matches `distance`:
// the spherical distance is scaled by up to ten rounds. A distance of 0
// answers the start.
void SphereDestinationFit(double lat, double lon, double distance, double bearing, double* latOut,
                          double* lonOut, int flags);
// The azimuth from point 1 towards point 2 in 0..360 (due north 0, east 90);
// flag 0x1000 folds it into -180..180.
double GeodeticAzimuth(double lat1, double lon1, double lat2, double lon2, int flags);
constexpr int kAzimuthSigned = 0x1000;
