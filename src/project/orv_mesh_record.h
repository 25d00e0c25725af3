// A mesh manager's part of its mesh record (sections 15 and 50): the
// 12-byte display block (its scale display control) and, for a manager kept
// in a file of its own, the marker and its five display values (visible,
// blend level, blend mode, key-colour flag, key colour).
#pragma once

class OrvHMeshMgr;
struct OrvMeshRecord;

void OrvFillMeshRecord(const OrvHMeshMgr& manager, bool withValues, OrvMeshRecord* record);
// The block, and the five values when the record carries the marker.
void OrvApplyMeshRecord(const OrvMeshRecord& record, OrvHMeshMgr* manager);
