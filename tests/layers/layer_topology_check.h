// Test helpers for layer edits: a checker of a layer's topology (every arc's
// end nodes, every node's arc list, every polygon's ring and island tree) and
// a snapshot of every record in its stored form with its lists.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class OrvLayer;

// The faults found, one text each; empty for a consistent layer.
std::vector<std::string> CheckLayerTopology(const OrvLayer& layer);

// Records 0 to the raw count of kinds 1 to 4 and 21 to 24, each as its
// stored bytes followed by its lists (node arcs, arc vertices, polygon
// boundary and child lists, union members) where the record is valid.
struct LayerSnapshot {
  std::map<int, std::vector<std::vector<uint8_t>>> records;
};
LayerSnapshot TakeLayerSnapshot(const OrvLayer& layer);
// Records that existed in the earlier snapshot must match byte for byte;
// records added since must be free. Answers the differences found.
std::vector<std::string> CompareRestored(const LayerSnapshot& before, const LayerSnapshot& after);
