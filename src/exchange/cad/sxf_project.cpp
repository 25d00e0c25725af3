// The hand-over of a sheet's project with the SXF symbology: the built-in
// rendering parameters extended with the drawing's user-defined line types,
// and the built-in display mode.
#include <algorithm>
#include <cstring>

#include "exchange/cad/sxf_import.h"
#include "foundation/qy_codepage.h"
#include "layers/orv_disp_mode.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"

namespace {
// The pen style word of a user-defined line type: geometric, user style.
constexpr uint32_t kUserLineTypeStyle = 0x10007;
constexpr int kUserLineTypeDashes = 8;
}  // namespace

void SxfImport::AppendUserLineTypePens(RenderParams* set) const {
  for (const auto& [code, type] : userLineTypes) {
    ArcPen pen;
    std::memset(static_cast<void*>(&pen), 0, sizeof pen);
    std::u16string caption;
    QyAnsiToCString(caption, type.name.c_str());
    if (caption.size() > 261) caption.resize(261);
    std::copy(caption.begin(), caption.end(), pen.Caption);
    pen.Range0 = pen.Range1 = code;
    pen.Style = kUserLineTypeStyle;
    const int dashes = std::clamp(type.segmentCount, 0, kUserLineTypeDashes);
    pen.DashCount = static_cast<uint8_t>(dashes);
    for (int i = 0; i < dashes; ++i) pen.DashStyle[i] = static_cast<float>(type.pitch[i]);
    set->AppendArcPens(&pen, 1, 1);
  }
}

OrvMgr* SxfImport::BuildProject(int index) {
  if (index < 0 || index >= static_cast<int>(projects.size())) return nullptr;
  OrvMgr* project = projects[static_cast<size_t>(index)];
  projects[static_cast<size_t>(index)] = nullptr;
  if (project == nullptr) return nullptr;
  if (RenderParams* set = library.LoadRenderParams()) {
    AppendUserLineTypePens(set);
    project->AddRenderParams(set);
  }
  if (OrvDispMode* mode = library.LoadDisplayMode()) {
    project->GetDispMode()->CopyFrom(mode);
    delete mode;
  }
  return project;
}
