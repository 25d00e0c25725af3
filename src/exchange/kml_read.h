// KmlReader: reads one KML document (KML 2.2, and the KML 2.0/2.1 forms it
// still meets, such as schema-defined placemark elements) into an in-memory
// model in one forward pass through the XML pull reader: the containers
// with their placemarks, the shared styles and style maps, the schemas, the
// ground and screen overlays and the network links. It builds no layers;
// KmlReader::Import (kml_import.cpp) turns the model into a project.
//
// Element names are compared ignoring case, attribute names and map keys
// exactly. Every element reader is called on its element's start tag,
// consumes the nodes up to its own end tag and answers 1 there, or -1 on a
// read error, on a node it does not take, or once the read was cancelled.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "graphics/packed_dib.h"
#include "net/qy_xml_reader.h"

class CFile;
class OrvMgr;
class QyProgress;
class RenderParams;

using KmlFieldMap = std::map<std::u16string, std::u16string>;

struct KmlPlacemark {
  std::u16string typeName;  // the element name of a schema-defined placemark
  std::u16string name, description;
  std::u16string styleUrl;  // without its leading "#"
  std::vector<std::u16string> fieldNames, fieldValues;
  _FPOINT point;  // "longitude", "latitude", "altitude"; a track's point
  std::vector<_FPOINT> coordinates;  // a polygon's outer ring; a track's line
  std::vector<std::vector<_FPOINT>> innerRings;
  int32_t isPolygon = 0;
  int32_t multiGeometry = 0;  // the group of a MultiGeometry or gx:MultiTrack part
  int32_t hasName = 0, hasDescription = 0;
  std::u16string linkHref;
};

struct KmlFolder {
  int32_t id = 0;
  int32_t parentId = 0;
  int32_t kind = 1;  // 1 Folder (or a top-level overlay's container), 2 Document
  int32_t level = 0;
  int32_t visibility = -1;
  std::u16string name, description;
  std::vector<KmlPlacemark> placemarks;
  int32_t minLodPixels = 0;
  int32_t maxLodPixels = -1;
  QyDRect region;  // west, south, east, north
};

struct KmlStyle {
  int32_t symbolCode = 0;
  std::u16string id;
  std::u16string iconHref;
  int32_t hotSpotX = 0, hotSpotY = 0;
  // As the "color" text reads: aabbggrr.
  uint32_t polyColor = 0, lineColor = 0, labelColor = 0;
  float lineWidth = 0.1f;
  double iconScale = 1.0;
  double labelScale = 1.0;
  int32_t hasLabelStyle = 0;
};

struct KmlGroundOverlay {
  int32_t folderId = 0;
  int32_t visibility = -1;
  std::u16string linkName;
  std::u16string name;
  std::u16string href;
  QyDRect box;
  _FPOINT quad[4];
  double rotation = 0;
  int32_t drawOrder = 0;
  int32_t x = 0, y = 0, w = 0, h = 0;
  int32_t hasQuad = 0;
};

// The x, y, xunits and yunits attributes of one screen-overlay element, as
// written.
struct KmlScreenXY {
  std::u16string x, y, xunits, yunits;
};

struct KmlScreenOverlay {
  int32_t folderId = 0;
  std::u16string id, name, href;
  KmlScreenXY screenXY, overlayXY, size;
  int32_t minLodPixels = 0, maxLodPixels = -1;
  QyDRect region;
  double rotation = 0;
};

struct KmlNetworkLink {
  int32_t folderId = 0;
  QyDRect region;
  int32_t minLodPixels = 0, maxLodPixels = -1;
  int32_t visibility = 1;
  std::u16string href;
  std::u16string name;
};

// What one read may take in all through its network links, shared by the
// reader the caller made and every reader nested under it: documents
// fetched, bytes fetched or extracted, and time, with the set of link
// addresses already read (a document linked again, by itself or by
// another, is not read again). Bounds a real linked document set never
// meets; a read that reaches one stops following links and says so.
struct KmlReadBudget {
  static constexpr int kMaxDocuments = 256;
  static constexpr uint64_t kMaxBytes = 256ull << 20;
  static constexpr int kMaxSeconds = 120;
  int documents = 0;
  uint64_t bytes = 0;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kMaxSeconds);
  std::set<std::u16string> visited;
  int repeatedLinks = 0;  // links to a document already read
  int refusedLinks = 0;   // links not followed once a bound was reached
  const char16_t* reached = nullptr;  // the bound reached first
  bool TimeLeft() const { return std::chrono::steady_clock::now() < deadline; }
  // Whether one more document may be fetched; notes the bound otherwise.
  bool AllowsDocument();
  // Takes the bytes of a fetched or extracted document; false (the bound
  // noted) when they would pass the byte bound.
  bool TakeBytes(uint64_t count);
};

class KmlReader : public QyXmlReader {
 public:
  KmlReader();
  ~KmlReader() override;

  void SetCredentials(const char16_t* user, const char16_t* password);
  // 1 when the whole document was read; 0 on failure or cancel.
  int ReadFile(const std::u16string& path, QyProgress* progress);
  // Loads a kept network link into this (fresh) reader; 1 when its document
  // was found and read.
  int LoadNetworkLink(const std::u16string& href, QyProgress* progress);

  // The next node of interest: 1 start tag, 2 end tag, 3 CDATA section; -1
  // at the end of the input or on a read error.
  int ReadNode();
  // The top-level dispatch, called for each start tag no element reader
  // consumed: 1 to go on, -1 to stop the parse.
  int HandleElement();
  // Reads a "NetworkLink", or a "Link" directly in a container.
  virtual int HandleNetworkLink(KmlFolder& folder);

  // The new project of the read document (kml_import.cpp); null when the
  // reader holds nothing to import. Flags: 1 single layer pair, 2 register
  // links with the web-tile background, 4 with 2: import region links as
  // background projects.
  OrvMgr* Import(const char16_t* name, unsigned flags, int depth);
  // The image of an icon or overlay address (kml_import_images.cpp); null
  // when it cannot be opened or decoded. transparent: bit 31 set when the
  // image names a transparent colour.
  PackedDib* FetchIcon(const std::u16string& href, uint32_t* transparent);
  // The class code of the icon's point pattern in the set; 0 when the icon
  // cannot be loaded.
  int MakeIconSymbol(const std::u16string& href, double scale, RenderParams* set, int code);

  void AddTempFiles(const std::vector<std::u16string>& paths);
  void AddTempFile(const std::u16string& path);

  // Copies for callers that read without importing.
  int GetRegionLinks(std::vector<KmlNetworkLink>& out) const;
  std::u16string GetFolderLinks(std::vector<std::u16string>& out) const;
  int GetGroundOverlayCount() const { return static_cast<int>(groundOverlays.size()); }
  std::u16string GetGroundOverlayName(int index) const;
  std::u16string GetGroundOverlayHref(int index, QyDRect* box) const;

  // The model.
  std::u16string filePath;
  std::u16string baseUrl;  // the folder address of a document fetched through a link
  int32_t linkDepth = 0;
  int32_t importValue = 0;  // not changed by reading
  // Files extracted or copied for links; deleted with the reader.
  std::set<std::u16string> tempFiles;
  std::u16string userName, password;
  // The scheme, host and port the credentials belong to: the address of the
  // web document they were given for (the reader's own base address when
  // empty). They go to no other host, whatever a document links to.
  std::u16string credentialOrigin;
  std::u16string CredentialOrigin() const;
  QyProgress* progress = nullptr;
  double progressScale = 1.0;
  int32_t cancelled = 0;
  int32_t inlineStyleCount = 0;
  std::vector<KmlFolder> folders;  // in the order their elements end
  std::vector<KmlGroundOverlay> groundOverlays;
  std::vector<KmlScreenOverlay> screenOverlays;
  std::map<std::u16string, std::u16string> styleMaps;
  std::map<std::u16string, KmlStyle> styles;
  std::map<std::u16string, KmlFieldMap> schemas;
  KmlFieldMap extraFields;
  std::vector<std::u16string> folderLinks;
  std::vector<KmlNetworkLink> regionLinks;
  std::map<std::u16string, int> iconSymbols;  // the import's icon map
  int32_t multiGeometryCount = 0;

  // Past this many nested link documents a link is no longer followed, so
  // that documents linking to each other cannot recurse without end.
  static constexpr int kMaxLinkDepth = 8;
  // The read's bounds, made by the first reader and handed to the nested
  // ones; what reaching them left out is told in messages.
  std::shared_ptr<KmlReadBudget> budget;
  std::u16string messages;
  // Set by the caller from another thread: a link's download stops.
  const std::atomic<int>* cancelFlag = nullptr;
  // Containers and multi-geometries nested deeper than this many elements
  // end the reading as failed (1 in nestingExceeded), so that a crafted
  // document cannot exhaust the stack of the readers that recurse.
  static constexpr int kMaxNesting = 256;
  int32_t nestingExceeded = 0;

 protected:
  int OnElement() override { return HandleElement(); }

 private:
  // Reading the current node.
  void ReportProgress();
  // False (and the reading failed) when the current element lies deeper
  // than kMaxNesting.
  bool NestingAllowed();
  // The element's character data: its texts and CDATA sections up to the
  // next tag, comments left out; that tag is met again by ReadNode.
  std::u16string ReadValue();
  bool replayNode = false;
  int ReadIntValue();
  double ReadRealValue();

  // Steps to the next start tag inside the element: 1 there (its name in
  // name), 0 at the element's own end tag, -1 on a read error or a CDATA
  // section.
  int NextStartInside(const std::u16string& elementName, std::u16string& name);
  // The box elements "south", "north", "east", "west" into the rectangle;
  // false for any other name.
  bool ReadBoxEdge(const std::u16string& name, QyDRect& box);
  // The children a placemark and its multi-geometry read alike (name,
  // description, position, styles, attribute fields); false for any other
  // name. A "longitude" sets *position.
  // The next start (1) or end tag (2) inside a placemark, -1 on a read
  // error; a CDATA section after a "description" start tag is its text.
  int NextPlacemarkNode(KmlPlacemark& placemark, std::u16string& lastStart, std::u16string& name);
  bool ReadPlacemarkChild(const std::u16string& name, KmlPlacemark& placemark, const KmlFieldMap& fields,
                          bool ownTexts, bool* position);

  int ReadContainer(const std::u16string& elementName, KmlFolder& folder);
  int ReadPlacemark(const std::u16string& elementName, KmlFolder& folder, KmlPlacemark& placemark,
                    const KmlFieldMap& fields);
  int ReadMultiGeometry(const std::u16string& elementName, KmlFolder& folder, KmlPlacemark& placemark,
                        const KmlFieldMap& fields);
  // A "gx:Track", or a "gx:MultiTrack" of them: a point record per
  // "gx:coord" with its "when" in "TIME", and a line record per track.
  int ReadTrack(const std::u16string& elementName, KmlFolder& folder, KmlPlacemark& placemark);
  // The KML 2.2 attributes of a placemark: "Data" (its "value") and
  // "SimpleData" of "SchemaData", by their "name", as attribute fields.
  int ReadExtendedData(const std::u16string& elementName, KmlPlacemark& placemark);
  int ReadPolygonBoundaries(const std::u16string& elementName, KmlPlacemark& placemark);
  int ReadPlacemarkLink(KmlPlacemark& placemark);
  // A placemark's inline Style: stored under its id, or "PM<n>" without one.
  void ReadInlineStyle(const std::u16string& elementName, KmlPlacemark& placemark);
  int ReadStyle(const std::u16string& elementName, KmlStyle& style);
  int ReadIconStyle(const std::u16string& elementName, KmlStyle& style);
  int ReadLabelStyle(const std::u16string& elementName, KmlStyle& style);
  int ReadLineStyle(const std::u16string& elementName, KmlStyle& style);
  uint32_t ReadPolyColor(const std::u16string& elementName);
  int ReadStyleMap(const std::u16string& elementName, std::u16string& id, std::u16string& styleId);
  int ReadSchema(const std::u16string& elementName);
  void ReadSimpleField(KmlFieldMap& fields);
  int ReadGroundOverlay(KmlFolder& folder);
  int ReadScreenOverlay(KmlFolder& folder);

  // Network links (kml_read_links.cpp).
  void HandleLinkHref(const std::u16string& href, KmlFolder& folder, KmlNetworkLink& link, int& lodSeen);
  // Opens the address as the link rules look for it; the folder the document
  // was found in goes to linkFolder.
  CFile* OpenLinkDocument(const std::u16string& href, std::u16string& linkFolder, std::u16string& downloaded);
  void TakeOver(KmlReader& nested, const KmlFolder& folder, const KmlNetworkLink& link);
  KmlReadBudget& Budget();
  // The budget's account of what it left out, as a message of this read.
  void TellBudget();
  std::u16string KeptLinkHref(const std::u16string& href) const;
};

// "lon,lat[,z]" tuples separated by white space (white space around the
// commas of a tuple allowed), appended to points; the number of points in
// the list.
int KmlParseCoordinates(const std::u16string& text, std::vector<_FPOINT>& points);
// A "gx:coord" ("lon lat [z]"): 1 when it gave x and y.
int KmlParseCoord(const std::u16string& text, _FPOINT& point);
// The text without the white space (and ideographic spaces) at its ends.
std::u16string KmlTrimmed(const std::u16string& text);
// The leading decimal integer of a text (0 without one).
int KmlTextToInt(const std::u16string& text);
// The leading decimal number of a text, '.' as the separator (0 without one).
double KmlTextToReal(const std::u16string& text);

std::u16string KmlResolveHref(const std::u16string& href, const std::u16string& baseUrl,
                              const std::u16string& documentPath);
std::u16string KmlCollapseDotDot(const std::u16string& address);
// A relative address joined to the folder of a document ("/..." under a web
// folder from the host's root), ".." collapsed.
std::u16string KmlJoinAddress(const std::u16string& folder, const std::u16string& href);
// Unpacks a KMZ archive into a fresh extraction folder: the entry
// QyKmzDocumentEntry names is the document; every other extracted path
// (other ".kml" entries included) is appended to others, and last the extraction folder itself
// (ending in "/", see QyRemoveExtractFolder). Returns the count appended.
int KmlExtractKmz(const std::u16string& archive, std::u16string& document, std::vector<std::u16string>& others);
// "scheme://host[:port]" of an http or https address, in lower case; empty
// for anything else.
std::u16string KmlAddressOrigin(const std::u16string& address);
// GET of an http or https address into the file (rewound after the body);
// the status code, 0 when the address is not http(s) or the request failed.
// A download stops when the cancel flag (optional) is set.
int KmlHttpGet(CFile* file, const std::u16string& address, const std::u16string& user,
               const std::u16string& password, const std::atomic<int>* cancel = nullptr);
