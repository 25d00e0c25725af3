// Distances, destinations and azimuths on the sphere of radius 6371.012 km,
// as the GPS speed and course estimates use them. Angles in degrees,
// distances in metres.
#pragma once

constexpr double kSphereRadiusKm = 6371.012;

// The spherical law of cosines.
double SphereDistance(double lat1, double lon1, double lat2, double lon2);
// The point `distance` metres from (lat, lon) along the initial bearing.
void SphereDestination(double lat, double lon, double distance, double bearing, double* latOut, double* lonOut);
// The azimuth from point 1 towards point 2 in 0..360 (due north 0, east 90);
// flag 0x1000 folds it into -180..180.
double GeodeticAzimuth(double lat1, double lon1, double lat2, double lon2, int flags);
constexpr int kAzimuthSigned = 0x1000;
