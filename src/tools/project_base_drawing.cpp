// A DXF drawing as the base of a new project. A DWG drawing is first turned
// into a temporary DXF file by the configured converter program; without one
// (or when it fails) the user is told why and nothing is read.
#include "crs/coord_info.h"
#include "exchange/cad/cad_converter.h"
#include "exchange/cad/dxf_project_import.h"
#include "exchange/exchange_formats.h"
#include "layers/orv_layer.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "tools/builtin_render_params.h"
#include "tools/new_project.h"
#include "tools/project_def.h"
#include "tools/project_def_host.h"

namespace {

constexpr int kNoticeSeconds = 7;
// The AutoCAD release asked of a DWG converter (release 14).
constexpr int kDwgVersionCode = 3;
constexpr uint8_t kJgd2000 = 1;
// The scale at which the reader takes the drawing.
constexpr double kBaseScale = 1000;

}  // namespace

int CNewPrjDlg::ImportDrawing(OrvMgr& project, const std::u16string& path, CoordInfo& base, QyDRect& extent,
                              ProjectToolHost& host) {
  const int zone = kei > 0 ? kei : 0;
  const bool dwg = ExchangeIs(path, ExchangeFormatId::kDwg);
  TempFileList temporary;
  std::u16string drawing = path;
  if (dwg) {
    CadConvertOutcome outcome = kCadConverted;
    if (!DwgToTempDxf(temporary, path, &drawing, kDwgVersionCode, &outcome)) {
      host.Notice(CadConvertMessage(outcome, path), kNoticeSeconds);
      return 0;
    }
  }
  int code = 0;
  std::u16string said;
  if (!DxfImportIntoProject(&project, drawing, zone, &code, &said)) {
    host.Notice(plat::Format(u"DxfImport: %s 失敗しました", path.c_str()), kNoticeSeconds);
    return 0;
  }
  if (!said.empty()) {
    // The message names the file the user gave, not the converted copy.
    for (size_t at = said.find(drawing); dwg && at != std::u16string::npos; at = said.find(drawing, at + path.size()))
      said.replace(at, drawing.size(), path);
    host.Notice(said, kNoticeSeconds);
  }
  // The built-in set, when the drawing's reader found none to add.
  if (!project.FindRenderParamsInFolders(u"DXF"))
    if (RenderParams* set = LoadBuiltInRenderParams(u"DXF_RENDER", u"RenderParams")) project.AddRenderParams(set);
  const int count = ProjectExtent(project, extent);
  // The drawing was read at 1:1000, and its texts were sized for that
  // scale: the common block keeps it, or every text would draw as much
  // larger as the block's default scale is smaller.
  base.Block().PaperScaleDenomi = kBaseScale;
  if (zone > 0) {
    base.SetCoordType(kCoordPlane);
    base.Block().RectKei = zone;
    base.Block().RectScaleDenomi = kBaseScale;
    base.SetDatum(kJgd2000);
  }
  base.Recompute();
  return count;
}
