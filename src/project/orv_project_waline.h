// The project's wide-area line set as the project file sees it: made with
// the project (its owner), read and written as section 13, written into the
// project XML, and counted in the project's modified state. Null sets are
// accepted everywhere.
#pragma once

#include "raster/waline/orv_waline_open.h"

class CFile;
class OrvBase;
class OrvWaLine;

// What opening a set's entries asks of its project (its layers by title,
// the current layer, its network files), answered by the project; the
// start-up installs them (OrvSetWaLineProjectQueries).
OrvWaLineProjectQueries OrvProjectWaLineQueries();
// A new set owned by the project.
OrvWaLine* OrvMakeProjectWaLine(OrvBase* project);
void OrvDeleteProjectWaLine(OrvWaLine* set);
int OrvIsWaLineModified(const OrvWaLine* set);
void OrvClearWaLineModified(OrvWaLine* set);
// The set's block at the file's position; the result is not checked.
void OrvLoadProjectWaLine(OrvWaLine* set, CFile* file);
void OrvSaveProjectWaLine(OrvWaLine* set, CFile* file);
