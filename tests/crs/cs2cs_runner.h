// Runs PROJ's cs2cs once on a batch of coordinate pairs and reads back its
// answers, so that the projections can be checked against an outside tool.
#pragma once
#include <string>
#include <utility>
#include <vector>

using CoordPair = std::pair<double, double>;

// Pairs are given and returned in the axis order of the two EPSG systems
// (latitude first for geographic systems, northing first for the Japan plane
// zones; longitude or easting first for PROJ strings, which begin with '+').
// An empty result means cs2cs could not be run.
std::vector<CoordPair> RunCs2cs(const std::string& from, const std::string& to,
                                const std::vector<CoordPair>& points);
bool Cs2csAvailable();
