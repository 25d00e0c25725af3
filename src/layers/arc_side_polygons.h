// Records for undo the polygons on either side of an arc, before an edit of
// the arc refreshes their boxes and times.
#pragma once

class OrvLayer;

void OrvUndoSaveSidePolygons(OrvLayer& layer, int arc);
