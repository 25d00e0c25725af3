// KmlReader: construction, the reading loop, the top-level dispatch and the
// container reader.
#include "exchange/kml_read.h"

#include <cctype>
#include <cmath>

#include "exchange/exchange_file.h"
#include "foundation/qy_path_inside.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_unzip.h"
#include "net/xml_text_compare.h"

namespace {

// Ids of containers, unique over every reader of the process.
int32_t g_folderIdCounter = 0;

// Counts up before returning, so the first id is 1 and a parentId of 0 can mean a container
// without a parent.
int32_t NextFolderId() { return ++g_folderIdCounter; }

// Progress is reported only for nodes this shallow.
constexpr int kProgressDepth = 5;

bool Is(const std::u16string& name, const char16_t* wanted) { return XmlEqualsNoCase(name, wanted); }

}  // namespace

KmlReader::KmlReader() {
  // ReadContainer passes this map for a plain Placemark; a schema-defined element gets the map of
  // its schema instead.
  extraFields[u"address"] = u"";
  extraFields[u"phoneNumber"] = u"";
}

KmlReader::~KmlReader() {
  // What was extracted or copied for links goes with the reader; the import
  // has taken copies of the images it needed.
  for (const std::u16string& path : tempFiles) {
    // A folder is known by its trailing slash and is removed as a whole only if it lies in an
    // extraction folder; every other entry is removed as a single file.
    if (!path.empty() && path.back() == u'/' && QyIsInExtractFolder(path)) QyRemoveExtractFolder(path);
    else ExchangeRemoveFile(path);
  }
}

void KmlReader::SetCredentials(const char16_t* user, const char16_t* pass) {
  userName = user ? user : u"";
  password = pass ? pass : u"";
}

int KmlReader::ReadFile(const std::u16string& path, QyProgress* progressObject) {
  // Failing here or in Open leaves filePath and the progress members as they were, since they are
  // set only once the document is open.
  if (!Init(0, nullptr)) return 0;
  if (!Open(path, -1)) {
    if (!GetErrorText().empty()) messages += QySplitPath(path).GetFileName() + u": " + GetErrorText() + u"\n";
    return 0;
  }
  if (progressObject) {
    const std::u16string text = !baseUrl.empty() ? baseUrl : QySplitPath(path).GetFileName();
    progressObject->SetText(text.c_str());
  }
  cancelled = 0;
  progress = progressObject;
  // The factor keeps the reported share below 1: at the end of a 1000-byte stream it is 1000 /
  // 1100, about 0.91.
  progressScale = static_cast<double>(GetStreamSize()) * 1.1;
  filePath = path;
  // Only the outermost reader enters its own file, and does so before parsing, so that a link back
  // to it counts as already read.
  if (linkDepth == 0) Budget().visited.insert(QyResolveInsideFolder(QySplitPath(path).GetFolder(), QySplitPath(path).GetFileName()));
  const int parsed = Parse();
  if (linkDepth == 0) TellBudget();
  // The two flags overrule the parse result, so a document that was cut short is not reported as
  // read.
  return parsed == 1 && !cancelled && !nestingExceeded ? 1 : 0;
}

int KmlReader::ReadNode() {
  // Once the nesting limit is passed every call answers -1, which makes the recursive readers
  // return one after the other.
  if (nestingExceeded) return -1;
  // ReadValue stops on a tag it does not own and sets this flag; the tag is then handed out here
  // without reading on, or it would be lost.
  if (replayNode) {
    replayNode = false;
    if (GetNodeType() == QyXmlReaderElement) return 1;
    if (GetNodeType() == QyXmlReaderEndElement) return 2;
  }
  for (;;) {
    if (Read() <= 0) return -1;
    switch (GetNodeType()) {
      case QyXmlReaderElement: return 1;
      case QyXmlReaderEndElement: return 2;
      case QyXmlReaderCData: return 3;
      default: break;
    }
  }
}

bool KmlReader::NestingAllowed() {
  // Depth 256 still passes and 257 fails. The flag stays set, so later calls fail at any depth
  // too.
  if (GetDepth() > kMaxNesting) nestingExceeded = 1;
  return !nestingExceeded;
}

void KmlReader::ReportProgress() {
  // A linked document stops where the read's time runs out.
  if (linkDepth > 0 && budget && !budget->TimeLeft()) {
    // Keeps the bound that was reached first, as later ones must not replace it.
    if (!budget->reached) budget->reached = u"時間";
    cancelled = 1;
    return;
  }
  if (!progress || GetDepth() > kProgressDepth || progressScale <= 0) return;
  // A non-zero answer from the progress object is a request to cancel; the reading loops see the
  // flag at their next check.
  if (progress->OnProgress(static_cast<double>(GetPosition()) / progressScale)) cancelled = 1;
}

std::u16string KmlReader::ReadValue() {
  // An empty element has no content: reading on would take the next
  // element's start tag as the value.
  if (GetNodeType() == QyXmlReaderElement && IsEmptyElement()) return {};
  std::u16string value;
  for (;;) {
    if (Read() <= 0) return value;
    switch (GetNodeType()) {
      case QyXmlReaderText:
      case QyXmlReaderCData:
      case QyXmlReaderWhitespace: value += GetValue(); break;
      case QyXmlReaderElement:
      // The value ends at any tag, even a child's start tag: "12<b>3</b>" gives "12", and the
      // start tag of b is met next by ReadNode.
      case QyXmlReaderEndElement: replayNode = true; return value;
      default: break;
    }
  }
}

int KmlReader::ReadIntValue() { return KmlTextToInt(ReadValue()); }
double KmlReader::ReadRealValue() { return KmlTextToReal(ReadValue()); }

int KmlReader::NextStartInside(const std::u16string& elementName, std::u16string& name) {
  for (;;) {
    const int node = ReadNode();
    if (node < 0 || node == 3) return -1;
    // End tags of other elements, such as those ReadValue left behind, are passed over by the
    // loop; only the element's own end tag gives 0.
    name = GetQualifiedName();
    if (node == 1) return 1;
    if (Is(name, elementName.c_str())) return 0;
  }
}

bool KmlReader::ReadBoxEdge(const std::u16string& name, QyDRect& box) {
  double* edge = Is(name, u"west")    ? &box.x1
                 : Is(name, u"south") ? &box.y1
                 : Is(name, u"east")  ? &box.x2
                 : Is(name, u"north") ? &box.y2
                                      : nullptr;
  // Nothing has been consumed at this point, so the caller can go on testing the name against
  // other elements.
  if (!edge) return false;
  *edge = ReadRealValue();
  return true;
}

std::u16string KmlTrimmed(const std::u16string& text) {
  auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000; };
  size_t begin = 0, end = text.size();
  while (begin < end && space(text[begin])) ++begin;
  while (end > begin && space(text[end - 1])) --end;
  // A text of nothing but spaces leaves begin equal to end and gives an empty string.
  return text.substr(begin, end - begin);
}

int KmlTextToInt(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Clamping after each digit keeps the 64-bit product from overflowing however long the number
    // is: "3000000000" gives 2147483647, and with a minus sign -2147483647.
    if (value > INT32_MAX) value = INT32_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

// Copies only the characters that form a number and converts those, so trailing text does no harm:
// "12.5px" gives 12.5 and ".5" gives 0.5.
double KmlTextToReal(const std::u16string& text) {
  std::string bytes;
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) bytes += static_cast<char>(text[i++]);
  bool digits = false;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) bytes += static_cast<char>(text[i]), digits = true;
  if (i < text.size() && text[i] == u'.') {
    bytes += '.';
    for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
      bytes += static_cast<char>(text[i]), digits = true;
  }
  if (!digits) return 0;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    std::string exponent = "e";
    size_t j = i + 1;
    if (j < text.size() && (text[j] == u'-' || text[j] == u'+')) exponent += static_cast<char>(text[j++]);
    bool expDigits = false;
    for (; j < text.size() && text[j] >= u'0' && text[j] <= u'9'; ++j)
      exponent += static_cast<char>(text[j]), expDigits = true;
    // An exponent without digits is left out, so "1.5e" reads as 1.5.
    if (expDigits) bytes += exponent;
  }
  const double value = std::strtod(bytes.c_str(), nullptr);
  // A number too large for a double, such as "1e999", becomes infinite and is answered as 0.
  return std::isfinite(value) ? value : 0;
}

int KmlReader::HandleElement() {
  if (cancelled) return -1;
  const std::u16string name = GetQualifiedName();
  ReportProgress();
  if (cancelled) return -1;
  if (Is(name, u"Document") || Is(name, u"Folder")) {
    KmlFolder folder;
    folder.id = NextFolderId();
    folder.kind = Is(name, u"Document") ? 2 : 1;
    // A container joins the list only after its end was reached; one that failed is dropped with
    // its placemarks.
    if (ReadContainer(name, folder) == 1) folders.push_back(std::move(folder));
  } else if (Is(name, u"GroundOverlay") || Is(name, u"ScreenOverlay")) {
    // An overlay outside any container gets a folder of its own, so that it has a folder id to
    // refer to.
    KmlFolder folder;
    folder.id = NextFolderId();
    folder.kind = 1;
    const int read = Is(name, u"GroundOverlay") ? ReadGroundOverlay(folder) : ReadScreenOverlay(folder);
    if (read == 1) folders.push_back(std::move(folder));
  }
  return cancelled || nestingExceeded ? -1 : 1;
}

// Walks the children in one loop and calls itself for nested containers. An element without a
// branch here is not skipped as a whole: its children come through the same loop, so a
// minLodPixels inside Region and Lod is taken as the container's own.
int KmlReader::ReadContainer(const std::u16string& elementName, KmlFolder& folder) {
  if (!NestingAllowed()) return -1;
  ReportProgress();
  // An empty container element ends where it starts.
  if (IsEmptyElement()) return cancelled ? -1 : 1;
  std::u16string lastStart;
  while (!cancelled) {
    const int node = ReadNode();
    if (node < 0) return -1;
    const std::u16string name = GetQualifiedName();
    if (node == 3) {
      // This CDATA section lies outside what ReadValue took; it counts as the description only
      // while that was the last start tag.
      if (lastStart == u"description") folder.description = GetValue();
      continue;
    }
    if (node == 2) {
      // Comparing by name is enough even for a Folder within a Folder, because the nested call has
      // already consumed its own end tag.
      if (Is(name, elementName.c_str())) return 1;
      continue;
    }
    lastStart = name;
    if (Is(name, u"name")) {
      folder.name = ReadValue();
    } else if (Is(name, u"description")) {
      folder.description = ReadValue();
    } else if (Is(name, u"StyleMap")) {
      std::u16string id, styleId;
      // With emplace the first entry for an id stays, and a later one with the same id is ignored;
      // the same holds for styles below.
      if (ReadStyleMap(name, id, styleId) == 1 && !id.empty() && !styleId.empty()) styleMaps.emplace(id, styleId);
    } else if (Is(name, u"Style")) {
      KmlStyle style;
      if (ReadStyle(name, style) == 1 && !style.id.empty()) styles.emplace(style.id, style);
    } else if (Is(name, u"Schema")) {
      ReadSchema(name);
    } else if (Is(name, u"visibility")) {
      folder.visibility = ReadIntValue();
    } else if (Is(name, u"Placemark")) {
      KmlPlacemark placemark;
      ReadPlacemark(name, folder, placemark, extraFields);
    } else if (Is(name, u"NetworkLink") || Is(name, u"Link")) {
      HandleNetworkLink(folder);
    } else if (Is(name, u"GroundOverlay")) {
      ReadGroundOverlay(folder);
    } else if (Is(name, u"ScreenOverlay")) {
      ReadScreenOverlay(folder);
    } else if (Is(name, u"Folder") || Is(name, u"Document")) {
      KmlFolder child;
      child.id = NextFolderId();
      child.parentId = folder.id;
      child.level = folder.level + 1;
      if (Is(name, u"Folder")) {
        child.kind = 1;
        // A Folder starts with the visibility and name its parent has at this moment and may
        // overwrite them; values the parent reads later do not reach it. A nested Document keeps
        // the defaults.
        child.visibility = folder.visibility;
        child.name = folder.name;
      } else {
        child.kind = 2;
      }
      // Children are added before their parent, since each is pushed when its element ends. The
      // parent is therefore found through parentId, not by position.
      if (ReadContainer(name, child) == 1) folders.push_back(std::move(child));
    } else if (Is(name, u"minLodPixels")) {
      folder.minLodPixels = ReadIntValue();
    } else if (Is(name, u"maxLodPixels")) {
      folder.maxLodPixels = ReadIntValue();
    } else if (ReadBoxEdge(name, folder.region)) {
    } else if (auto schema = schemas.find(name); schema != schemas.end()) {
      KmlPlacemark placemark;
      placemark.typeName = name;
      const KmlFieldMap fields = schema->second;
      ReadPlacemark(name, folder, placemark, fields);
    }
  }
  // Reached only after a cancel, so the container counts as unread.
  return -1;
}

// ---- Accessors.

int KmlReader::GetRegionLinks(std::vector<KmlNetworkLink>& out) const {
  out = regionLinks;
  return static_cast<int>(out.size());
}

std::u16string KmlReader::GetFolderLinks(std::vector<std::u16string>& out) const {
  out = folderLinks;
  // The first entry is the container that ended first: for a Folder inside a Document it is the
  // Folder.
  return folders.empty() ? std::u16string() : folders.front().name;
}

std::u16string KmlReader::GetGroundOverlayName(int index) const {
  if (index < 0 || index >= GetGroundOverlayCount()) return {};
  return groundOverlays[static_cast<size_t>(index)].name;
}

std::u16string KmlReader::GetGroundOverlayHref(int index, QyDRect* box) const {
  if (index < 0 || index >= GetGroundOverlayCount()) return {};
  const KmlGroundOverlay& overlay = groundOverlays[static_cast<size_t>(index)];
  // The box is written only for a valid index; otherwise the caller's rectangle stays untouched.
  if (box) *box = overlay.box;
  return overlay.href;
}

void KmlReader::AddTempFiles(const std::vector<std::u16string>& paths) {
  for (const std::u16string& path : paths) AddTempFile(path);
}

// Handing a path over means the destructor will delete it. The set holds a path added twice only
// once.
void KmlReader::AddTempFile(const std::u16string& path) { tempFiles.insert(path); }
