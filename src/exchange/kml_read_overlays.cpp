// KmlReader: ground and screen overlays, and the resolving of the icon and
// overlay image addresses a document gives.
#include "exchange/kml_read.h"

#include <filesystem>
#include <system_error>

#include "foundation/qy_path_inside.h"
#include "foundation/qy_split_path.h"
#include "net/xml_text_compare.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace {

bool Is(const std::u16string& name, const char16_t* wanted) { return XmlEqualsNoCase(name, wanted); }


// The folder joined with a local href when the name lies inside the folder
// and is a file there (never a folder, a device or a pipe, which opening
// would hang on); empty otherwise.
std::u16string FileInside(const std::u16string& folder, const std::u16string& href) {
  const std::u16string inside = QyResolveInsideFolder(folder, href);
  std::error_code error;
  if (inside.empty() || !std::filesystem::is_regular_file(plat::ToOsPath(inside), error)) return {};
  return folder + href;
}

void ReadScreenXY(const QyXmlReader& reader, KmlScreenXY& xy) {
  for (int i = 0; i < reader.GetAttributeCount(); ++i) {
    const std::u16string& name = reader.GetAttributeName(i);
    if (name == u"x") xy.x = reader.GetAttributeValue(i);
    else if (name == u"y") xy.y = reader.GetAttributeValue(i);
    else if (name == u"xunits") xy.xunits = reader.GetAttributeValue(i);
    else if (name == u"yunits") xy.yunits = reader.GetAttributeValue(i);
  }
}

}  // namespace

std::u16string KmlResolveHref(const std::u16string& href, const std::u16string& baseUrl,
                              const std::u16string& documentPath) {
  if (href.empty()) return {};
  // Only names that stay inside the document's folder are made local (both
  // separators count); the image reader refuses whatever leads elsewhere.
  const std::u16string folder = QySplitPath(documentPath).GetFolder();
  if (folder.empty()) return href;
  if ((baseUrl.empty() && href[0] == u'.') || (href.find(u"http") == std::u16string::npos && href[0] != u'/')) {
    const std::u16string inside = FileInside(folder, href);
    if (!inside.empty()) return inside;
  }
  return href;
}

int KmlReader::ReadGroundOverlay(KmlFolder& folder) {
  KmlGroundOverlay overlay;
  overlay.folderId = folder.id;
  overlay.name = folder.name;
  if (IsEmptyElement()) {
    overlay.visibility = folder.visibility;
    groundOverlays.push_back(std::move(overlay));
    return 1;
  }
  for (;;) {
    const int node = ReadNode();
    if (node < 0) return -1;
    if (node == 3) continue;
    const std::u16string name = GetLocalName();
    if (node == 2) {
      if (!Is(name, u"GroundOverlay")) continue;
      overlay.visibility = folder.visibility;
      groundOverlays.push_back(std::move(overlay));
      return 1;
    }
    if (Is(name, u"name")) {
      overlay.name = KmlTrimmed(ReadValue());
      if (folder.name.empty()) folder.name = overlay.name;
    } else if (Is(name, u"x") || Is(name, u"y") || Is(name, u"w") || Is(name, u"h")) {
      int32_t* field = Is(name, u"x") ? &overlay.x : Is(name, u"y") ? &overlay.y : Is(name, u"w") ? &overlay.w : &overlay.h;
      if (IsEmptyElement() || Read() <= 0) continue;
      if (GetNodeType() == QyXmlReaderText) *field = KmlTextToInt(GetValue());
    } else if (Is(name, u"href")) {
      overlay.href = KmlResolveHref(ReadValue(), baseUrl, filePath);
    } else if (Is(name, u"drawOrder")) {
      overlay.drawOrder = ReadIntValue();
    } else if (ReadBoxEdge(name, overlay.box)) {
    } else if (Is(name, u"rotation")) {
      overlay.rotation = ReadRealValue();
    } else if (Is(name, u"coordinates")) {
      std::vector<_FPOINT> corners;
      if (KmlParseCoordinates(ReadValue(), corners) == 4) {
        // KML gives lower left, lower right, upper right, upper left; the
        // quad runs lower left, upper left, upper right, lower right.
        overlay.quad[0] = corners[0];
        overlay.quad[1] = corners[3];
        overlay.quad[2] = corners[2];
        overlay.quad[3] = corners[1];
        overlay.hasQuad = 1;
      }
    }
  }
}

int KmlReader::ReadScreenOverlay(KmlFolder& folder) {
  KmlScreenOverlay overlay;
  overlay.folderId = folder.id;
  for (int i = 0; i < GetAttributeCount(); ++i)
    if (GetAttributeName(i) == u"id") overlay.id = GetAttributeValue(i);
  auto finish = [&] {
    overlay.minLodPixels = folder.minLodPixels;
    overlay.maxLodPixels = folder.maxLodPixels;
    overlay.region = folder.region;
    screenOverlays.push_back(std::move(overlay));
    return 1;
  };
  if (IsEmptyElement()) return finish();
  for (;;) {
    const int node = ReadNode();
    if (node < 0) return -1;
    if (node == 3) continue;
    const std::u16string name = GetQualifiedName();
    if (node == 2) {
      if (Is(name, u"ScreenOverlay")) return finish();
      continue;
    }
    if (Is(name, u"name")) {
      overlay.name = ReadValue();
      if (folder.name.empty()) folder.name = overlay.name;
    } else if (Is(name, u"href")) {
      overlay.href = KmlResolveHref(ReadValue(), baseUrl, filePath);
    } else if (Is(name, u"overlayXY")) {
      ReadScreenXY(*this, overlay.overlayXY);
    } else if (Is(name, u"screenXY")) {
      ReadScreenXY(*this, overlay.screenXY);
    } else if (Is(name, u"size")) {
      ReadScreenXY(*this, overlay.size);
    } else if (Is(name, u"rotation")) {
      overlay.rotation = ReadRealValue();
    }
  }
}
