// The image side of the KML import: icon and overlay images loaded by
// address or path, icons made point symbols of the import's symbology set,
// ground overlays made georeferenced pictures and screen overlays window
// overlays of the new project; and the linked documents imported as
// background projects.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/orv_screen_overlay.h"
#include "crs/utm_converter.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_helpers.h"
#include "exchange/kml_import.h"
#include "exchange/kml_import_run.h"
#include "exchange/kml_read.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_path_inside.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_name.h"
#include "platform/plat_file.h"
#include "platform/plat_mem_file.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_image_bmp.h"
#include "raster/orv_image_gif.h"
#include "raster/orv_image_jpeg.h"
#include "raster/orv_image_png.h"
#include "raster/orv_picture.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace {

// Marks a colour key as present. Without this high bit, a black key (0) could not be told from no
// key at all.
constexpr uint32_t kTransparentGiven = 0x80000000u;
constexpr size_t kMaxSymbolName = 262;

// Reads from the start whatever the current position is, and shrinks the buffer to the count
// actually read, so a short read leaves no padding. The file position is left after the data.
std::vector<uint8_t> AllBytes(CFile* file) {
  file->SeekToBegin();
  std::vector<uint8_t> bytes(static_cast<size_t>(file->GetLength()));
  bytes.resize(file->Read(bytes.data(), static_cast<unsigned>(bytes.size())));
  return bytes;
}

// The picture's extent from four corners (lower left, upper left, upper
// right, lower right), turned or not.
void SetCorners(CoordInfo& coords, const _FPOINT corners[4], bool turned) {
  // Recompute comes last because it has to see both the new corners and the rotation mode.
  CoordBlock& block = coords.Block();
  for (int i = 0; i < 4; ++i) block.DegQP[i] = corners[i];
  block.DegRotMode = turned ? 1 : 0;
  coords.Recompute();
}

void BoxCorners(const QyDRect& box, _FPOINT corners[4]) {
  corners[0] = _FPOINT(box.x1, box.y1);
  corners[1] = _FPOINT(box.x1, box.y2);
  corners[2] = _FPOINT(box.x2, box.y2);
  corners[3] = _FPOINT(box.x2, box.y1);
}

bool StartsWithWebScheme(const std::u16string& text) {
  for (const char16_t* scheme : {u"http://", u"https://"}) {
    const std::u16string_view prefix(scheme);
    if (text.size() >= prefix.size() && ExchangeSameNoCase(std::u16string_view(text).substr(0, prefix.size()), prefix))
      return true;
  }
  return false;
}

// What an icon or overlay image href names, in the order the reader tries:
// a web address as it stands or a file inside the document's own folder
// (where a fetched KMZ's entries lie); then the href joined to the web
// folder the document came from, or inside the local folder of the link
// that fetched it. Empty when it names a file anywhere else (a path or
// "file:" URL outside those folders, another scheme).
std::vector<std::u16string> ImageSources(const std::u16string& href, const std::u16string& baseUrl,
                                         const std::u16string& filePath) {
  // The order matters, as FetchIcon takes the first source that opens. An empty base address adds
  // no second candidate.
  std::vector<std::u16string> sources;
  const std::u16string own = filePath.empty() ? std::u16string() : QySplitPath(filePath).GetFolder();
  if (std::u16string found = QyResolveDocumentName(own, href); !found.empty()) sources.push_back(found);
  if (StartsWithWebScheme(baseUrl)) {
    sources.push_back(KmlJoinAddress(baseUrl, href));
  } else if (!baseUrl.empty()) {
    if (std::u16string found = QyResolveDocumentName(baseUrl, href); !found.empty()) sources.push_back(found);
  }
  return sources;
}

}  // namespace

// Tries the sources in turn, then decodes the bytes as PNG, JPEG, BMP and finally GIF until one
// succeeds. Only the first source that opens is decoded; if its content is unreadable, later
// sources are not tried. The caller takes over the returned image, and null means nothing was
// loaded. The transparent output is the colour in the low 24 bits plus kTransparentGiven, or 0
// when the image has no key.
PackedDib* KmlReader::FetchIcon(const std::u16string& href, uint32_t* transparent) {
  if (transparent) *transparent = 0;
  if (href.empty()) return nullptr;
  std::unique_ptr<CFile> file;
  for (const std::u16string& source : ImageSources(href, baseUrl, filePath)) {
    file.reset(QyOpenMemFile(source));
    if (file) break;
  }
  if (!file) return nullptr;
  const std::vector<uint8_t> bytes = AllBytes(file.get());
  uint32_t key = 0;
  PngReadResult png;
  PackedDib* image = bytes.empty() ? nullptr : PngDecodeMemory(bytes.data(), bytes.size(), &png);
  if (image && png.transparent) key = (png.transparentColor & 0xFFFFFF) | kTransparentGiven;
  if (!image && !bytes.empty()) {
    JpegReadResult jpeg;
    image = JpegDecodeMemory(bytes.data(), bytes.size(), &jpeg);
  }
  if (!image) {
    // AllBytes left the position at the end, and the BMP reader works on the file rather than on
    // the bytes.
    file->SeekToBegin();
    int status = 0;
    image = OrvImageFromBmpFile(file.get(), &status, nullptr);
  }
  if (!image && !bytes.empty()) {
    // The GIF reader takes files: a temporary copy, deleted whatever came of it.
    const std::u16string path = QyMakeUniquePath(u"kml", u".gif");
    if (!path.empty()) {
      ExchangeFile copy;
      if (copy.Create(path)) {
        copy.Write(bytes.data(), bytes.size());
        // The copy is closed before GifReadDib opens it by path, and a failed close means it is
        // not read at all.
        if (copy.Close()) {
          GifReadResult gif;
          image = GifReadDib(path, &gif);
          // Only a colour that fits in 24 bits is accepted, which keeps it clear of the flag bit.
          if (image && gif.transparent && gif.transparentColor < 0x1000000) key = gif.transparentColor | kTransparentGiven;
        }
      }
      ExchangeRemoveFile(path);
    }
  }
  file->Close();
  if (transparent) *transparent = image ? key : 0;
  return image;
}

// Returns the code of the symbol, or 0 when none could be made. The cache key joins href and
// scale, for example "a.png-1.500000", because the scale is stored in the symbol: one icon at two
// scales needs two symbols. On a cache hit the earlier code is returned and the code passed in
// stays unused, so the caller must go by the result. Failed loads are not cached and are tried
// again on the next call.
int KmlReader::MakeIconSymbol(const std::u16string& href, double scale, RenderParams* set, int code) {
  char number[32];
  std::snprintf(number, sizeof number, "-%.6f", scale);
  const std::u16string key = href + plat::FromUtf8(number);
  if (auto known = iconSymbols.find(key); known != iconSymbols.end()) return known->second;
  if (!set) return 0;
  uint32_t transparent = 0;
  PackedDib* image = FetchIcon(href, &transparent);
  if (!image) return 0;
  PntPat pattern{};
  pattern.Range0 = pattern.Range1 = code;
  pattern.tpMode = 1;
  pattern.ColorTP = 0xFFFFFF;
  pattern.Spot.x = image->biWidth / 2;
  pattern.Spot.y = std::abs(image->biHeight) / 2;
  pattern.Factor = static_cast<float>(scale);
  // Rows times stride, plus four bytes per palette colour, plus the header. A 32 by 32 icon of 32
  // bits has rows of 128 bytes, so 4096 bytes of pixels. The height is taken as absolute because a
  // DIB stored top-down has a negative one.
  pattern.PatternSize = QyDibStride(static_cast<uint64_t>(image->biBitCount) * image->biWidth) *
                            static_cast<uint32_t>(std::abs(image->biHeight)) +
                        4 * image->biClrUsed + kDibHeaderSize;
  pattern.PatternData = reinterpret_cast<uint8_t*>(image);
  // An href too long for the caption is replaced by its file title, which is itself cut to leave
  // room for the terminating zero.
  const std::u16string name = href.size() < kMaxSymbolName ? href : KmlFileTitle(href);
  const size_t length = std::min(name.size(), kMaxSymbolName - 1);
  std::memcpy(pattern.Caption, name.data(), length * sizeof(char16_t));
  pattern.Caption[length] = 0;
  set->AppendPntPats(&pattern, 1, 0);
  set->SetParam(plat::FromUtf8("SYMURL" + std::to_string(code)).c_str(), href.c_str());
  // The pattern points straight into this image, so it may be freed only after AppendPntPats has
  // run.
  QyDibFree(image);
  iconSymbols[key] = code;
  return code;
}

// The turn is done in UTM metres, since a degree of longitude and a degree of latitude differ in
// length and turning in degrees would skew the shape. Positive angles run counterclockwise: at 90
// degrees a corner 100 m east of the centre moves to 100 m north of it. A null picture, a zero
// angle or missing corners leave everything unchanged.
void KmlRotatePictureExtent(OrvPicture* picture, double degrees) {
  if (!picture || degrees == 0) return;
  const double angle = degrees / 180 * M_PI;
  _FPOINT corners[4];
  if (!picture->GetCorners(corners)) return;
  UtmConverter utm;
  // One zone, taken from the first corner, serves all four, so that an extent crossing a zone
  // border is still turned in a single plane.
  utm.SetZoneFromLongitude(corners[0].x);
  double east[4], north[4], centreE = 0, centreN = 0;
  for (int i = 0; i < 4; ++i) {
    utm.LonLatToUtm(corners[i].x, corners[i].y, &east[i], &north[i], 0, 1);
    centreE += east[i] / 4;
    centreN += north[i] / 4;
  }
  const double c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < 4; ++i) {
    const double dx = east[i] - centreE, dy = north[i] - centreN;
    utm.UtmToLonLat(centreE + dx * c - dy * s, centreN + dx * s + dy * c, &corners[i].x, &corners[i].y, 1);
  }
  SetCorners(*picture, corners, true);
}

// Each overlay becomes a picture whose corners are set first, from the box or the quad, and then
// receives its image, scale control, rotation and title. The project takes it over only at the
// end, so an overlay skipped on the way is released by the unique_ptr. A nonzero result from
// SetProgress ends the loop, and the pictures already added stay in the project.
void KmlImportRun::ImportGroundOverlays() {
  std::unique_ptr<QyProgress> child(reader.progress ? reader.progress->CreateSubProgress() : nullptr);
  if (child) child->Begin(17, 1, -1, -1, -1);
  const int count = static_cast<int>(reader.groundOverlays.size());
  for (int i = 0; i < count; ++i) {
    if (child && child->SetProgress(i, count)) break;
    KmlGroundOverlay overlay = reader.groundOverlays[static_cast<size_t>(i)];
    auto picture = std::make_unique<OrvPicture>();
    picture->SetCoordType(kCoordDegrees);
    _FPOINT corners[4];
    BoxCorners(overlay.box, corners);
    SetCorners(*picture, corners, false);
    if (overlay.hasQuad) {
      SetCorners(*picture, overlay.quad, true);
      QyDRect bounds(overlay.quad[0], overlay.quad[0]);
      for (const _FPOINT& corner : overlay.quad) {
        bounds.x1 = std::min(bounds.x1, corner.x);
        bounds.y1 = std::min(bounds.y1, corner.y);
        bounds.x2 = std::max(bounds.x2, corner.x);
        bounds.y2 = std::max(bounds.y2, corner.y);
      }
      overlay.box = bounds;
    }
    const size_t web = overlay.href.find(u"http");
    if (web != std::u16string::npos) {
      // Loaded from the address when it is drawn.
      picture->MemFixMode = 1;
      picture->SetPathName(overlay.href.substr(web).c_str());
    } else {
      uint32_t transparent = 0;
      PackedDib* dib = reader.FetchIcon(overlay.href, &transparent);
      if (!dib) continue;
      auto* image = new OrvImage();
      image->SetCoordType(kCoordDegrees);
      image->SetDib(dib);
      if (overlay.hasQuad) {
        // The image takes over the picture's georeference, so both lie on the same four corners.
        image->Block() = picture->GetBlock();
        image->Recompute();
      } else {
        BoxCorners(overlay.box, corners);
        SetCorners(*image, corners, false);
      }
      if (transparent) image->SetTransparentColor(transparent & 0xFFFFFF);
      picture->SetImage(image, 1);
    }
    // The control met last in the import is the fallback. The overlay's folder replaces it only
    // when its region yields a control of its own; the search ends at the first folder with the
    // matching id either way.
    ScaleDispControl control = lastRegionControl;
    for (const KmlFolder& folder : reader.folders) {
      if (folder.id != overlay.folderId) continue;
      ScaleDispControl own;
      if (KmlRegionScaleControl(folder.minLodPixels, folder.maxLodPixels, folder.region, &own)) control = own;
      break;
    }
    picture->SetScaleDispControl(control);
    picture->SetDrawOrder(overlay.drawOrder);
    // A quad already carries its orientation in its corners, so turning it again would apply the
    // rotation twice.
    if (!overlay.hasQuad) KmlRotatePictureExtent(picture.get(), overlay.rotation);
    picture->SuspendRotation = overlay.rotation == 0 ? 1 : 0;
    std::u16string pictureTitle = overlay.name;
    if (pictureTitle.empty()) {
      const size_t slash = overlay.href.rfind(u'/');
      pictureTitle = slash == std::u16string::npos || slash == 0 ? overlay.href : overlay.href.substr(slash + 1);
    }
    picture->SetTitle(pictureTitle.c_str());
    if (overlay.visibility == 0) picture->SetStatus(0);
    if (!overlay.linkName.empty()) picture->SetParam(u"LinkName", overlay.linkName.c_str());
    project->AddPicture(picture.release());
  }
}

// Overlays whose image cannot be loaded are left out. With no overlays in the document the
// project's list is not touched; otherwise it is set once, after the loop, with those that were
// made.
void KmlImportRun::ImportScreenOverlays() {
  if (reader.screenOverlays.empty()) return;
  std::vector<OrvScreenOverlay*> made;
  for (const KmlScreenOverlay& overlay : reader.screenOverlays) {
    uint32_t transparent = 0;
    PackedDib* dib = reader.FetchIcon(overlay.href, &transparent);
    if (!dib) continue;
    auto* screen = new OrvScreenOverlay();
    screen->SetShown(1);
    screen->SetName(overlay.name);
    screen->SetImagePath(overlay.href);
    screen->SetImage(dib, transparent, 0);
    // The coordinates arrive as text and mean nothing without their units: 0.5 is the middle as a
    // fraction but half a pixel as "pixels". Each anchor is therefore set together with its unit
    // codes, separately for x and y.
    screen->SetImageAnchor(KmlTextToReal(overlay.overlayXY.x), KmlTextToReal(overlay.overlayXY.y));
    screen->SetImageAnchorUnits(KmlUnitsCode(overlay.overlayXY.xunits), KmlUnitsCode(overlay.overlayXY.yunits));
    screen->SetScreenAnchor(KmlTextToReal(overlay.screenXY.x), KmlTextToReal(overlay.screenXY.y));
    screen->SetScreenAnchorUnits(KmlUnitsCode(overlay.screenXY.xunits), KmlUnitsCode(overlay.screenXY.yunits));
    screen->SetSize(KmlTextToReal(overlay.size.x), KmlTextToReal(overlay.size.y), KmlUnitsCode(overlay.size.xunits),
                    KmlUnitsCode(overlay.size.yunits));
    screen->SetRotation(overlay.rotation);
    // The result can be ignored because the function fills the control in either case, with the
    // defaults when the region gives none.
    KmlRegionScaleControl(overlay.minLodPixels, overlay.maxLodPixels, overlay.region, &screen->GetScaleDispControl());
    made.push_back(screen);
  }
  project->SetScreenOverlays(made);
}

// Each region link is loaded and imported by a reader of its own, and the resulting project is
// added as a background of this one. A link that fails to load or import is skipped without
// stopping the others.
void KmlImportRun::ImportLinks(unsigned flags) {
  // Registering folder links and region links with the project's web-tile
  // background is left to the web-map layer; with flag 4 the region links
  // become background projects here.
  if (!(flags & 4)) return;
  std::vector<KmlNetworkLink> links;
  reader.GetRegionLinks(links);
  for (const KmlNetworkLink& link : links) {
    KmlReader nested;
    // Credentials, their origin and the link depth have to be in place before LoadNetworkLink,
    // which does the fetching.
    nested.SetCredentials(reader.userName.c_str(), reader.password.c_str());
    nested.credentialOrigin = reader.CredentialOrigin();
    nested.linkDepth = 1;
    if (nested.LoadNetworkLink(link.href, reader.progress) != 1) continue;
    // The number passed is one past the present backgrounds, so with two already there the linked
    // project gets 3.
    OrvMgr* linked = nested.Import(nullptr, 1, project->GetBackgroundProjectCount() + 1);
    // The nested reader ends with this pass of the loop, so its temporary files are handed to the
    // outer one. Merge leaves behind entries the outer set already has, and clear drops those as
    // well. This comes before the null test so that a failed import hands over its files too.
    reader.tempFiles.merge(nested.tempFiles);
    nested.tempFiles.clear();
    if (!linked) continue;
    linked->SetTitle(link.name.c_str());
    ScaleDispControl control;
    KmlRegionScaleControl(link.minLodPixels, link.maxLodPixels, link.region, &control);
    linked->SetScaleDispControl(control);
    linked->SetStatus(link.visibility != 0 ? 1 : 0);
    project->AddBackgroundProject(linked);
  }
}
