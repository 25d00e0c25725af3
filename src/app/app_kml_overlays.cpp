#include "app/app_kml_overlays.h"

#include <memory>

#include "exchange/kml_read.h"
#include "layers/orv_disp_mode.h"
#include "mapview/paint_orv_mgr_project.h"
#include "project/orv_mgr.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/render_params.h"

namespace {

// The switches of an imported project's display mode that would draw more
// than its features within another paint: grids, wide-area images and
// lines, the background picture, web tiles and background projects.
constexpr int kClearedSwitches[] = {kDmGrid, kDmSecondGrid, kDmWai, kDmWaLine, kDmBkPicture, kDmWebTileMode,
                                    kDmBackProject};

bool IsWebAddress(const std::u16string& text) { return text.find(u"http") != std::u16string::npos; }

std::u16string FolderOf(const std::u16string& url) {
  const size_t slash = url.rfind(u'/');
  return slash == std::u16string::npos ? std::u16string() : url.substr(0, slash + 1);
}

// An address of the document joined to the document's folder (no folder:
// as given). Web addresses stay; so do local absolute paths, which the
// reader gives for images it found beside a local document.
std::u16string Resolve(const std::u16string& href, const std::u16string& folder) {
  if (href.empty() || folder.empty() || IsWebAddress(href)) return href;
  if (href[0] == u'/' && !IsWebAddress(folder)) return href;
  return KmlJoinAddress(folder, href);
}

void SetProjectAlpha(OrvMgr& project, int opacity) {
  for (int s = 0; s < project.GetRenderParamsCount(); ++s) {
    RenderParams* set = project.GetRenderParamsAt(s);
    if (set == nullptr) continue;
    const auto alpha = static_cast<uint8_t>(opacity);
    for (int i = 0; i < set->GetArcPenCount(); ++i)
      if (ArcPenEntry* pen = set->GetArcPenAt(i)) pen->Rec.Alpha = alpha;
    for (int i = 0; i < set->GetPolBrushCount(); ++i)
      if (PolBrushEntry* brush = set->GetPolBrushAt(i)) brush->Rec.Alpha = alpha;
    for (int i = 0; i < set->GetPntPatCount(); ++i)
      if (PntPatEntry* pattern = set->GetPntPatAt(i)) pattern->Rec.Alpha = alpha;
  }
}

class ReadKmlDocument : public KmlOverlayDocument {
 public:
  int DrawFeatures(OrvPaint& paint, int opacity) override {
    std::unique_ptr<OrvMgr> project(reader.Import(nullptr, 0, 0));
    if (!project || project->GetCurrentLayer() == nullptr) return 0;
    if (opacity >= 1 && opacity <= 254) SetProjectAlpha(*project, opacity);
    if (OrvDispMode* mode = project->GetDispMode())
      for (int offset : kClearedSwitches) mode->GetSwitches().Set(offset, 0);
    PaintOrvMgrProject adapter(project.get());
    paint.DrawProjectWithin(&adapter);
    return 1;
  }

  KmlReader reader;
};

}  // namespace

std::unique_ptr<KmlOverlayDocument> ReadKmlOverlayDocument(const std::u16string& path,
                                                           const std::u16string& documentUrl) {
  auto document = std::make_unique<ReadKmlDocument>();
  KmlReader& reader = document->reader;
  // Links the reader keeps, and those it follows at once, resolve from the
  // document's own folder.
  const std::u16string folder = FolderOf(documentUrl);
  reader.baseUrl = folder;
  if (reader.ReadFile(path, nullptr) != 1) return nullptr;
  std::vector<KmlNetworkLink> links;
  reader.GetRegionLinks(links);
  for (const KmlNetworkLink& link : links) {
    // A link the reader already took over into this document has no address.
    if (link.href.empty()) continue;
    document->links.push_back(KmlOverlayLink{link.region, link.minLodPixels, Resolve(link.href, folder)});
  }
  for (const KmlGroundOverlay& overlay : reader.groundOverlays) {
    KmlOverlayImage image;
    image.name = overlay.name;
    image.href = Resolve(overlay.href, folder);
    image.box = overlay.box;
    image.x = overlay.x, image.y = overlay.y, image.w = overlay.w, image.h = overlay.h;
    document->overlays.push_back(image);
  }
  // The overlay layers draw the images themselves: the import takes the
  // features only.
  reader.groundOverlays.clear();
  reader.screenOverlays.clear();
  return document;
}

