// The raster step of layer building: each raster frame of the sheet becomes
// an image layer (axis-aligned frames, or rasterMode 0) or a picture of the
// project, placed by a paper coordinate block made from the frame. A file
// name taken from the drawing is looked for only in the drawing's folder
// and the search folders.
#include <algorithm>
#include <cmath>
#include <memory>

#include "crs/coord_info.h"
#include "exchange/cad/cad_picture_path.h"
#include "exchange/cad/sxf_layer_build.h"
#include "foundation/qy_angles.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_rect.h"
#include "foundation/qy_split_path.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace sxf_build {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kDefaultImageColour = 16448;  // red 64, green 64, blue 0
constexpr uint32_t kPictureOwnsImage = 1;
constexpr int kImageInLayer = 1;


class RasterStep {
 public:
  explicit RasterStep(BuildState& s) : s_(s), r_(*s.reader) {
    const QySplitPath source(r_.sourcePath);
    folder_ = source.Drive() + source.Folder();
    imageColour_ = QyGetProfileColor(kSxfSettingsSection, u"ImageColor", kDefaultImageColour);
  }

  void Place(const _RASTERFILE& raster) {
    const Sfigloc_StructDF* placement = PlacementOf(raster);
    const std::u16string file(raster.file);
    const _FPOINT* c = raster.corners;
    if (r_.rasterMode == 0 && r_.placementAngle == 0 && c[0].x == c[1].x) {
      std::unique_ptr<OrvImage> image = Open(file);
      if (!image) return;
      image->SetBlock(AlignedFrame(raster, placement));
      AddImageLayer(std::move(image), file);
      return;
    }
    std::unique_ptr<OrvImage> image = Open(file);
    if (!image) return;
    _FPOINT m[4];
    for (int i = 0; i < 4; ++i) r_.SheetToPartPoint(c[i], m[i]);
    const _FPOINT centre((m[0].x + m[2].x) / 2, (m[0].y + m[2].y) / 2);
    const double width = std::hypot(m[3].x - m[0].x, m[3].y - m[0].y);
    const double height = std::hypot(m[1].x - m[0].x, m[1].y - m[0].y);
    double rotation = QyDirectionAngle(m[3].x - m[0].x, m[3].y - m[0].y);
    if (width == 0) rotation = 0;

    CoordBlock block = CoordInfo().GetBlock();
    block.Type = kCoordPaper;
    block.PaperWidth = width * r_.unitFactor;
    block.PaperHeight = height * r_.unitFactor;
    block.RectKei = r_.zone;
    const double toGround = r_.scaleDenominator / r_.unitFactor;
    if (placement == nullptr) {
      block.PaperScaleDenomi = block.RectScaleDenomi = r_.scaleDenominator;
      block.PaperWidth = width;
      block.PaperHeight = height;
      block.PaperOrigin = _FPOINT(toGround * (centre.x - width / 2) + r_.origin.x,
                                  toGround * (centre.y - height / 2) + r_.origin.y);
      block.PaperResolution = block.PaperResolutionY = 1 / r_.resolution;
    } else {
      block.PaperWidth = width * placement->ratioX * r_.unitFactor;
      block.PaperHeight = height * placement->ratioY * r_.unitFactor;
      PlacedPaper(block, *placement);
      block.RectQP[0] = _FPOINT(centre.x - width / 2, centre.y - height / 2);
      block.RectQP[2] = _FPOINT(centre.x + width / 2, centre.y + height / 2);
      if (rotation != 0) {
        for (int i = 0; i < 4; ++i) block.RectQP[i] = m[i];
        block.Rotated = 1;
        rotation = 0;
      }
      CoordInfo placed;
      placed.SetBlock(block);
      if (!r_.usePlacements) placed.ConvertToPaper();
      block = placed.GetBlock();
    }
    image->SetBlock(Recomputed(block));
    if (r_.rasterMode == 0) {
      AddImageLayer(std::move(image), raster.title[0] != 0 ? std::u16string(raster.title) : file);
      return;
    }
    CoordBlock frame = image->GetBlock();
    if (frame.Type == kCoordPaper) {
      // A picture is placed by the corners of its block: on paper, the
      // sheet's ground corners.
      _FPOINT corners[4];
      image->GetCornerPoints(corners);
      for (int i = 0; i < 4; ++i) frame.RectQP[i] = corners[i];
    }
    auto picture = std::make_unique<OrvPicture>();
    picture->SetImage(image.release(), kPictureOwnsImage);
    picture->SetTitle(file.c_str());
    OrvObjectSetCoordBlock(*picture, frame);
    if (rotation != 0) {
      // A plane frame turns its extent; a paper frame's extent cannot turn,
      // so there the picture keeps the turn as its own rotation.
      CoordInfo& placed = *picture;
      QyRotRect extent;
      placed.GetExtent(&extent);
      extent.angle += rotation;
      placed.SetExtent(extent);
      QyRotRect turned;
      placed.GetExtent(&turned);
      picture->SetRotation(std::fabs(turned.angle - extent.angle) < 1e-12 ? 0 : rotation);
    }
    if (r_.rasterMode > 1) {
      picture->SetPathName(resolved_.c_str());
      picture->MemFixMode = 1;
      picture->UnloadCachedImage();
    }
    s_.project->AddPicture(picture.release());
  }

 private:
  // The placement of the raster's layer, else placement 0; the transform
  // set to it. Null when there are no placements.
  const Sfigloc_StructDF* PlacementOf(const _RASTERFILE& raster) {
    if (r_.placements.empty()) return nullptr;
    const Sfigloc_StructDF* chosen = &r_.placements[0];
    for (const Sfigloc_StructDF& placement : r_.placements)
      if (placement.layer == raster.layer) {
        chosen = &placement;
        break;
      }
    r_.SetPlacementTransform(*chosen);
    return chosen;
  }

  static CoordBlock Recomputed(const CoordBlock& block) {
    CoordInfo info;
    info.SetBlock(block);
    return info.GetBlock();
  }

  // Scale, origin and resolution of a paper block placed by a placement,
  // turned into a plane block.
  void PlacedPaper(CoordBlock& block, const Sfigloc_StructDF& p) {
    block.PaperScaleDenomi = block.RectScaleDenomi = 1 / p.ratioX;
    block.PaperOrigin = _FPOINT(-p.x / p.ratioX / r_.unitFactor, -p.y / p.ratioX / r_.unitFactor);
    block.PaperResolution = block.PaperResolutionY = 1 / r_.resolution;
    CoordInfo plane;
    plane.SetBlock(block);
    plane.ConvertDegreesToPlane(0);
    block = plane.GetBlock();
  }

  CoordBlock AlignedFrame(const _RASTERFILE& raster, const Sfigloc_StructDF* placement) {
    const _FPOINT* c = raster.corners;
    CoordBlock block = CoordInfo().GetBlock();
    block.Type = kCoordPaper;
    block.PaperWidth = std::fabs(c[0].x - c[2].x);
    block.PaperHeight = std::fabs(c[0].y - c[2].y);
    block.RectKei = r_.zone;
    if (r_.usePlacements && placement != nullptr) {
      PlacedPaper(block, *placement);
      _FPOINT q0, q2;
      r_.SheetToPartPoint(c[0], q0);
      r_.SheetToPartPoint(c[2], q2);
      block.RectQP[0] = q0;
      block.RectQP[2] = q2;
      block = Recomputed(block);
    } else {
      const double toGround = r_.scaleDenominator / r_.unitFactor;
      block.PaperScaleDenomi = block.RectScaleDenomi = r_.scaleDenominator;
      block.PaperOrigin = _FPOINT(toGround * std::min(c[0].x, c[2].x) + r_.origin.x,
                                  toGround * std::min(c[0].y, c[2].y) + r_.origin.y);
      block.PaperResolution = block.PaperResolutionY = 1 / r_.resolution;
    }
    return Recomputed(block);
  }

  // The image of the file, white transparent; null when it does not open.
  std::unique_ptr<OrvImage> Open(const std::u16string& file) {
    resolved_ = CadPicturePath(folder_, file);
    if (resolved_.empty()) return nullptr;
    auto image = std::make_unique<OrvImage>();
    int code = 0;
    if (!image->OpenFile(resolved_, &code, nullptr)) return nullptr;
    image->SetTransparentColor(kWhite);
    return image;
  }

  void AddImageLayer(std::unique_ptr<OrvImage> image, const std::u16string& title) {
    OrvLayer* layer = r_.CreateLayer(image->GetBlock(), title);
    layer->SetImage(image.release(), std::u16string(), kImageInLayer);
    LayerBkImage& background = layer->GetLayerBkImage();
    background.Disp = 1;
    background.Level = 1;
    background.Color = imageColour_;
    s_.project->AddLayer(layer);
    s_.layerList.push_back(layer);
  }

  BuildState& s_;
  SxfImport& r_;
  std::u16string folder_;
  std::u16string resolved_;
  uint32_t imageColour_ = kDefaultImageColour;
};

}  // namespace

void PlaceRasters(BuildState& s) {
  RasterStep step(s);
  for (const _RASTERFILE& raster : s.reader->rasterFiles) step.Place(raster);
}

}  // namespace sxf_build
