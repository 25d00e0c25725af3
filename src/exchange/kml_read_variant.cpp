/*
 * Lets KmlReader do the reading and then turns its flat folder list into a tree of copies.
 * ReadFile starts at the folders whose parentId is 0, and MakeContainer finds the inner ones by
 * parent id, calling itself for each. The two overrides act earlier, while elements and links are
 * being handled.
 */
#include "exchange/kml_read_variant.h"

#include <algorithm>

#include "foundation/qy_text_search.h"

namespace {

bool IsName(const std::u16string& name, const char16_t* word) {
  // Equal length plus a match at the very start means equality without regard to case.
  return name.size() == std::char_traits<char16_t>::length(word) && QyStrStrI(name.c_str(), word) == name.c_str();
}

bool HasPosition(const KmlPlacemark& placemark) {
  // One nonzero coordinate is enough: (0, 5) counts as a position.
  return !placemark.coordinates.empty() || placemark.point.x != 0 || placemark.point.y != 0;
}

}  // namespace

KmlReader2::KmlReader2() { extraFields.clear(); }

int KmlReader2::OnElement() {
  const std::u16string name = GetQualifiedName();
  if (IsName(name, u"GroundOverlay") || IsName(name, u"ScreenOverlay")) return cancelled ? -1 : 1;
  return HandleElement();
}

int KmlReader2::ReadFile(const std::u16string& path, QyProgress* progress) {
  tree.clear();
  const int read = KmlReader::ReadFile(path, progress);
  // Runs whatever the result was, so a broken-off reading still gives a tree of the folders read
  // so far.
  for (const KmlFolder& folder : folders)
    if (folder.parentId == 0) tree.push_back(MakeContainer(folder));
  return read;
}

KmlFolder2 KmlReader2::MakeContainer(const KmlFolder& folder) const {
  KmlFolder2 made;
  made.name = folder.name;
  made.description = folder.description;
  made.minLodPixels = folder.minLodPixels;
  made.maxLodPixels = folder.maxLodPixels;
  made.region = folder.region;
  for (const KmlPlacemark& placemark : folder.placemarks)
    if (HasPosition(placemark)) made.placemarks.push_back(placemark);
  for (const KmlFolder& inner : folders) {
    // A folder that names itself as parent would otherwise recurse without end.
    if (inner.parentId != folder.id || inner.id == folder.id) continue;
    KmlFolder2 child = MakeContainer(inner);
    if (inner.kind == 2) {
      // A nested document is no container of its own.
      made.placemarks.insert(made.placemarks.end(), child.placemarks.begin(), child.placemarks.end());
      made.children.insert(made.children.end(), child.children.begin(), child.children.end());
    } else {
      made.children.push_back(std::move(child));
    }
  }
  return made;
}

int KmlReader2::HandleNetworkLink(KmlFolder& folder) {
  const size_t before = groundOverlays.size();
  const int result = KmlReader::HandleNetworkLink(folder);
  // Growth also guarantees a nonempty list, which front() in KeepTopmostOverlays needs.
  if (groundOverlays.size() > before) KeepTopmostOverlays();
  return result;
}

// Looks at all overlays, including those from before the link. Draw orders 1, 3, 3 leave both 3s
// in their order.
void KmlReader2::KeepTopmostOverlays() {
  int32_t highest = groundOverlays.front().drawOrder;
  for (const KmlGroundOverlay& overlay : groundOverlays) highest = std::max(highest, overlay.drawOrder);
  groundOverlays.erase(std::remove_if(groundOverlays.begin(), groundOverlays.end(),
                                      [highest](const KmlGroundOverlay& o) { return o.drawOrder < highest; }),
                       groundOverlays.end());
}
