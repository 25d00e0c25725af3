// The image layer of a wide-area image set: its entries, the pool of their
// paths, removing entries and the set's construction and layer list.
#include <algorithm>
#include <cstring>

#include "foundation/qy_profile_values.h"
#include "platform/plat_fs.h"
#include "raster/orv_wai.h"
#include "raster/orv_wimage.h"
#include "raster/orv_wtiff.h"

namespace {

// Shared by all sets in the process. Each callback may be null, so it is tested before it is
// called.
OrvWaiProjectQueries g_projectQueries;

OrvBase* CreateLayer() { return new OrvWaiLayer(); }
OrvBase* CreateSet() { return new OrvWai(); }

}  // namespace

const OrvRuntimeClass OrvWaiLayer::kRuntimeClass = {"OrvWaiLayer", &CreateLayer};
const OrvRuntimeClass OrvWai::kRuntimeClass = {"OrvWai", &CreateSet};

// The whole group of callbacks is replaced, not merged; the returned previous group lets a caller
// put it back.
OrvWaiProjectQueries OrvSetWaiProjectQueries(const OrvWaiProjectQueries& queries) {
  const OrvWaiProjectQueries previous = g_projectQueries;
  g_projectQueries = queries;
  return previous;
}

const OrvWaiProjectQueries& OrvGetWaiProjectQueries() { return g_projectQueries; }

// A null project, or no isNetwork callback, counts as a local project.
bool OrvWaiIsNetworkProject(OrvBase* project) {
  return project != nullptr && g_projectQueries.isNetwork != nullptr && g_projectQueries.isNetwork(project) != 0;
}

// ---- OrvWaiLayer ----

OrvWaiLayer::OrvWaiLayer() = default;
OrvWaiLayer::~OrvWaiLayer() = default;
const OrvRuntimeClass* OrvWaiLayer::GetRuntimeClass() const { return &kRuntimeClass; }

// The pointer goes into m_images, so it must not be kept across a removal or a sort, after which
// it may refer to another entry or to none.
_OrvWaiImage* OrvWaiLayer::GetImage(int index) {
  if (index < 0 || index >= GetImageCount()) return nullptr;
  return &m_images[static_cast<size_t>(index)];
}

const _OrvWaiImage* OrvWaiLayer::GetImage(int index) const {
  if (index < 0 || index >= GetImageCount()) return nullptr;
  return &m_images[static_cast<size_t>(index)];
}

const char16_t* OrvWaiLayer::GetImagePath(const _OrvWaiImage* entry) const {
  if (entry == nullptr) return nullptr;
  return GetPath(static_cast<uint32_t>(entry->f.pathOffset));
}

// The result is an offset into the pool, which entries store in place of a pointer; null text is
// stored as an empty string.
uint32_t OrvWaiLayer::AddPath(const char16_t* text) { return m_pool.AppendString(text ? text : u""); }

const char16_t* OrvWaiLayer::GetPath(uint32_t offset) const { return m_pool.PtrAt(offset); }

// A new path is appended to the pool and the entry's offset moved to it; the former text is not
// removed here. Null text sets the offset to 0 and adds nothing.
void OrvWaiLayer::SetImagePath(_OrvWaiImage* entry, const char16_t* text) {
  if (entry == nullptr) return;
  entry->f.pathOffset = text ? static_cast<int32_t>(AddPath(text)) : 0;
}

// Entries go one by one through RemoveImage so that the owner set also lets go of what it holds
// for their files.
void OrvWaiLayer::ClearImages() {
  if (m_images.empty()) return;
  while (!m_images.empty()) RemoveImage(0);
  // The pool is emptied last because RemoveImage still reads each path from it.
  m_pool.Reset();
  SetModified(1);
}

// The owner set's cached image, TIFF reader and tile store are dropped before the entry is erased,
// since finding them needs its path and index. Later entries move down by one.
int OrvWaiLayer::RemoveImage(int index) {
  if (index < 0 || index >= GetImageCount()) return 0;
  const char16_t* path = GetImagePath(&m_images[static_cast<size_t>(index)]);
  if (path != nullptr && *path != 0 && m_ownerSet != nullptr) {
    m_ownerSet->DropCache(path);
    m_ownerSet->DropTiffReader(path);
    // Stores are kept by the path they were found under.
    m_ownerSet->DropTileStore(FindImageFile(index).c_str());
  }
  m_images.erase(m_images.begin() + index);
  SetModified(1);
  return 1;
}

// Mode 5 sorts by WE, 10 by the stored resolution and 1 by position; any other mode makes all keys
// equal and leaves the order alone. Mode 10 reads the values WaiImageResolution last stored and
// does not work them out.
void OrvWaiLayer::SortImages(int mode) {
  if (m_images.size() < 2) return;
  auto key = [mode](const _OrvWaiImageF& a, const _OrvWaiImageF& b) -> int {
    auto cmp = [](double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (mode == 5) return a.WE < b.WE ? -1 : (a.WE > b.WE ? 1 : 0);
    if (mode == 10) return cmp(a.resolution, b.resolution);
    if (mode != 1) return 0;
    // Grouping by coordinate type first means positions are compared only within one type. Plane
    // and paper entries then go by y before x, degree entries by x before y.
    if (a.coord.Type != b.coord.Type) return a.coord.Type < b.coord.Type ? -1 : 1;
    int c = 0;
    if (a.coord.Type == kCoordPlane) {
      c = cmp(a.coord.RectQP[0].y, b.coord.RectQP[0].y);
      if (c == 0) c = cmp(a.coord.RectQP[0].x, b.coord.RectQP[0].x);
    } else if (a.coord.Type == kCoordDegrees) {
      c = cmp(a.coord.DegQP[0].x, b.coord.DegQP[0].x);
      if (c == 0) c = cmp(a.coord.DegQP[0].y, b.coord.DegQP[0].y);
    } else if (a.coord.Type == kCoordPaper) {
      c = cmp(a.coord.PaperOrigin.y, b.coord.PaperOrigin.y);
      if (c == 0) c = cmp(a.coord.PaperOrigin.x, b.coord.PaperOrigin.x);
    }
    return c;
  };
  // Equal keys keep their storage order.
  std::stable_sort(m_images.begin(), m_images.end(),
                   [&key](const _OrvWaiImage& a, const _OrvWaiImage& b) { return key(a.f, b.f) < 0; });
}

// ---- OrvWai ----

int OrvWai::TiffPartialLoad() {
  // The static local is read from the profile once per process, so a later change of the setting
  // has no effect until a restart.
  static const int value = QyGetProfileInt(u"SystemEnvMgr", u"TiffPartialLoad", 0);
  return value;
}

int OrvWai::AbsPathFirst() {
  static const int value = QyGetProfileInt(u"SystemEnvMgr", u"WaiAbsPathFirst", 0);
  return value;
}

// Starts the set with WaiLayerNum empty layers, 16 by default, and none when the setting is zero
// or negative. They get their project later, through SetOwnerProject.
OrvWai::OrvWai() {
  TiffPartialLoad();
  AbsPathFirst();
  const int count = QyGetProfileInt(u"SystemEnvMgr", u"WaiLayerNum", 16);
  for (int i = 0; i < count; ++i) {
    auto* layer = new OrvWaiLayer();
    layer->SetOwnerSet(this);
    m_layers.push_back(layer);
  }
  m_cacheSizeMb = QyGetProfileInt(u"SystemEnvMgr", u"WaiCache", 128);
}

OrvWai::~OrvWai() {
  // This must come first: it clears image pointers in the layers' entries and the caches of the
  // tile stores, so both must still exist.
  DropCache(nullptr);
  for (OrvWTiff* reader : m_tiffReaders) delete reader;
  for (OrvWImage* store : m_tileStores) delete store;
  for (OrvWaiLayer* layer : m_layers) delete layer;
}

const OrvRuntimeClass* OrvWai::GetRuntimeClass() const { return &kRuntimeClass; }

OrvWaiLayer* OrvWai::GetLayer(int index) const {
  if (index < 0 || index >= GetLayerCount()) return nullptr;
  return m_layers[static_cast<size_t>(index)];
}

// The set takes ownership and deletes the layer in its destructor, so the same layer must not be
// added twice or deleted elsewhere. Returns the new index, or -1 for null.
int OrvWai::AddLayer(OrvWaiLayer* layer) {
  if (layer == nullptr) return -1;
  layer->SetOwnerSet(this);
  layer->SetOwnerProject(GetOwnerProject());
  m_layers.push_back(layer);
  SetModified(1);
  return GetLayerCount() - 1;
}

// The project is passed on to the existing layers; those added later receive it in AddLayer.
void OrvWai::SetOwnerProject(OrvBase* project) {
  OrvBase::SetOwnerProject(project);
  for (OrvWaiLayer* layer : m_layers) layer->SetOwnerProject(project);
}

// A change in any layer counts as a change of the set, so the layers need not report to it.
int OrvWai::IsModified() const {
  if (OrvBase::IsModified()) return 1;
  for (const OrvWaiLayer* layer : m_layers)
    if (layer->IsModified()) return 1;
  return 0;
}
