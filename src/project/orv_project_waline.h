// The project's wide-area line set as the project file sees it: made with
// the project (its owner), read and written as section 13, written into the
// project XML, and counted in the project's modified state. Null sets are
// accepted everywhere.
#pragma once

class CFile;
class OrvBase;
class OrvWaLine;

// A new set owned by the project; also gives the set what opening its
// entries asks of a project (its layers by title, the current layer).
OrvWaLine* OrvMakeProjectWaLine(OrvBase* project);
void OrvDeleteProjectWaLine(OrvWaLine* set);
int OrvIsWaLineModified(const OrvWaLine* set);
void OrvClearWaLineModified(OrvWaLine* set);
// The set's block at the file's position; the result is not checked.
void OrvLoadProjectWaLine(OrvWaLine* set, CFile* file);
void OrvSaveProjectWaLine(OrvWaLine* set, CFile* file);
