// DxfImportIntoProject: reads a DXF drawing into the caller's project, the
// way a new project takes its CAD base: a project with a plane zone reads the
// drawing in metres into that zone, any other in millimetres onto paper; the
// extent comes from the data; the drawing's layers (last to first) move into
// the project, and the built-in symbol set "DXF_RENDER" (dxf_render_set.h),
// with the drawing's line types appended as arc pens, is added to it.
#pragma once
#include <string>

class OrvMgr;

// zone: the plane rectangular zone of the project (0 when none). Returns 1
// when the drawing was read; 0 on failure with errorCode (may be null) as
// DxfImport::Read gives it. The caller shows "DxfImport: %s 失敗しました".
// message (may be null) receives what the user is told after a read
// (DxfImport::ReadMessage: the unit taken, what was left out), empty when
// there is nothing to say.
int DxfImportIntoProject(OrvMgr* target, const std::u16string& path, int zone, int* errorCode,
                         std::u16string* message = nullptr);
