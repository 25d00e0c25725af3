// The project's wide-area image set as the project file sees it: made with
// the project (its owner), read and written as section 12, and counted in the
// project's modified state. Null sets are accepted everywhere.
#pragma once

class CFile;
class OrvBase;
class OrvWai;

// A new set owned by the project.
OrvWai* OrvMakeProjectWai(OrvBase* project);
// What the set asks of its project: 1 when the project stores its paths
// relative to its folder (start-up installs it as the set's query).
int OrvProjectUsesRelativePaths(OrvBase* project);
void OrvDeleteProjectWai(OrvWai* set);
int OrvIsWaiModified(const OrvWai* set);
void OrvClearWaiModified(OrvWai* set);
// The set's block at the file's position; the result is not checked.
void OrvLoadProjectWai(OrvWai* set, CFile* file);
void OrvSaveProjectWai(OrvWai* set, CFile* file);
