// The project's wide-area image set as the project file sees it: made with
// the project (its owner), read and written as section 12, and counted in the
// project's modified state. Null sets are accepted everywhere.
#pragma once
#include <cstdint>
#include <map>
#include <string>

class CFile;
class OrvBase;
class OrvWai;
struct OrvWaiProjectQueries;

// A new set owned by the project.
OrvWai* OrvMakeProjectWai(OrvBase* project);
// What the set asks of its project: 1 when the project stores its paths
// relative to its folder (start-up installs it as the set's query).
int OrvProjectUsesRelativePaths(OrvBase* project);
// Everything the set asks of its project: the relative-path flag, whether
// the project is a network project, and the server's copies of its files
// (start-up installs them as the set's queries).
// The state of the project's vector layer of the title for a synchronised
// wide-area image layer (OrvWaiProjectQueries::syncedLayerState).
int OrvProjectSyncedLayerState(OrvBase* project, const std::u16string& title, const std::map<int, int32_t>* layers,
                                double denominator);
OrvWaiProjectQueries OrvProjectWaiQueries();
// Whether the project is a network project; the server's copy of one of its
// files (rewound, owned by the caller; null when nothing came). The image
// and line sets both ask these.
int OrvProjectIsNetwork(OrvBase* project);
CFile* OrvProjectOpenNetworkFile(OrvBase* project, const std::u16string& path, uint32_t flags);
void OrvDeleteProjectWai(OrvWai* set);
int OrvIsWaiModified(const OrvWai* set);
void OrvClearWaiModified(OrvWai* set);
// The set's block at the file's position; the result is not checked.
void OrvLoadProjectWai(OrvWai* set, CFile* file);
void OrvSaveProjectWai(OrvWai* set, CFile* file);
