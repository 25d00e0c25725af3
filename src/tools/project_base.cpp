// The base of a new project: a georeferenced image or a CAD drawing brought
// into the project; its extent becomes the extent of every layer.
#include <memory>

#include "core/orv_bookmark.h"
#include "crs/epsg_crs_info.h"
#include "crs/coord_info.h"
#include "exchange/layer_extent.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "tools/new_project.h"
#include "tools/project_def.h"
#include "tools/project_def_host.h"

namespace {

constexpr int kNoticeSeconds = 7;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kBaseScale = 1000;
constexpr uint8_t kJgd2011 = 2;
// The layer keeps the attached picture in itself.
constexpr int kImageInLayer = 1;
// The "Image" switch in a set of object-kind flags of a display mode.
constexpr int kKindFlagImage = 17;

bool HasExtension(const std::u16string& ext, std::initializer_list<const char16_t*> list) {
  for (const char16_t* candidate : list)
    if (project_def::SameText(ext, candidate)) return true;
  return false;
}

// The image in paper millimetres at 1:1000 from its resolution, attached to
// an image layer of the project (the project keeps the picture: no file
// path, so a PDF page is not rasterised again at each opening, and its own
// georeference gives way to the paper sheet); the objects counted into the
// extent.
int ImportImage(OrvMgr& project, const std::u16string& path, CoordInfo& base, QyDRect& extent,
                ProjectToolHost& host) {
  auto image = std::make_unique<OrvImage>();
  int code = 0;
  if (!image->OpenFile(path, &code, nullptr)) {
    host.Notice(plat::Format(u"%s 読み込めませんでした", path.c_str()), kNoticeSeconds);
    return 0;
  }
  const double dpi = image->GetResolutionDpi() > 0 ? image->GetResolutionDpi() : 96;
  CoordBlock& block = base.Block();
  block.Type = kCoordPaper;
  block.PaperWidth = image->GetWidth() / dpi * kMillimetresPerInch;
  block.PaperHeight = image->GetHeight() / dpi * kMillimetresPerInch;
  block.PaperResolution = block.PaperResolutionY = dpi / kMillimetresPerInch;
  block.PaperScaleDenomi = kBaseScale;
  SetLayerExtentAround(base, {0, 0, block.PaperWidth, block.PaperHeight});
  image->SetBlock(base.GetBlock());
  image->Recompute();

  auto* layer = new OrvLayer;
  layer->SetBlock(image->GetBlock());
  layer->Recompute();
  layer->SetTitle(image->GetTitle().c_str());
  layer->GetLayerBkImage().Disp = 1;
  image->SetPathName(u"");
  const bool transparent = image->IsTransparent();
  const uint32_t transparentColour = image->GetTransparentColor();
  layer->SetImage(image.release(), std::u16string(), kImageInLayer);
  if (transparent) {
    LayerBkImage& background = layer->GetLayerBkImage();
    background.ColorTP = transparentColour;
    background.TransparentOn = 1;
  }
  project.AddLayer(layer);
  if (OrvDispMode* mode = project.GetDispMode()) {
    OrvDispModeSwitches& switches = mode->GetSwitches();
    switches.Set(kDmForeground + kKindFlagImage, 1);
    switches.Set(kDmBackground + kKindFlagImage, 1);
  }
  base.GetBoundingRect(&extent);
  return 1;
}

}  // namespace

int CNewPrjDlg::ProjectExtent(OrvMgr& project, QyDRect& extent) {
  int count = 0;
  for (int i = 0; i < project.GetLayerCount(); ++i)
    if (OrvLayer* layer = project.GetLayerAt(i)) count = layer->GetBoundingRect(0, 0, count, extent);
  return count;
}

int CNewPrjDlg::ImportCad(OrvMgr& project, const std::u16string& path, ProjectToolHost& host) {
  const QySplitPath parts(path);
  CoordInfo base;
  base.SetCoordType(kCoordPaper);
  base.SetDatum(kJgd2011);
  QyDRect extent{};
  int count = 0;
  if (HasExtension(parts.Ext(), {u".tif", u".jpg", u".png", u".pdf"})) {
    count = ImportImage(project, path, base, extent, host);
  } else if (HasExtension(parts.Ext(), {u".dxf", u".dwg"})) {
    count = ImportDrawing(project, path, base, extent, host);
  } else if (HasExtension(parts.Ext(), {u".sfc", u".p21"})) {
    count = ImportSxf(project, path, base, extent, host);
  }
  if (count <= 0) return 0;
  SetLayerExtentAround(base, extent);
  for (int i = 0; i < project.GetLayerCount(); ++i) {
    OrvLayer* layer = project.GetLayerAt(i);
    if (!layer || layer->GetTitle() == u"@GPS") continue;
    layer->SetBlock(base.GetBlock());
    layer->Recompute();
  }
  // The project opens on the drawing.
  const OrvLayer* current = project.GetCurrentLayer();
  OrvAddInitialView(*project.GetBookmarkList(), QyRotRectOf(extent), current ? CoordBlockToEpsg(current->GetBlock()) : 0);
  return count;
}
