// A DXF drawing as the base of a new project. A DWG drawing would need a
// DWG-to-DXF converter, which this system has none of: its read fails.
#include "crs/coord_info.h"
#include "exchange/cad/dxf_project_import.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "tools/new_project.h"
#include "tools/project_def.h"
#include "tools/project_def_host.h"

namespace {

constexpr int kNoticeSeconds = 7;
constexpr uint8_t kJgd2000 = 1;

}  // namespace

int CNewPrjDlg::ImportDrawing(OrvMgr& project, const std::u16string& path, CoordInfo& base, QyDRect& extent,
                              ProjectToolHost& host) {
  const int zone = kei > 0 ? kei : 0;
  const bool dwg = project_def::SameText(QySplitPath(path).Ext(), u".dwg");
  int code = 0;
  if (dwg || !DxfImportIntoProject(&project, path, zone, &code)) {
    host.Notice(plat::Format(u"DxfImport: %s 失敗しました", path.c_str()), kNoticeSeconds);
    return 0;
  }
  const int count = ProjectExtent(project, extent);
  if (zone > 0) {
    base.SetCoordType(kCoordPlane);
    base.Block().RectKei = zone;
    base.SetDatum(kJgd2000);
    base.Recompute();
  }
  return count;
}
