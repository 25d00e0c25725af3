// The background images of a new project: every image of the stored list is
// copied into "WAI/Velunor" beside the target and registered in the
// project's first empty wide-area image layer, titled "Velunor".
#include <memory>

#include "foundation/qy_folder.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"
#include "tools/background_images.h"
#include "tools/new_project.h"

namespace {

constexpr int kGeoreferenced = 0x1000;
constexpr int kDatumRead = 0x2000;

}  // namespace

OrvWaiLayer* CNewPrjDlg::FirstEmptyImageLayer(OrvMgr& project) {
  OrvWai* set = project.GetWai();
  if (set == nullptr) return nullptr;
  for (int i = 0; i < set->GetLayerCount(); ++i)
    if (set->GetLayer(i)->GetImageCount() == 0) return set->GetLayer(i);
  auto* layer = new OrvWaiLayer();
  set->AddLayer(layer);
  return layer;
}

int CNewPrjDlg::AddBackgroundImages(OrvMgr& project, std::u16string& messages) {
  BkImageList list;
  list.Load();
  if (list.entries.empty()) return 0;
  OrvWaiLayer* layer = FirstEmptyImageLayer(project);
  if (layer == nullptr) return 0;
  layer->SetTitle(u"Velunor");
  layer->NoGdiplus = 1;
  layer->Alpha = 1;
  // The list's alpha blends the layer: Blend switches blending on and Alpha
  // holds the value.
  if (list.alpha >= 1 && list.alpha <= 254) {
    layer->Blend = 1;
    layer->Alpha = list.alpha;
  }
  const std::u16string folder = QySplitPath(targetPath).GetFolder() + u"WAI/Velunor/";
  QyCreateFolderTree(folder);
  int added = 0;
  for (const BkImageEntry& entry : list.entries) {
    OrvImage image;
    image.SetCoordType(kCoordPaper);
    int status = 0;
    // A picture that does not load, or has no position of its own, is not
    // registered; the user is told which and why.
    if (!image.LoadFileByType(entry.path, &status, 0, nullptr)) {
      messages += plat::Format(u"%s 読み込めませんでした\r\n", entry.path.c_str());
      continue;
    }
    if (!(status & kGeoreferenced)) {
      messages += plat::Format(u"%s は座標の情報がないため背景画像に登録しませんでした\r\n", entry.path.c_str());
      continue;
    }
    CoordBlock block = image.GetBlock();
    QyDibFree(image.DetachDib());
    const std::u16string copy = folder + QySplitPath(entry.path).GetFileName();
    std::u16string message;
    if (!CopyImageFile(entry.path, copy, &message)) {
      messages += message;
      continue;
    }
    // An image whose file names no datum (a world file) takes the new
    // project's, as it takes the zone the user picked, rather than the
    // Tokyo datum a block starts with, which would move it by some 450 m.
    if (!(status & kDatumRead))
      if (const OrvLayer* current = project.GetCurrentLayer()) block.JGD = current->GetBlock().JGD;
    // The listed zone is a plane rectangular zone (1 to 19) or, above, a
    // UTM zone: a UTM picture keeps its UTM system, which the drawing takes
    // into the project's, rather than a plane zone that does not exist.
    if (entry.zone >= 1 && entry.zone <= BkImageList::kLastPlaneZone) {
      block.RectKei = entry.zone;
      block.UtmZone = 0;
    } else if (entry.zone > BkImageList::kLastPlaneZone && block.Type == kCoordPlane) {
      block.RectKei = 0;
      block.UtmZone = entry.zone;
    }
    if (layer->AddImageFile(copy.c_str(), &block, 0, 1) > 0) ++added;
  }
  return added;
}
