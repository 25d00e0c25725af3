// Clicks on links in the attribute tip, the BLOB packages they open, and
// photos dropped on the map (MapViewTips).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "attrdb/orv_blob_pack.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_name.h"
#include "layers/orv_layer.h"
#include "mapview/map_ctrl_view.h"
#include "mapview/map_view_tips.h"
#include "platform/plat_fs.h"
#include "platform/plat_shell_open.h"
#include "project/orv_mgr.h"
#include "ui/qy_tip_link.h"

namespace {

MapPhotoPositionReader g_photoReader = nullptr;
bool DefaultShellOpen(const std::u16string& target) { return plat::ShellOpen(target); }
// Stays non-null, as SetMapShellOpener turns null into the default, so callers invoke it without a
// check.
MapShellOpener g_shellOpen = &DefaultShellOpen;

// Neighbouring points within this distance share a photo link.
constexpr double kNeighbourMetres = 10.0;
// Length of one degree along the equator; 10 m comes to about 0.0000898 degrees.
constexpr double kMetresPerDegree = 111319.49;
constexpr size_t kBlobTextLength = 256;

std::u16string LowerText(std::u16string text) { return LowerAscii(std::move(text)); }
bool IsPicture(const std::u16string& path) {
  for (const char16_t* ext : {u".png", u".jpg", u".tif", u".bmp", u".gif"})
    if (EndsWithNoCase(path, ext)) return true;
  return false;
}
// Looks for the extension anywhere, not just at the end, and expects text already in lower case.
bool NamesFileReference(const std::u16string& lowered) {
  for (const char16_t* ext : {u".png", u".jpg", u".tif", u".bmp", u".gif", u".pdf"})
    if (lowered.find(ext) != std::u16string::npos) return true;
  return false;
}

}  // namespace

// One list for the whole process, created at the first call; the caller gets a reference and can
// change it.
std::vector<std::u16string>& ExtractedBlobFiles() {
  static std::vector<std::u16string> files;
  return files;
}

namespace {

// The extracted files, for deletion at exit.
void Register(const std::vector<std::u16string>& paths) {
  auto& registered = ExtractedBlobFiles();
  registered.insert(registered.end(), paths.begin(), paths.end());
}

// The files of a BLOB cell's package written into the temporary folder
// (the process's own, which nobody else may enter), in package order;
// empty for an empty cell, a package that does not read or one that holds
// no file.
std::vector<std::u16string> ExtractCellPackage(OrvDb* table, int field, int32_t record) {
  OrvBlobPack package;
  if (table == nullptr || table->GetCellBlob(field, record, &package, 1) != 1 || !package.IsValid()) return {};
  std::vector<std::u16string> names;
  std::vector<OrvBlobDataEntry> entries;
  if (package.ListFiles(&names, &entries) == 0) return {};
  std::vector<std::u16string> paths;
  package.Extract(u"", &paths, 0, nullptr);
  return paths;
}

}  // namespace

MapPhotoPositionReader SetMapPhotoPositionReader(MapPhotoPositionReader reader) {
  // After the swap the parameter holds the former reader, which is returned. Installing null makes
  // OnDropFiles ignore drops.
  std::swap(reader, g_photoReader);
  return reader;
}
MapPhotoPositionReader GetMapPhotoPositionReader() { return g_photoReader; }
MapShellOpener SetMapShellOpener(MapShellOpener opener) {
  if (opener == nullptr) opener = &DefaultShellOpen;
  std::swap(opener, g_shellOpen);
  return opener;
}

std::u16string ExtractBlobToTemp(OrvDb* table, int field, int32_t record) {
  const std::vector<std::u16string> paths = ExtractCellPackage(table, field, record);
  // Registers the whole package although just the first path is returned, so the other extracted
  // files are listed for deletion too.
  Register(paths);
  return paths.empty() ? std::u16string() : paths.front();
}

int OpenBlobFiles(OrvDb* table, int field, int32_t record) {
  const std::vector<std::u16string> paths = ExtractCellPackage(table, field, record);
  for (size_t i = 0; i < paths.size(); ++i) {
    // The first file is exempt from the picture rule: a package of a.jpg, b.jpg and c.pdf opens
    // a.jpg and c.pdf.
    if (i > 0 && IsPicture(paths[i])) continue;
    // A runnable file is not opened, yet it stays in paths, so it is still registered below and
    // the result is still 1.
    if (IsRunnableFile(paths[i])) continue;
    g_shellOpen(paths[i]);
  }
  Register(paths);
  return paths.empty() ? 0 : 1;
}

std::u16string NormaliseTipLink(const std::u16string& link) {
  std::u16string text = link;
  // The length test keeps a lone quote character, which is its own front and back, from being
  // taken for a pair. One pair is removed at most.
  if (text.size() >= 2 && text.front() == text.back() && (text.front() == u'"' || text.front() == u'\''))
    text = text.substr(1, text.size() - 2);
  // Scheme and host compare without case; the rest keeps its case.
  const size_t colon = text.find(u':');
  if (colon == std::u16string::npos) return text;
  // Text before the first colon is lowered whatever it is: "FILE:A.JPG" becomes "file:A.JPG", and
  // a drive path "C:\A.JPG" becomes "c:\A.JPG".
  text = LowerAscii(text.substr(0, colon)) + text.substr(colon);
  if (text.compare(colon, 3, u"://") == 0) {
    const size_t hostEnd = text.find_first_of(u"/?#", colon + 3);
    // With no "/", "?" or "#" after the host, hostEnd is npos and the minimum moves it to the end
    // of the text.
    const size_t end = std::min(hostEnd, text.size());
    text = text.substr(0, colon + 3) + LowerAscii(text.substr(colon + 3, end - colon - 3)) + text.substr(end);
  }
  return text;
}

// A web link goes straight to the opener. Other text must mention a known file extension, and is
// then searched for in the BLOB cells of the object the tip belongs to. 1 means the click was
// used, 0 that nothing matched.
int MapViewTips::OnTipLinkClicked(const std::u16string& link) {
  if (link.empty()) return 0;
  const std::u16string text = NormaliseTipLink(link);
  if (text.compare(0, 5, u"http:") == 0) {
    g_shellOpen(text);
    return 1;
  }
  const std::u16string lowered = LowerText(text);
  if (!NamesFileReference(lowered) || window_ == nullptr) return 0;
  const TipHitItem hit = window_->Item();
  OrvMgr* project = view_.GetProject();
  OrvLayer* layer = project != nullptr ? project->GetLayerById(hit.owner) : nullptr;
  if (layer == nullptr) return 0;
  // Objects other than points are searched in their own record alone; for a point that is found,
  // the query below replaces this list.
  std::vector<int> records{static_cast<int>(hit.number)};
  if (hit.kind == kOrvKindPoint) {
    if (const OrvPointRecord* point = layer->GetPoint(static_cast<int>(hit.number), 0)) {
      double hx = kNeighbourMetres, hy = kNeighbourMetres;
      if (layer->IsDegrees()) {
        hy = kNeighbourMetres / kMetresPerDegree;
        // A degree of longitude shrinks with the cosine of the latitude, so the box widens in x:
        // at 35 degrees hy is 0.0000898 and hx about 0.00011. The 1e-6 floor keeps the division
        // finite at the poles.
        hx = hy / std::max(std::cos(point->P[1] * M_PI / 180.0), 1e-6);
      }
      QyArray<_FPOINT, const _FPOINT&> box;
      // The four corners run round the box in order, starting at the lowest x and y, so they form
      // a ring that does not cross itself.
      box.Add(_FPOINT(point->P[0] - hx, point->P[1] - hy));
      box.Add(_FPOINT(point->P[0] + hx, point->P[1] - hy));
      box.Add(_FPOINT(point->P[0] + hx, point->P[1] + hy));
      box.Add(_FPOINT(point->P[0] - hx, point->P[1] + hy));
      records.clear();
      std::vector<_ITEMID> items;
      layer->QueryObjects(box, {}, kOrvKindPoint, items, 0);
      for (const _ITEMID& item : items) records.push_back(static_cast<int>(item.number));
    }
  }
  OrvDb* table = layer->GetKindDb(hit.kind);
  if (table == nullptr) return 0;
  // The first matching cell wins, by record in query order and then by field; later matches are
  // not opened.
  for (int record : records) {
    for (int f = 0; f < table->GetFieldCount(); ++f) {
      const OrvDbField* field = table->GetField(f);
      if (field == nullptr || field->Type != kOrvFieldBlob) continue;
      std::u16string shown = table->CellDisplayText(f, record);
      // Cuts the cell text before the search, so a link counts only when it lies wholly within the
      // first 256 characters.
      if (shown.size() > kBlobTextLength) shown.resize(kBlobTextLength);
      if (LowerText(shown).find(lowered) == std::u16string::npos) continue;
      OpenBlobFiles(table, f, record);
      return 1;
    }
  }
  return 0;
}

std::u16string MapViewTips::TipLinkFolder() const {
  OrvMgr* project = view_.GetProject();
  if (project == nullptr) return {};
  const std::u16string path = project->GetPathName();
  return path.empty() ? std::u16string() : QySplitPath(path).GetFolder();
}

void MapViewTips::OnDropFiles(const std::vector<std::u16string>& paths) {
  // Without an installed reader there is no way to get a position, so the drop is ignored. Of
  // several files, the first alone decides.
  if (paths.empty() || g_photoReader == nullptr) return;
  const std::u16string& first = paths.front();
  if (!EndsWithNoCase(first, u".jpg")) return;
  double longitude = 0, latitude = 0;
  if (!g_photoReader(first, &longitude, &latitude)) return;
  // Starts as longitude in x and latitude in y. The current layer's conversion replaces it when it
  // succeeds; with no current layer, or when it fails, PanTo gets the degrees as they are.
  _FPOINT point(longitude, latitude);
  OrvMgr* project = view_.GetProject();
  OrvLayer* layer = project != nullptr ? project->GetCurrentLayer() : nullptr;
  if (layer != nullptr) {
    int zone = 0;
    _FPOINT converted;
    if (layer->FromLonLat(point, converted, zone)) point = converted;
  }
  view_.PanTo(point, 0);
  view_.Redraw(kRedrawLater);
}
