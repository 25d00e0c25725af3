// Opening the layers that slot entries name: layer files (plain, zipped, or
// in another form the layer's open-by-path reads), spatial-database sources
// for a rectangle, and the parts of tiled vector files. Opened objects go
// into the container's layer cache.
#include <cstring>
#include <memory>

#include "attrdb/orv_db_link_consent.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_unzip.h"
#include "layers/orv_layer.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_waline_open.h"
#include "raster/waline/orv_wlayer.h"
#include "raster/waline/orv_wvec_slot.h"
#include "raster/waline/wvec_sql_source.h"

namespace {

constexpr int kLoadAll = 7;
constexpr uint32_t kRefreshAllKinds = 0xFFFFFFFFu;

OrvWaLineProjectQueries g_queries;

bool HasExtension(const std::u16string& path, const char16_t* extension) {
  const size_t length = std::char_traits<char16_t>::length(extension);
  return path.size() >= length && plat::EqualIgnoreCase(std::u16string_view(path).substr(path.size() - length), extension);
}

// A new layer that does not pack its records after loading.
std::unique_ptr<OrvLayer> NewLayer() {
  const int saved = OrvLayerPackOnLoadDefault;
  OrvLayerPackOnLoadDefault = 0;
  auto layer = std::make_unique<OrvLayer>();
  OrvLayerPackOnLoadDefault = saved;
  return layer;
}

// The layer read with its block reader from the start of an open file; a
// layer given a password reads the protected form under it (a plain file
// reads as it stands).
bool LoadFromFile(OrvLayer* layer, CFile* file, int* code) {
  if (file == nullptr) return false;
  try {
    const std::u16string password = layer->GetPassword();
    if (auto* qy = dynamic_cast<QyFile*>(file); qy != nullptr && !password.empty()) {
      qy->SeekToBegin();
      const int protectedRead = layer->LoadProtected(qy, password.c_str(), 0, code, nullptr);
      if (protectedRead != 0) return protectedRead > 0;
    }
    file->SeekToBegin();
    return layer->LoadBinary(file, code, nullptr, kLoadAll) != 0;
  } catch (const CException&) {
    return false;
  }
}

// The block image in a file read into memory, loaded whole.
bool LoadFromMemory(OrvLayer* layer, const std::u16string& path, int* code) {
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  return LoadFromFile(layer, file.get(), code);
}

// The whole layer of a ".navzz" archive's entry.
bool LoadZipped(OrvLayer* layer, const std::u16string& path, int* code) {
  QyUnzip unzip;
  std::unique_ptr<CFile> file(unzip.OpenEntryFile(path));
  const bool read = LoadFromFile(layer, file.get(), code);
  if (read) file->Close();
  return read;
}

bool Contains(const QyDRect& loaded, const double* query) {
  return query[0] + 1e-9 >= loaded.x1 && loaded.x2 >= query[2] - 1e-9 && query[1] + 1e-9 >= loaded.y1 &&
         loaded.y2 >= query[3] - 1e-9;
}

}  // namespace

OrvWaLineProjectQueries OrvSetWaLineProjectQueries(const OrvWaLineProjectQueries& queries) {
  const OrvWaLineProjectQueries previous = g_queries;
  g_queries = queries;
  return previous;
}

const OrvWaLineProjectQueries& OrvGetWaLineProjectQueries() { return g_queries; }

OrvLayer* OrvOpenLayerFile(const std::u16string& path, const char16_t* password, int, int* code, QyProgress* progress) {
  if (path.empty() || path[0] == u'@') return nullptr;
  std::unique_ptr<OrvLayer> layer = NewLayer();
  if (password != nullptr && *password != 0) layer->SetPassword(password, 0);
  if (HasExtension(path, u".nav")) {
    if (!LoadFromMemory(layer.get(), path, code)) return nullptr;
    return layer.release();
  }
  return layer->OpenFile(path, code, progress) ? layer.release() : nullptr;
}

OrvLayerFileOpener OrvGetLayerFileOpener() { return &OrvOpenLayerFile; }


int OrvWvecSlot::IsWnavEntry(int n) const {
  std::u16string path;
  return GetLayerPath(n, &path) && HasExtension(path, u".wnav") ? 1 : 0;
}

OrvLayer* OrvWvecSlot::OpenVectorFile(int n, const double* rect, OrvLoadErrorSink* sink) {
  _OrvLayerInfoSt* stored = GetLayerInfo(n);
  if (stored == nullptr) return nullptr;
  const _OrvLayerInfoSt entry = *stored;
  std::u16string path;
  GetLayerPath(n, &path);
  if (HasExtension(path, u".wnav")) return nullptr;
  const bool database = !path.empty() && path[0] == u'@';
  if (m_container != nullptr) {
    if (OrvBase* cached = m_container->CacheFind(path)) {
      auto* layer = dynamic_cast<OrvLayer*>(cached);
      if (!(database && rect != nullptr)) return layer;
      QyDRect loaded;
      if (layer != nullptr && layer->GetBoundingRect(&loaded) && Contains(loaded, rect)) return layer;
    }
  }
  OrvBase* project = GetOwnerProject();
  if (database && rect != nullptr) {
    OrvSqlSpatialSource source;
    if (OrvSplitSqlSpatialEntry(path, &source)) {
      source.origin = OrvDbLinkOrigin(this);
      OrvSqlSpatialLoader loader = OrvGetSqlSpatialLoader();
      std::u16string error;
      std::unique_ptr<OrvLayer> layer(loader != nullptr ? loader(source, entry.coord, rect, &error) : nullptr);
      if (layer == nullptr) {
        if (sink != nullptr && !error.empty()) sink->AddText(error);
        return nullptr;
      }
      if (source.hasFlag) layer->SetParam(u"SQLSpatialFlag", source.flag.c_str());
      CoordBlock& block = layer->Block();
      block.RectQP[0] = _FPOINT(rect[0], rect[1], 0);
      block.RectQP[1] = _FPOINT(rect[0], rect[3], 0);
      block.RectQP[2] = _FPOINT(rect[2], rect[3], 0);
      block.RectQP[3] = _FPOINT(rect[2], rect[1], 0);
      block.DegQP[0] = block.RectQP[0];
      block.DegQP[1] = block.RectQP[1];
      block.DegQP[2] = block.RectQP[2];
      block.DegQP[3] = block.RectQP[3];
      layer->Recompute();
      layer->SetOwnerProject(project);
      layer->RefreshStates(kRefreshAllKinds);
      if (g_queries.findLayer != nullptr && project != nullptr) {
        const std::u16string title = GetLayerTitle(&entry);
        if (OrvLayer* own = g_queries.findLayer(project, title)) {
          const bool current = g_queries.isCurrentLayer != nullptr && g_queries.isCurrentLayer(project, own);
          if (own->GetStatus() == 0 && !current) return nullptr;
          if (g_queries.copyDisplay != nullptr) g_queries.copyDisplay(own, layer.get());
        }
      }
      if (m_container == nullptr) return layer.release();
      OrvLayer* kept = layer.release();
      m_container->CacheInsert(kept, path);
      return kept;
    }
  }
  if (path.empty() || path[0] == u'@') return nullptr;
  std::unique_ptr<OrvLayer> layer = NewLayer();
  int code = 0;
  bool read = false;
  std::u16string layerPath;
  const bool network = project != nullptr && g_queries.isNetworkProject != nullptr &&
                       g_queries.isNetworkProject(project) != 0;
  if (network) {
    // The server's copy of the file, through the project's connection.
    std::unique_ptr<CFile> file(g_queries.openNetworkFile != nullptr ? g_queries.openNetworkFile(project, path, 1)
                                                                     : nullptr);
    if (file == nullptr) return nullptr;
    read = LoadFromFile(layer.get(), file.get(), &code);
    layerPath = path;
  } else {
    if (project != nullptr) layer->SetPassword(project->GetPassword().c_str(), 0);
    layerPath = QyResolvePath(path, OrvWvecSlotProjectFolder(this));
    if (HasExtension(layerPath, u".navzz")) read = LoadZipped(layer.get(), layerPath, &code);
    else read = LoadFromMemory(layer.get(), layerPath, &code) || layer->OpenFile(layerPath, &code, nullptr);
  }
  if (!read) {
    stored->state &= ~kLayerInfoOpened;
    return nullptr;
  }
  stored->state |= kLayerInfoOpened;
  layer->SetPathName(layerPath.c_str());
  layer->SetOwnerProject(project);
  layer->RefreshStates(kRefreshAllKinds);
  OrvLayer* opened = layer.release();
  if (m_container != nullptr) m_container->CacheInsert(opened, path);
  return opened;
}

OrvWLayer* OrvWvecSlot::WnavLayer(int n) {
  std::u16string path;
  if (!GetLayerPath(n, &path)) return nullptr;
  if (m_container != nullptr)
    if (auto* cached = dynamic_cast<OrvWLayer*>(m_container->CacheFind(path))) return cached;
  auto layer = std::make_unique<OrvWLayer>();
  if (!layer->Open(QyResolvePath(path, OrvWvecSlotProjectFolder(this)), 0)) return nullptr;
  OrvWLayer* opened = layer.release();
  if (m_container != nullptr) m_container->CacheInsert(opened, path);
  return opened;
}

int OrvWvecSlot::QueryWnavParts(int n, const double* rect, std::vector<int>* parts) {
  const int before = static_cast<int>(parts->size());
  if (rect == nullptr) return before;
  OrvWLayer* layer = WnavLayer(n);
  if (layer == nullptr) return before;
  return layer->FindSubLayers(QyDRect(rect[0], rect[1], rect[2], rect[3]), parts);
}

OrvLayer* OrvWvecSlot::GetWnavPart(int n, int part) {
  OrvWLayer* wlayer = WnavLayer(n);
  if (wlayer == nullptr) return nullptr;
  OrvLayer* layer = wlayer->GetSubLayer(part);
  if (layer == nullptr) return nullptr;
  layer->SetOwnerProject(GetOwnerProject());
  layer->RefreshStates(kRefreshAllKinds);
  return layer;
}

int OrvWvecSlot::AddLayer(OrvLayer* layer, int flags) {
  if (layer == nullptr || layer->GetStoredPathName().empty()) return -1;
  _OrvLayerInfoSt entry;
  FillLayerInfo(layer, &entry);
  entry.state |= kLayerInfoOpened;
  const int index = AddOrReplaceLayerInfo(entry);
  if ((flags & 1) && m_container != nullptr) {
    layer->SetOwnerProject(GetOwnerProject());
    std::u16string path;
    GetLayerPath(index, &path);
    m_container->CacheInsert(layer, path);
  }
  return index;
}
