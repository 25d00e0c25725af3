// OrvEShape: the element list with its holes, the layers, moves, attaching
// to a project and the rendering parameters.
#include "shapes/orv_eshape.h"

#include <algorithm>

#include "core/orv_object_registry.h"
#include "foundation/qy_number_format.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"

namespace {

constexpr int kPlaneRectangular = 1;
constexpr int kJgd2000 = 1;

// The registry is built on first use, so it exists before the first object registers, whatever the
// order of static initialisation.
OrvObjectRegistry<OrvEShape>& Registry() {
  static OrvObjectRegistry<OrvEShape> registry;
  return registry;
}

OrvBase* CreateEShape() { return new OrvEShape(); }

}  // namespace

const OrvRuntimeClass OrvEShape::kRuntimeClass = {"OrvEShape", &CreateEShape};

EShapeLayer::EShapeLayer() {
  line.type = 0;
  fill.type = 0;
  text.bylayer = 0;
  point.bylayer = 0;
}

// The id has to be registered first because the title contains it. One slot is made at once so
// that index 0 exists and stays unused. CreateLayer marks the object modified through AddLayer, so
// ClearModified must stay last.
OrvEShape::OrvEShape() {
  SetCoordType(kPlaneRectangular);
  SetDatum(kJgd2000);
  const int id = Registry().Register(this);
  OrvBase::SetObjectId(id);
  SetTitle((u"EShape-" + QyFormatDouble(id, 0)).c_str());
  m_slots.resize(1);
  CreateLayer(0, u"default");
  ClearModified();
}

OrvEShape::~OrvEShape() { Registry().Unregister(GetObjectId(), this); }

const OrvRuntimeClass* OrvEShape::GetRuntimeClass() const { return &kRuntimeClass; }

OrvEShape* OrvEShape::FindById(int id) { return Registry().Find(id); }

OrvEShapeElm* OrvEShape::GetElement(int n) const {
  if (n < 1 || n > m_count) return nullptr;
  OrvEShapeElm* e = m_slots[static_cast<size_t>(n)].get();
  return e && e->Type != 0 ? e : nullptr;
}

// The limit is the capacity, not the count, so slots past the last element can be reached too;
// filling one does not raise the count.
std::unique_ptr<OrvEShapeElm>* OrvEShape::GetElementSlot(int n) {
  if (n < 1 || n >= GetCapacity()) return nullptr;
  return &m_slots[static_cast<size_t>(n)];
}

// The highest index needed is m_count + wanted, hence the strict comparison. A new object (count
// 0, capacity 1) asking for one slot grows to 0 + 1 + 1 + 256 = 258, and later growth more than
// doubles the capacity. If that much memory is refused, a small extension is tried; a failed
// resize leaves the list as it was.
bool OrvEShape::MakeRoom(int wanted) {
  const int capacity = GetCapacity();
  if (m_count + wanted < capacity) return true;
  try {
    m_slots.resize(static_cast<size_t>(m_count + wanted + capacity + 256));
  } catch (const std::bad_alloc&) {
    try {
      m_slots.resize(static_cast<size_t>(m_count + wanted + 4));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  return true;
}

// On a refusal the element is freed with the parameter and the count stays as it was. New elements
// go behind the last index, so holes left by removals are not filled again.
int OrvEShape::AddElement(std::unique_ptr<OrvEShapeElm> element) {
  if (!element || !MakeRoom(1)) return 0;
  element->RecomputeCache();
  m_slots[static_cast<size_t>(++m_count)] = std::move(element);
  return m_count;
}

// m_count is left alone, which keeps the other indexes valid. The answer is 1 for a slot that was
// already empty too, and *taken then becomes null. Without destroy and without taken, the element
// is freed on return.
int OrvEShape::RemoveElement(int n, int destroy, std::unique_ptr<OrvEShapeElm>* taken) {
  if (n < 1 || n > m_count) return 0;
  std::unique_ptr<OrvEShapeElm> element = std::move(m_slots[static_cast<size_t>(n)]);
  if (!destroy && taken) *taken = std::move(element);
  SetModified(1);
  return 1;
}

int OrvEShape::MoveElement(int from, int to, int record) {
  if (from < 1 || from > m_count) return 0;
  // With 5 elements, to = 0 gives 1, while -1 and 9 both give 5.
  const int target = (to < 0 || to > m_count) ? m_count : (to == 0 ? 1 : to);
  if (from == target) return 0;
  // The table maps each old index to its new one. With 5 elements, moving 2 to 4 gives 0, 1, 4, 2,
  // 3, 5: elements 3 and 4 step down by one and element 2 lands on 4. Slots and table must
  // describe the same shift, or groups and Par would point at the wrong elements.
  std::vector<int> table(static_cast<size_t>(m_count) + 1);
  for (int i = 0; i <= m_count; ++i) table[static_cast<size_t>(i)] = i;
  auto first = m_slots.begin();
  if (from < target) {
    std::rotate(first + from, first + from + 1, first + target + 1);
    for (int i = from + 1; i <= target; ++i) table[static_cast<size_t>(i)] = i - 1;
  } else {
    std::rotate(first + target, first + from, first + from + 1);
    for (int i = target; i < from; ++i) table[static_cast<size_t>(i)] = i + 1;
  }
  table[static_cast<size_t>(from)] = target;
  // Values outside 0..m_count are left untouched, and 0 maps to itself.
  const auto remap = [&](int32_t& index) {
    if (index >= 0 && index <= m_count) index = table[static_cast<size_t>(index)];
  };
  for (int i = 1; i <= m_count; ++i) {
    OrvEShapeElm* e = GetElement(i);
    if (!e) continue;
    if (e->Type == OrvEShapeElm::kGroup)
      for (int32_t& m : static_cast<OrvEShapeGroup*>(e)->Members) remap(m);
    remap(e->Par);
  }
  // The clamped target is recorded, not the caller's value, so the history holds a real index.
  // Undo comes back through OrvEShapeMoveForUndo with record 0; otherwise undoing a move would add
  // a new history entry.
  if (record)
    if (auto* project = dynamic_cast<OrvMgr*>(GetOwnerProject())) project->UndoSaveEShapeMove(GetObjectId(), from, target);
  SetModified(1);
  return 1;
}

int OrvEShapeMoveForUndo(int objectId, int from, int to) {
  OrvEShape* shape = OrvFindEShapeById(objectId);
  return shape ? shape->MoveElement(from, to, 0) : 0;
}

// If a uID occurs twice, the lowest index wins. 0 can mean "not found" because slot 0 holds no
// element.
int OrvEShape::FindElementByUid(uint64_t uid) const {
  for (int i = 1; i <= m_count; ++i) {
    const OrvEShapeElm* e = m_slots[static_cast<size_t>(i)].get();
    if (e && e->uID == uid) return i;
  }
  return 0;
}

int OrvEShape::GetElementBounds(int n, QyDRect* rect) const {
  OrvEShapeElm* e = GetElement(n);
  return e ? e->GetBounds(rect) : 0;
}

EShapeLayer* OrvEShape::GetLayer(int i) const {
  return i >= 0 && i < GetLayerCount() ? m_layers[static_cast<size_t>(i)].get() : nullptr;
}

EShapeLayer* OrvEShape::FindLayerById(uint32_t id) const {
  for (const auto& layer : m_layers)
    if (layer->id == id) return layer.get();
  return nullptr;
}

EShapeLayer* OrvEShape::LayerOf(const OrvEShapeElm& element) const {
  EShapeLayer* layer = FindLayerById(element.Layer);
  return layer ? layer : GetLayer(0);
}

EShapeLayer* OrvEShape::AddLayer(std::unique_ptr<EShapeLayer> layer) {
  m_layers.push_back(std::move(layer));
  SetModified(1);
  return m_layers.back().get();
}

EShapeLayer* OrvEShape::CreateLayer(uint32_t id, const char16_t* title) {
  if (!title) return nullptr;
  auto layer = std::make_unique<EShapeLayer>();
  layer->id = id;
  layer->title = title;
  return AddLayer(std::move(layer));
}

// Layers match by exact title, and the id in read is not used: an existing layer keeps its own and
// a new one gets the highest id plus one, so ids 0 and 4 lead to 5. The match also lets a stored
// "default" layer fill the one made by the constructor instead of adding a second.
EShapeLayer* OrvEShape::MergeLayer(const EShapeLayer& read) {
  EShapeLayer* target = nullptr;
  for (const auto& layer : m_layers)
    if (layer->title == read.title) {
      target = layer.get();
      break;
    }
  if (!target) {
    uint32_t next = 0;
    for (const auto& layer : m_layers) next = std::max(next, layer->id + 1);
    target = CreateLayer(next, read.title.c_str());
  }
  target->line = read.line, target->fill = read.fill, target->text = read.text, target->point = read.point;
  target->refscale = read.refscale, target->status = read.status, target->keys = read.keys;
  return target;
}

RenderParams* OrvEShape::FindRenderParams() const {
  const std::u16string title = GetTitle();
  // Both titles are tried in one project before the next is asked, so an "EShape" entry of the
  // owner wins over an entry with this object's title in the active project.
  const auto search = [&](OrvMgr* project) -> RenderParams* {
    if (!project) return nullptr;
    RenderParams* found = project->FindRenderParamsInFolders(title.c_str());
    return found ? found : project->FindRenderParamsInFolders(u"EShape");
  };
  if (RenderParams* found = search(dynamic_cast<OrvMgr*>(GetOwnerProject()))) return found;
  return search(OrvGetActiveProject());
}

void OrvEShape::SetOwnerProject(OrvBase* project) {
  OrvBase::SetOwnerProject(project);
  if (project) OnAttachProject(project);
}

void OrvEShape::SetModified(int modified) { OrvBase::SetModified(modified); }

void OrvEShape::OnAttachProject(OrvBase* project) {
  auto* mgr = dynamic_cast<OrvMgr*>(project);
  if (OrvLayer* layer = mgr ? mgr->GetCurrentLayer() : nullptr) {
    if (layer->GetSystemKind() != GetSystemKind()) {
      int zone = 0;
      // A point that fails either step keeps its old coordinates, and z is carried over unchanged.
      // zone lives outside the lambda, so whatever FromLonLat leaves in it is passed on to the
      // next point.
      const auto convert = [&](_FPOINT& p) {
        _FPOINT lonLat, out;
        if (ToLonLat(p, lonLat) && layer->FromLonLat(lonLat, out, zone)) p = _FPOINT(out.x, out.y, p.z);
      };
      for (int i = 1; i <= m_count; ++i) {
        OrvEShapeElm* e = GetElement(i);
        if (!e) continue;
        switch (e->Type) {
          case OrvEShapeElm::kPolyline:
          case OrvEShapeElm::kArrowLine:
          case OrvEShapeElm::kPolygon:
          case OrvEShapeElm::kEllipse:
            for (_FPOINT& p : static_cast<OrvEShapeCurveElm*>(e)->Points) convert(p);
            break;
          case OrvEShapeElm::kText:
            convert(static_cast<OrvEShapeText*>(e)->Position);
            break;
          case OrvEShapeElm::kPoint:
            convert(static_cast<OrvEShapePoint*>(e)->Position);
            break;
          default:
            break;
        }
      }
    }
    // The block may be replaced only after the loop above, since ToLonLat has to read the points
    // in the object's old system.
    SetBlock(layer->GetBlock());
  }
  // This pass runs without a current layer too. It follows the conversion so that caches are
  // computed from the final coordinates.
  for (int i = 1; i <= m_count; ++i) {
    OrvEShapeElm* e = GetElement(i);
    if (!e) continue;
    e->RecomputeCache();
    if (e->Type != OrvEShapeElm::kGroup) continue;
    auto* group = static_cast<OrvEShapeGroup*>(e);
    // A group must not list itself, or a walk through its members would come back to it. Going
    // backwards keeps the indexes still to be checked valid after an erase.
    for (size_t k = group->Members.size(); k-- > 0;)
      if (group->Members[k] == i) group->Members.erase(group->Members.begin() + static_cast<std::ptrdiff_t>(k));
    group->OwnerId = GetObjectId();
  }
}
