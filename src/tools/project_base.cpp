// The base of a new project: a georeferenced image or a CAD drawing brought
// into the project; its extent becomes the extent of every layer.
#include <memory>

#include "core/orv_bookmark.h"
#include "crs/epsg_crs_info.h"
#include "crs/coord_info.h"
#include "exchange/exchange_formats.h"
#include "exchange/layer_extent.h"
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
// Load status bits: the image placed by its own georeference, its datum read.
constexpr int kGeoreferenced = 0x1000;
constexpr int kDatumRead = 0x2000;

// The image's own placement when it has one a new project is made in: a
// plane rectangular zone from its GeoTIFF keys or its world file. A world
// file without a system takes the dialog's zone `kei`; a datum the file does
// not name is JGD2011, as every new project's. False, with the reason, when
// the image is to lie on paper: no zone known, or a system (UTM, longitude
// and latitude) that no new project is made in.
bool OwnPlacement(const OrvImage& image, int code, int kei, CoordBlock* own, std::u16string* reason) {
  *own = image.GetBlock();
  if (!(code & kGeoreferenced) || (own->Type != kCoordPlane && own->Type != kCoordDegrees)) return false;
  if (own->UtmZone > 0 || own->Type == kCoordDegrees) {
    *reason = own->UtmZone > 0 ? u"UTM 座標で位置づけられていて、新規プロジェクトの平面直角座標系にならないため"
                               : u"経緯度で位置づけられていて、新規プロジェクトの平面直角座標系にならないため";
    return false;
  }
  if (!(code & kDatumRead)) own->JGD = kJgd2011;
  if (own->RectKei <= 0) {
    if (kei <= 0) {
      *reason = u"平面直角座標の系が分からない（画像に系の指定がなく、経緯度座標が選ばれている）ため";
      return false;
    }
    own->RectKei = kei;
  }
  if (own->RectScaleDenomi <= 0) own->RectScaleDenomi = kBaseScale;
  return true;
}

// The image, attached to an image layer of the project (the project keeps
// the picture: no file path, so a PDF page is not rasterised again at each
// opening): placed by its own georeference when it has one, else in paper
// millimetres at 1:1000 from its resolution, the user told why when the
// picture was georeferenced; the objects counted into the extent.
int ImportImage(OrvMgr& project, const std::u16string& path, int kei, CoordInfo& base, QyDRect& extent,
                ProjectToolHost& host) {
  auto image = std::make_unique<OrvImage>();
  int code = 0;
  if (!image->OpenFile(path, &code, nullptr)) {
    host.Notice(plat::Format(u"%s 読み込めませんでした", path.c_str()), kNoticeSeconds);
    return 0;
  }
  CoordBlock own{};
  std::u16string reason;
  if (OwnPlacement(*image, code, kei, &own, &reason)) {
    base.SetBlock(own);
    image->SetBlock(own);
  } else {
    if (!reason.empty())
      host.Notice(plat::Format(u"%s は%s、用紙（1/1000）として配置しました", path.c_str(), reason.c_str()),
                  kNoticeSeconds);
    const double dpi = image->GetResolutionDpi() > 0 ? image->GetResolutionDpi() : 96;
    CoordBlock& block = base.Block();
    block.Type = kCoordPaper;
    block.PaperWidth = image->GetWidth() / dpi * kMillimetresPerInch;
    block.PaperHeight = image->GetHeight() / dpi * kMillimetresPerInch;
    block.PaperResolution = block.PaperResolutionY = dpi / kMillimetresPerInch;
    block.PaperScaleDenomi = kBaseScale;
    SetLayerExtentAround(base, {0, 0, block.PaperWidth, block.PaperHeight});
    image->SetBlock(base.GetBlock());
  }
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
  CoordInfo base;
  base.SetCoordType(kCoordPaper);
  base.SetDatum(kJgd2011);
  QyDRect extent{};
  int count = 0;
  switch (ExchangeImportOf(path)) {
    case ExchangeImport::kPicture:
      count = ImportImage(project, path, kei, base, extent, host);
      break;
    case ExchangeImport::kDrawing:
      count = ImportDrawing(project, path, base, extent, host);
      break;
    case ExchangeImport::kSxfDrawing:
      count = ImportSxf(project, path, base, extent, host);
      break;
    default:
      break;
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
