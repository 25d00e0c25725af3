/*
 * Keeps a list of background images in the settings, admits only images that carry a georeference,
 * and files map tiles as georeferenced images in a layer. BkImageList works in memory: Load
 * replaces the entries from the profile, AddImages and Remove change them, and the changes last
 * only once Store rewrites the section. RegisterTileImage is independent of that list: it opens a
 * tile, sets its corners through SetLonLatCorners and adds the result to the layer.
 */
#include "tools/background_images.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "exchange/exchange_formats.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"

namespace {

// Web map tiles are placed in longitude and latitude of JGD2011 (which GSI's
// tiles are drawn on, and WGS 84's within centimetres), as the pyramid of a
// new project is.
constexpr uint8_t kTileDatum = 2;

constexpr int kMaxEntries = 999;
constexpr int kGeoreferenced = 0x1000;

// The zone of an image: 0 for longitude and latitude, the UTM zone of a UTM
// image, else its plane rectangular zone (which may be 0).
int ZoneOf(OrvImage& image) {
  if (image.IsDegrees()) return 0;
  if (image.IsUtm()) return image.GetUtmZone();
  return image.GetRectKei();
}

}  // namespace

void BkImageList::Load() {
  entries.clear();
  // A missing number is skipped and does not end the scan, so gaps are allowed. Store numbers from
  // 1 again: entries read from WPath2 and WPath5 are written back as WPath1 and WPath2.
  for (int n = 1; n <= kMaxEntries; ++n) {
    BkImageEntry entry;
    entry.path = QyGetProfileString(kSection, plat::Format(u"WPath%d", n).c_str(), u"");
    entry.zone = QyGetProfileInt(kSection, plat::Format(u"COORD%d", n).c_str(), -1);
    if (!entry.path.empty() && entry.zone >= 0) entries.push_back(entry);
  }
  alpha = QyGetProfileInt(kSection, u"Alpha", kDefaultAlpha);
}

void BkImageList::Store() const {
  // Without this, a list that became shorter would leave its old higher numbers behind, and the
  // next Load would bring them back.
  QyWriteProfileString(kSection, nullptr, nullptr);
  QyWriteProfileInt(kSection, u"Alpha", alpha);
  for (size_t i = 0; i < entries.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    QyWriteProfileString(kSection, plat::Format(u"WPath%d", n).c_str(), entries[i].path.c_str());
    QyWriteProfileInt(kSection, plat::Format(u"COORD%d", n).c_str(), entries[i].zone);
  }
}

void BkImageList::AddImages(const std::vector<std::u16string>& paths, std::u16string* message) {
  for (const std::u16string& path : paths) {
    // The entries grow inside this loop, so a path given twice in one call is also taken only
    // once.
    const bool listed = std::any_of(entries.begin(), entries.end(),
                                    [&path](const BkImageEntry& e) { return plat::EqualIgnoreCase(e.path, path); });
    if (listed) continue;
    OrvImage image;
    image.SetCoordType(kCoordPaper);
    int status = 0;
    if (!image.LoadFileByType(path, &status, 0, nullptr)) {
      // A file the list cannot take is named, never dropped without a word.
      if (message)
        *message += path + (ExchangeIs(path, ExchangeFormatId::kShapefile)
                                ? u" シェープファイルは背景画像として登録できません（ここに登録できるのは座標付きの画像ファイルだけです）\r\n"
                                : u" 画像ファイルとして読み込めないため登録できません\r\n");
      continue;
    }
    // Only the coordinates matter from here on, so the pixel data is released at once.
    QyDibFree(image.DetachDib());
    if (!(status & kGeoreferenced)) {
      if (message) *message += path + u" この画像には座標情報がないため取り込めません\r\n";
      continue;
    }
    entries.push_back({path, ZoneOf(image)});
  }
}

void BkImageList::Remove(std::vector<int> indexes) {
  // Erasing from the highest index down keeps the remaining indexes valid: for 1 and 3, entry 3
  // goes first and entry 1 has not moved. The indexes must be distinct, as a repeated one would
  // also remove the entry that moved into its place.
  std::sort(indexes.begin(), indexes.end());
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
    if (*it >= 0 && *it < static_cast<int>(entries.size())) entries.erase(entries.begin() + *it);
}

// Zone 9 gives "09系", zone 54 gives "UTM Zone54".
std::u16string BkImageList::ZoneText(int zone) {
  if (zone == 0) return u"経緯度";
  if (zone >= 1 && zone <= BkImageList::kLastPlaneZone) return plat::Format(u"%02d系", zone);
  return plat::Format(u"UTM Zone%02d", zone);
}

int BkImageList::AlphaToSelection(int value) {
  if (value < 1 || value > 254) return 0;
  // Rounds to the nearest tenth: the default 192 gives 63 / 255 * 10 = 2.47, so selection 2, which
  // SelectionToAlpha turns into 204 and not back into 192. The cap at 9 is for the lowest values:
  // alpha 1 gives 9.96, which rounds to 10.
  const double tenths = (255 - value) / 255.0 * 10;
  return std::min(9, static_cast<int>(tenths + 0.5));
}

int BkImageList::SelectionToAlpha(int selection) {
  if (selection <= 0) return 0;
  return static_cast<int>((10 - selection) / 10.0 * 255);
}

int CopyImageFile(const std::u16string& source, const std::u16string& target, std::u16string* message) {
  if (plat::EqualIgnoreCase(QyToLongPath(source), QyToLongPath(target))) return 0;
  std::error_code error;
  std::filesystem::copy_file(plat::ToOsPath(source), plat::ToOsPath(target),
                             std::filesystem::copy_options::overwrite_existing, error);
  if (!error) return 1;
  if (message) {
    const std::string reason = error.message();
    *message = plat::Format(u"%s >> %s コピーできません\r\n%s\r\n", source.c_str(), target.c_str(),
                            plat::FromUtf8(reason).c_str());
  }
  return 0;
}

void SetLonLatCorners(CoordBlock* block, double west, double south, double east, double north) {
  block->Type = kCoordDegrees;
  block->DegQP[0] = _FPOINT(west, south, 0);
  block->DegQP[1] = _FPOINT(west, north, 0);
  block->DegQP[2] = _FPOINT(east, north, 0);
  block->DegQP[3] = _FPOINT(east, south, 0);
}

int RegisterTileImage(OrvWaiLayer* layer, const std::u16string& tilePath, const TileLonLatRect& rect) {
  if (layer == nullptr) return 0;
  OrvImage image;
  if (!image.OpenFile(tilePath, nullptr, nullptr)) return 0;
  const QySplitPath parts(tilePath);
  image.SetCompress(ExchangeIs(tilePath, ExchangeFormatId::kJpeg) ? 1 : 0);
  CoordBlock block = image.GetBlock();
  // The rectangle may name its corners in either order; the smaller values become west and south,
  // as SetLonLatCorners expects.
  SetLonLatCorners(&block, std::min(rect.x1, rect.x2), std::min(rect.y1, rect.y2), std::max(rect.x1, rect.x2),
                   std::max(rect.y1, rect.y2));
  // The tile's datum is that of the web map, not the opened picture's.
  block.JGD = kTileDatum;
  block.Wgs84 = 0;
  image.SetBlock(block);
  std::u16string path = tilePath;
  const std::u16string nai = parts.WithExt(u".nai");
  // The tile file is removed only after the ".nai" copy has been written; if that save fails, the
  // tile stays and the layer entry points to it instead.
  if (image.SaveFile(nai, nullptr, nullptr)) {
    std::error_code ignored;
    std::filesystem::remove(plat::ToOsPath(tilePath), ignored);
    path = nai;
  }
  return layer->AddImage(&image, path.c_str()) > 0 ? 1 : 0;
}
