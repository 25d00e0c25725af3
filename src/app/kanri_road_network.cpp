/*
 * Turns chosen road files and zip archives into one layer of connected arcs. Each path goes
 * straight to KanriImportRoadFile or through ReadArchive, which extracts the matching entries to a
 * temporary folder and imports them one by one. Both add to the same layer pointer, which stays
 * null until a first file gives a layer. Expressway arcs are deleted after all the reading, and
 * the nodes are rebuilt last so that they fit the arcs that remain.
 */
#include "app/kanri_road_network.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "attrdb/orv_db.h"
#include "exchange/basemap/ntxgml_import.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_unzip.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"

namespace {

constexpr const char16_t* kKeptFields[] = {u"道路分類", u"幅員区分"};
constexpr uint32_t kAppendEveryKind = 0xFFF;
// National expressways and urban expressways.
constexpr int kExpresswayClasses[] = {4, 5};

// Changes only A to Z; other characters, Japanese ones included, pass through as they are.
std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return text;
}

bool IsZip(const std::u16string& path) { return Lower(QySplitPath(path).Ext()) == u".zip"; }

// A folder of the job's own under the temporary folder, removed with it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "velunor-rdcl-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer with the name it created. On failure path_
    // stays empty, which Ok reports and which keeps the destructor from removing anything.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  // Two copies would hold one path, and the first to be destroyed would remove the folder under
  // the other.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  bool Ok() const { return !path_.empty(); }
  std::u16string File(const std::u16string& name) const { return plat::FromUtf8(path_) + u"/" + name; }

 private:
  std::string path_;
};

void ReadArchive(const std::u16string& archive, OrvLayer*& accumulated, int& filesRead) {
  QyUnzip zip(1);
  if (zip.Open(archive) <= 0) return;
  std::vector<std::u16string> names;
  if (zip.GetEntryNames(names) <= 0) return;
  ScratchFolder folder;
  if (!folder.Ok()) return;
  int n = 0;
  for (const std::u16string& name : names) {
    if (!KanriIsRoadEntry(name)) continue;
    // The entry's own name, without its folders, inside the job's folder.
    const size_t slash = name.find_last_of(u"/\\");
    const std::u16string base = slash == std::u16string::npos ? name : name.substr(slash + 1);
    const std::u16string target = folder.File(plat::FromUtf8(std::to_string(++n)) + u"-" + base);
    if (!zip.ExtractEntry(name, target)) continue;
    filesRead += KanriImportRoadFile(target, accumulated);
  }
}

}  // namespace

// The whole path is searched, so a folder with "rdcl" in its name lets through every file below
// it. Zip files pass whatever their name, as their entries are checked later.
std::vector<std::u16string> KanriRoadPaths(const std::vector<std::u16string>& chosen) {
  std::vector<std::u16string> kept;
  for (const std::u16string& path : chosen)
    if (IsZip(path) || Lower(path).find(u"rdcl") != std::u16string::npos) kept.push_back(path);
  return kept;
}

bool KanriIsRoadEntry(const std::u16string& name) {
  if (Lower(name).find(u"rdcl") == std::u16string::npos) return false;
  if (name.empty() || name.back() == u'/' || name.back() == u'\\') return false;
  if (name[0] == u'/' || name[0] == u'\\') return false;
  if (name.size() >= 2 && name[1] == u':') return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = name.find_first_of(u"/\\", start);
    const std::u16string part = name.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    // Only a whole part equal to ".." is refused: a/../rdcl.xml fails, while a/..b/rdcl.xml
    // passes.
    if (part == u"..") return false;
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return true;
}

int KanriImportRoadFile(const std::u16string& path, OrvLayer*& accumulated) {
  std::unique_ptr<OrvLayer> layer;
  {
    NtxgmlImport importer;
    if (!importer.Import(path, nullptr)) return 0;
    layer.reset(importer.DetachLayer());
  }
  if (!layer) return 0;
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  // Counting down means that removing a field cannot shift one that is still to be checked.
  for (int i = arcs->GetFieldCount() - 1; i >= 0; --i) {
    const std::u16string name = arcs->GetFieldName(i);
    bool kept = false;
    for (const char16_t* keep : kKeptFields) kept = kept || name == keep;
    if (!kept) arcs->RemoveField(i, 0);
  }
  if (!accumulated) {
    // The first layer itself becomes the accumulated one, and ownership leaves the unique_ptr.
    // Later layers are appended to it, and their own objects are deleted on return.
    accumulated = layer.release();
    return 1;
  }
  accumulated->AppendLayer(layer.get(), kAppendEveryKind, nullptr);
  return 1;
}

KanriRoadNetwork KanriBuildRoadNetwork(const std::vector<std::u16string>& paths,
                                       const std::function<void(int)>& onPath) {
  KanriRoadNetwork result;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (onPath) onPath(static_cast<int>(i));
    if (IsZip(paths[i])) ReadArchive(paths[i], result.layer, result.filesRead);
    else result.filesRead += KanriImportRoadFile(paths[i], result.layer);
  }
  OrvLayer* layer = result.layer;
  if (!layer) return result;
  // A layer without arcs is dropped, so filesRead can be above 0 while the layer is null.
  if (!layer->ContainsArcs()) {
    delete layer;
    result.layer = nullptr;
    return result;
  }
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  const int roadClass = arcs->FindField(u"道路分類");
  if (roadClass >= 0) {
    // Arc numbers start at 1, and n moves on after a deletion, so the loop relies on DeleteArc
    // leaving the later arcs' numbers unchanged. Numbers for which GetArc gives null are passed
    // over. Without the class field no arc is removed.
    for (int n = 1; n <= layer->GetCount(kOrvKindArc, 1); ++n) {
      if (!layer->GetArc(n, 0)) continue;
      const int value = arcs->GetCellInt(roadClass, n, 1);
      for (int expressway : kExpresswayClasses)
        if (value == expressway && layer->DeleteArc(n)) ++result.arcsRemoved;
    }
  }
  // Ends at one position come to share one node: the centre lines of all
  // files become one network.
  layer->RebuildNodes(0, nullptr);
  return result;
}
