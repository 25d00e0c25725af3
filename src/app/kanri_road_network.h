// The road-network job of the management tool, without its windows: the
// choice of road centre-line files among the user's selection, the reading
// of each file (or of the centre-line entries of a zip archive) with the
// basic-map GML reader, the merge into one layer that keeps the road class
// and the width class, the removal of expressways and the joining of the
// line ends into one network.
#pragma once
#include <functional>
#include <string>
#include <vector>

class OrvLayer;

// Keeps ".zip" paths and those whose lower-cased full path holds "rdcl",
// in the order chosen.
std::vector<std::u16string> KanriRoadPaths(const std::vector<std::u16string>& chosen);

// An archive entry to extract: its lower-cased name holds "rdcl", and the
// name stays inside the folder it is extracted to (no "..", no absolute
// path, no drive letter).
bool KanriIsRoadEntry(const std::u16string& name);

// Reads one GML file into the accumulated layer (which it creates with the
// first file): only "道路分類" and "幅員区分" stay in the arc table. 1 when
// the file gave a layer.
int KanriImportRoadFile(const std::u16string& path, OrvLayer*& accumulated);

struct KanriRoadNetwork {
  OrvLayer* layer = nullptr;  // owned by the caller; null when nothing was read
  int filesRead = 0;
  int arcsRemoved = 0;        // the expressways (road class 4 and 5)
};

// Reads every path (files, and the road entries of zip archives), then
// removes the expressways and joins the line ends. onPath is told the index
// of each path before it is read.
KanriRoadNetwork KanriBuildRoadNetwork(const std::vector<std::u16string>& paths,
                                       const std::function<void(int)>& onPath);

// The settings of the job.
inline constexpr const char16_t* kKanriRoadSection = u"KANRI3";
inline constexpr const char16_t* kKanriGmlPathKey = u"GMLPath";
inline constexpr const char16_t* kKanriNavPathKey = u"NavPath";
inline constexpr const char16_t* kKanriNavPathDefault = u"@RNet.nav";
