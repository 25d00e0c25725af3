/*
 * Keeps one ordered list of map tile sets for the whole process and answers which of them cover a
 * given zoom. GsiTileCatalogue fills the list through GsiTileCatalogueAdd, first from the built-in
 * table and then from the user's text file, so a user line with a built-in id takes that set's
 * place. The build runs only while the list is empty, and the query functions do not start it, so
 * it has to be called before them. The functions share a single static object that holds the list
 * and an index of the ids.
 */
#include "webmap/gsi_tile_catalogue.h"

#include <cstdio>
#include <map>
#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_file_query.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_text_file.h"
#include "foundation/qy_tokenize.h"
#include "platform/plat_utf8.h"
#include "webmap/orv_cjbk.h"

namespace {

// The vector order is the order in which sets are listed. Erasing a set moves the later ones down
// by one, so a stored position can go stale; rely only on whether an id is present.
struct Catalogue {
  std::vector<GsiTileSet> sets;
  std::map<std::u16string, size_t> index;  // id -> any position (presence test)
};

// The object is made on the first call, so it does not depend on the initialization order of other
// source files.
Catalogue& TheCatalogue() {
  static Catalogue catalogue;
  return catalogue;
}

// The folder ends with a slash and the extension has no dot, because TileUrl joins the parts
// directly and supplies the dot itself.
struct BuiltInSet {
  const char16_t* id;
  const char16_t* title;
  const char16_t* group;  // null: the same text as the title
  const char16_t* folder;
  const char16_t* extension;
  int minZoom, maxZoom;
};

// The table order becomes the catalogue order. Several ids may share one folder with different
// zoom ranges: "std-1" to "std-6" all read "std/", and together they give each zoom from 2 to 18
// its own title.
constexpr BuiltInSet kBuiltInSets[] = {
    {u"std-1", u"電子国土基本図", u"標準地図", u"std/", u"png", 18, 18},
    {u"std-2", u"電子国土基本図", u"標準地図", u"std/", u"png", 15, 17},
    {u"std-3", u"電子国土基本図（一部、小縮尺地図20万分１）", u"標準地図", u"std/", u"png", 12, 14},
    {u"std-4", u"小縮尺地図（100万分1）", u"標準地図", u"std/", u"png", 9, 11},
    {u"std-5", u"小縮尺地図（500万分1）", u"標準地図", u"std/", u"png", 5, 8},
    {u"std-6", u"地球地図（標高）", u"標準地図", u"std/", u"png", 2, 4},
    {u"pale-1", u"電子国土基本図", u"淡色地図", u"pale/", u"png", 18, 18},
    {u"pale-2", u"電子国土基本図", u"淡色地図", u"pale/", u"png", 15, 17},
    {u"pale-3", u"電子国土基本図（一部、小縮尺地図20万分１）", u"淡色地図", u"pale/", u"png", 12, 14},
    {u"pale-4", u"小縮尺地図（100万分1） ", u"淡色地図", u"pale/", u"png", 9, 11},
    {u"pale-5", u"小縮尺地図（500万分1）", u"淡色地図", u"pale/", u"png", 5, 8},
    {u"pale-6", u"Vector Map Level 0", u"淡色地図", u"pale/", u"png", 2, 4},
    {u"blank-1", u"白地図", u"白地図", u"blank/", u"png", 5, 14},
    {u"english-1", u"English", u"English", u"english/", u"png", 5, 8},
    {u"english-2", u"English", u"English", u"english/", u"png", 9, 11},
    {u"relief-1", u"色別標高図", u"色別標高図", u"relief/", u"png", 5, 15},
    {u"ort-3", u"世界衛星モザイク画像", u"写真", u"seamlessphoto/", u"jpg", 2, 8},
    {u"ort-2", u"全国ランドサットモザイク画像", u"写真", u"seamlessphoto/", u"jpg", 9, 13},
    {u"ort-1", u"電子国土基本図（オルソ画像）", u"写真", u"seamlessphoto/", u"jpg", 14, 18},
    {u"ort-4", u"全国最新写真（シームレス）", u"写真", u"seamlessphoto/", u"jpg", 14, 18},
    {u"gazo1-1", u"国土画像情報", u"国土画像情報（第一期：1974～1978年撮影）", u"gazo1/", u"jpg", 10, 17},
    {u"gazo2-1", u"国土画像情報", u"国土画像情報（第二期：1979～1983年撮影）", u"gazo2/", u"jpg", 10, 17},
    {u"gazo3-1", u"国土画像情報", u"国土画像情報（第三期：1984～1986年撮影）", u"gazo3/", u"jpg", 10, 17},
    {u"gazo4-1", u"国土画像情報", u"国土画像情報（第四期：1988～1990年撮影）", u"gazo4/", u"jpg", 10, 17},
    {u"ort_old10", u"空中写真（1961～1964年）", nullptr, u"ort_old10/", u"png", 10, 17},
    {u"ort_USA10", u"空中写真（1945～1950年）", nullptr, u"ort_USA10/", u"png", 10, 17},
    {u"airphoto", u"簡易空中写真（2004年～）", nullptr, u"airphoto/", u"png", 15, 18},
    {u"toho1-1", u"東日本大震災後正射画像（2011年3月～2011年4月撮影）", nullptr, u"toho1/", u"jpg", 15, 17},
    {u"toho2-1", u"東日本大震災後正射画像（2011年5月～2012年4月撮影）", nullptr, u"toho2/", u"jpg", 15, 18},
    {u"toho3-1", u"東日本大震災後正射画像（2012年10月～2013年5月撮影）", nullptr, u"toho3/", u"jpg", 15, 18},
    {u"toho4-1", u"東日本大震災後正射画像（2013年9月～2013年12月撮影）", nullptr, u"toho4/", u"jpg", 15, 18},
    {u"fukkokizu", u"災害復興計画基図", nullptr, u"fukkokizu/", u"png", 18, 18},
    {u"anaglyphmap_color", u"アナグリフカラー", nullptr, u"anaglyphmap_color/", u"png", 2, 16},
    {u"anaglyphmap_gray", u"アナグリフグレー", nullptr, u"anaglyphmap_gray/", u"png", 2, 16},
    {u"hillshademap", u"陰影起伏図", nullptr, u"hillshademap/", u"png", 3, 15},
    {u"slopemap", u"傾斜量図", nullptr, u"slopemap/", u"png", 3, 15},
    {u"slopezone1map", u"全国傾斜量区分図（雪崩関連）", nullptr, u"slopezone1map/", u"png", 3, 15},
};

// Decimal integer at the start of the text; text that is not a number reads 0.
int ReadInt(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  // One sign at most is accepted, and reading ends at the first character that is not a digit:
  // "-5abc" reads -5.
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  // Reading stops once the value has reached 0x7FFFFFFF, so a long run of digits cannot overflow
  // the long long.
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 0x7FFFFFFF)
    value = value * 10 + (text[i++] - u'0');
  return static_cast<int>(negative ? -value : value);
}

void AddUserFile() {
  const std::u16string profile = QyGetProfileFileName();
  // Either kind of slash ends the folder part. A settings name without a slash gives the bare file
  // name, which is then looked up in the current directory.
  size_t slash = profile.find_last_of(u"/\\");
  const std::u16string path =
      (slash == std::u16string::npos ? std::u16string() : profile.substr(0, slash + 1)) + u"CJBKDef.txt";
  QyFile* file = QyOpenExisting(path, 1);
  // The user file is optional; without it the catalogue holds just the built-in sets.
  if (file == nullptr) return;
  QyTextFile text(file);
  std::vector<char16_t> line(4097);
  bool header = true;
  while (text.ReadLine(line.data(), static_cast<int>(line.size())) != 0) {
    // The first line is taken as a heading and dropped whatever it contains, so a set written
    // there is not read.
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::u16string> fields;
    char16_t* cursor = nullptr;
    // The mode is passed by address, so it is set again after each token as well as before the
    // first call.
    int mode = kQyTokenEmptyFields;
    for (char16_t* token = QyNextToken(line.data(), u",", &cursor, &mode);
         token != nullptr && fields.size() < 20; token = QyNextToken(nullptr, u",", &cursor, &mode)) {
      fields.emplace_back(token);
      mode = kQyTokenEmptyFields;
    }
    // Seven fields are the minimum: id, title, lowest zoom, highest zoom, group, base URL and
    // extension. The eighth is ignored, and the ninth and tenth are the optional blend values.
    // "a,Title,5,14,Group,base/,png" gives a set for zooms 5 to 14 with both blend values 0.
    if (fields.size() < 7) continue;
    const int blendMode = fields.size() > 8 ? ReadInt(fields[8]) : 0;
    const int blendLevel = fields.size() > 9 ? ReadInt(fields[9]) : 0;
    GsiTileCatalogueAdd(fields[0], fields[1], ReadInt(fields[2]), ReadInt(fields[3]), fields[4], fields[5],
                        fields[6], blendMode, blendLevel);
  }
}

}  // namespace

GsiTileSet::GsiTileSet(const std::u16string& id_, const std::u16string& title_, int minZoom, int maxZoom,
                       const std::u16string& group_, const std::u16string& baseUrl_,
                       const std::u16string& extension_, int blendMode_, int blendLevel_)
    : id(id_), title(title_), group(group_), baseUrl(baseUrl_), extension(extension_), blendMode(blendMode_),
      blendLevel(blendLevel_) {
  // The range is cut to the levels that exist: 15 to 30 marks 15 to 19. A minimum above the
  // maximum marks none, so the set is listed but matches no zoom.
  for (int i = 0; i < kGsiZoomLevels; ++i) zoomLevels[i] = minZoom <= i && i <= maxZoom ? 1 : 0;
}

std::u16string GsiTileSet::TileUrl(int z, int x, int y) const {
  char numbers[48];
  // The dot before the extension is part of the format. A base ending in "std/" with z 5, x 28, y
  // 12 and "png" ends in "std/5/28/12.png".
  std::snprintf(numbers, sizeof numbers, "%d/%d/%d.", z, x, y);
  return baseUrl + plat::FromUtf8(numbers) + extension;
}

void GsiTileCatalogueAdd(const std::u16string& id, const std::u16string& title, int minZoom, int maxZoom,
                         const std::u16string& group, const std::u16string& baseUrl,
                         const std::u16string& extension, int blendMode, int blendLevel) {
  Catalogue& c = TheCatalogue();
  // Removing the old set and appending the new one keeps ids unique but changes the order: a user
  // line with id "relief-1" appears after all the built-in sets. The arguments are references and
  // must not point into a stored set, since the erase happens before they are read.
  if (c.index.count(id) != 0) {
    // The set is searched for by its id and not through the index, whose positions may be out of
    // date.
    for (size_t i = c.sets.size(); i-- > 0;) {
      if (c.sets[i].id == id) {
        c.sets.erase(c.sets.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    c.index.erase(id);
  }
  c.sets.emplace_back(id, title, minZoom, maxZoom, group, baseUrl, extension, blendMode, blendLevel);
  c.index[id] = c.sets.size() - 1;
}

void GsiTileCatalogue() {
  Catalogue& c = TheCatalogue();
  // Any set already present stops the build, so one added by hand before the first call would keep
  // the built-in sets out. Changes to the user file are seen only after GsiTileCatalogueClear.
  if (!c.sets.empty()) return;
  // The base is read once and copied into each built-in set, so a later change of it does not
  // reach sets already made.
  const std::u16string base = OrvCJBK::GsiUrlBase(3);
  for (const BuiltInSet& s : kBuiltInSets)
    GsiTileCatalogueAdd(s.id, s.title, s.minZoom, s.maxZoom, s.group != nullptr ? s.group : s.title,
                        base + s.folder, s.extension, 0, 0);
  // The user file comes last so that its ids replace built-in ones; the other way round the
  // built-in sets would win.
  AddUserFile();
}

int GsiTileMapsAtZoom(int zoom, std::vector<GsiTileSet>* list) {
  list->clear();
  // The zoom indexes zoomLevels directly, so this test must come first. The list is already empty
  // here, so a caller never sees results from an earlier zoom.
  if (zoom < 0 || zoom >= kGsiZoomLevels) return 0;
  for (const GsiTileSet& s : TheCatalogue().sets)
    if (s.zoomLevels[zoom] == 1) list->push_back(s);
  return static_cast<int>(list->size());
}

// The reference to the vector stays valid, but references to its elements do not survive an add or
// a clear.
const std::vector<GsiTileSet>& GsiTileCatalogueSets() { return TheCatalogue().sets; }

// The index is emptied together with the list, because GsiTileCatalogueAdd takes an id found there
// as already present.
void GsiTileCatalogueClear() {
  TheCatalogue().sets.clear();
  TheCatalogue().index.clear();
}
