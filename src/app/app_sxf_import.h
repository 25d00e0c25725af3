// Reading an SXF drawing into a project, the way a project built from a
// definition takes its CAD drawings: the reader with the options of that
// tool, the first sheet's layers merged into or added to the target project,
// and the SXF symbology with the drawing's own line types.
#pragma once
#include <string>

class OrvMgr;

// 1 when the drawing's layers came into target; 0 with the message to show
// ("SxfImport: %s 失敗しました" when the drawing cannot be read, also when no
// SXF library is configured; "SxfImport: %s　有効なデータがありませんでした"
// when it holds no sheet).
int AppImportSxfDrawing(OrvMgr* target, const std::u16string& path, std::u16string* message);
