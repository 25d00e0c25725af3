/*
 * Turns requests on a vector layer into steps that Run hands to the runner, and brings each step's
 * result back to the caller. layer_ points at the layer in both forms of the adapter, while owned_
 * is set only when the adapter must free it. Edits change the layer's records in place; the point
 * and arc edits also stamp the record and set the modified mark, which IsModified reports.
 * SetArcVertices does the work shared by ReplaceArc and MoveArc without calling Run itself, so it
 * has to be called from inside a step.
 */
#include "app/orv_sock_layer_adapter.h"

#include <cstdlib>
#include <cstring>

#include "attrdb/orv_db.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

namespace {

// Node rebuilding that keeps the nodes' attributes and each arc's own node.
constexpr std::uint32_t kNodePassFlags = 0x20 | 0x100;
// A value set shorter than this is refused, and so is one that states a shorter length.
constexpr std::size_t kValueSetHeadBytes = 16;
// The point kind of points added by the server.
constexpr std::uint8_t kAddedPointKind = 1;

// Returns a pointer into the live record, so it is used at once inside the same step. Nodes have
// no case here: Exists answers false and RecordFlags 0 for them, as for a missing record.
std::uint32_t* FlagWord(OrvLayer* layer, int kind, int number) {
  switch (kind) {
    case kOrvKindArc:
      if (OrvArcRecord* arc = layer->GetArc(number, 0)) return &arc->Flag;
      break;
    case kOrvKindPolygon:
      if (OrvPolygonRecord* polygon = layer->GetPolygon(number, 0)) return &polygon->Flag;
      break;
    case kOrvKindPoint:
      if (OrvPointRecord* point = layer->GetPoint(number, 0)) return &point->Flag;
      break;
    default:
      break;
  }
  return nullptr;
}

}  // namespace

OrvSockLayerAdapter::OrvSockLayerAdapter(OrvLayer* layer, std::function<int()> save, Runner runner)
    : layer_(layer), save_(std::move(save)), runner_(std::move(runner)) {}

// Members are initialised in declaration order, layer_ before owned_, so get() runs before the
// move empties the argument. Swapping the two declarations would leave layer_ null.
OrvSockLayerAdapter::OrvSockLayerAdapter(std::unique_ptr<OrvLayer> owned, Runner runner)
    : layer_(owned.get()), owned_(std::move(owned)), runner_(std::move(runner)) {}

// Without a runner the member's own destructor frees the layer on the calling thread.
OrvSockLayerAdapter::~OrvSockLayerAdapter() {
  // A layer of our own goes on the thread that used it.
  if (owned_ && runner_) runner_([this] { owned_.reset(); });
}

std::unique_ptr<OrvSockLayerAdapter> OrvSockLayerAdapter::OpenFile(const std::u16string& path, Runner runner) {
  std::unique_ptr<OrvSockLayerAdapter> adapter;
  // Loads the layer and, on failure, frees it again within the step, so both happen where the
  // runner runs it. The adapter starts without a runner and gets it below, once the call through
  // that runner has returned and it can be moved.
  const auto open = [&] {
    auto layer = std::make_unique<OrvLayer>();
    int code = 0;
    if (layer->OpenFile(path, &code, nullptr)) adapter.reset(new OrvSockLayerAdapter(std::move(layer), nullptr));
  };
  if (runner) runner(open); else open();
  if (adapter) adapter->runner_ = std::move(runner);
  return adapter;
}

// The step refers to locals of this call, so a runner has to finish it before returning; one that
// only queued it would leave dangling references. If a runner drops the step, the caller gets the
// value-initialised result: 0, false or an empty string.
template <class Result, class Work>
Result OrvSockLayerAdapter::Run(Work work) {
  Result result{};
  const std::function<void()> step = [&] { result = work(); };
  if (runner_) runner_(step); else step();
  return result;
}

std::string OrvSockLayerAdapter::BinaryForm() {
  return Run<std::string>([this] {
    QyMemFile file;
    int code = 0;
    if (!layer_->SaveBinary(&file, &code, nullptr)) return std::string();
    std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
    // Saving leaves the position behind the written bytes, so the read has to start from the
    // beginning again.
    file.SeekToBegin();
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
  });
}

void OrvSockLayerAdapter::RecordCounts(std::int32_t counts[4]) {
  Run<int>([&] {
    // The order of the four counts is fixed: arcs, nodes, polygons, points.
    const int kinds[4] = {kOrvKindArc, kOrvKindNode, kOrvKindPolygon, kOrvKindPoint};
    for (int i = 0; i < 4; ++i) counts[i] = layer_->GetCount(kinds[i], 1);
    return 0;
  });
}

bool OrvSockLayerAdapter::Exists(int kind, int number) {
  return Run<bool>([&] { return FlagWord(layer_, kind, number) != nullptr; });
}

std::uint32_t OrvSockLayerAdapter::RecordFlags(int kind, int number) {
  return Run<std::uint32_t>([&] {
    const std::uint32_t* flags = FlagWord(layer_, kind, number);
    return flags ? *flags : 0u;
  });
}

void OrvSockLayerAdapter::SetRecordFlags(int kind, int number, std::uint32_t flags) {
  Run<int>([&] { return layer_->SetRecordFlags(kind, number, 0xFFFFFFFFu, flags); });
}

void OrvSockLayerAdapter::UpdatePoint(int number, const OrvSockVertex& at) {
  Run<int>([&] {
    // A failed move leaves the time stamp and the modified mark alone.
    if (!layer_->MovePoint(number, _FPOINT{at.x, at.y, at.z})) return 0;
    layer_->StampRecord(kOrvKindPoint, number, 0);
    layer_->SetModified(1);
    return 1;
  });
}

bool OrvSockLayerAdapter::SetArcVertices(int a, const std::vector<OrvSockVertex>& vertices, bool nodePass) {
  OrvArcRecord* arc = layer_->GetArc(a, 0);
  if (arc == nullptr || vertices.empty()) return false;
  // A vertex takes three doubles, 24 bytes. Going from 5 vertices to 3 needs 72 of 120 bytes and
  // keeps the buffer; going from 5 to 8 needs 192 and reallocates. A negative count is taken as 0.
  const std::size_t oldBytes = static_cast<std::size_t>(std::max(arc->PointCount, 0)) * 3 * sizeof(double);
  const std::size_t newBytes = vertices.size() * 3 * sizeof(double);
  if (newBytes > oldBytes || arc->AP == nullptr) {
    void* grown = layer_->ReallocVertexBuffer(arc->AP, oldBytes, newBytes);
    // Nothing has been assigned yet, so the arc keeps its old pointer and count.
    if (grown == nullptr) return false;
    arc->AP = static_cast<double*>(grown);
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    arc->AP[3 * i] = vertices[i].x;
    arc->AP[3 * i + 1] = vertices[i].y;
    arc->AP[3 * i + 2] = vertices[i].z;
  }
  // The count goes in before the bounds are updated, so that the bounds are taken from the new
  // vertices.
  arc->PointCount = static_cast<std::int32_t>(vertices.size());
  layer_->StampRecord(kOrvKindArc, a, 0);
  layer_->UpdateArcBounds(arc);
  layer_->SetModified(1);
  if (nodePass) layer_->RebuildNodes(kNodePassFlags, nullptr);
  return true;
}

void OrvSockLayerAdapter::ReplaceArc(int arc, const std::vector<OrvSockVertex>& vertices, bool nodePass) {
  Run<int>([&] {
    // The result is dropped: a missing arc or an empty list changes nothing, and the caller is not
    // told.
    SetArcVertices(arc, vertices, nodePass);
    return 0;
  });
}

void OrvSockLayerAdapter::MoveArc(int a, double dx, double dy) {
  Run<int>([&] {
    std::vector<_FPOINT> points;
    if (!layer_->GetArcVertices(a, points)) return 0;
    std::vector<OrvSockVertex> moved;
    for (const _FPOINT& p : points) moved.push_back({p.x + dx, p.y + dy, p.z});
    // The arc's curve goes along and takes the arc's new time stamp, unless
    // the arc was already reshaped since the curve was made: such a curve
    // stays out of date.
    const bool curveCurrent = layer_->GetArcColorMap(a, 0) != nullptr;
    if (!SetArcVertices(a, moved, true)) return 0;
    // Looked up after the rewrite, because TM has to be the stamp that SetArcVertices has just
    // set.
    const OrvArcRecord* arc = layer_->GetArc(a, 0);
    if (curveCurrent && arc != nullptr) layer_->GetColorMap()->Offset(a, dx, dy, static_cast<std::uint32_t>(arc->TM));
    return 1;
  });
}

int OrvSockLayerAdapter::AddArc(const std::vector<OrvSockVertex>& vertices) {
  return Run<int>([&] {
    std::vector<_FPOINT> points;
    for (const OrvSockVertex& v : vertices) points.push_back({v.x, v.y, v.z});
    return layer_->AddArc(points.data(), static_cast<int>(points.size()), 0, 0);
  });
}

int OrvSockLayerAdapter::AddPoint(const OrvSockVertex& at) {
  return Run<int>([&] {
    const _FPOINT p{at.x, at.y, at.z};
    return layer_->AddPoint(kAddedPointKind, &p, 0);
  });
}

int OrvSockLayerAdapter::AddPolygon(int arc) {
  return Run<int>([&] {
    // 0 stands for no polygon added, so a number below 1 is answered without asking the layer.
    if (arc < 1) return 0;
    const std::int32_t arcs[1] = {arc};
    return layer_->AddPolygon(arcs, 1, 0, 0, 0);
  });
}

bool OrvSockLayerAdapter::Delete(int kind, int number) {
  return Run<bool>([&] {
    switch (kind) {
      case kOrvKindArc: return layer_->DeleteArc(number) != 0;
      case kOrvKindPolygon: return layer_->DeletePolygon(number) != 0;
      case kOrvKindPoint: return layer_->DeletePoint(number) != 0;
      // Nodes, like unknown kinds, cannot be deleted through here.
      default: return false;
    }
  });
}

void OrvSockLayerAdapter::ApplyValueSet(int kind, int number, const std::string& valueSet) {
  // The set's own length must lie within the bytes the message carried.
  if (valueSet.size() < kValueSetHeadBytes) return;
  std::uint32_t total = 0;
  // The length sits in bytes 4 to 7 and is copied out because the string's data need not be
  // aligned for a 32-bit read. With 40 bytes received, a stated length of 32 passes, while 12 and
  // 48 are refused. The table is given only a pointer, so this check is its only bound from here.
  std::memcpy(&total, valueSet.data() + 4, 4);
  if (total < kValueSetHeadBytes || total > valueSet.size()) return;
  Run<int>([&] {
    OrvDb* table = layer_->GetKindDb(kind);
    if (table == nullptr) return 0;
    const int applied = table->ApplyValueSet(number, reinterpret_cast<const std::uint8_t*>(valueSet.data()));
    if (applied) layer_->SetModified(1);
    return applied;
  });
}

bool OrvSockLayerAdapter::IsModified() {
  return Run<bool>([this] { return layer_->IsModified() != 0; });
}

int OrvSockLayerAdapter::Save() {
  return Run<int>([this] {
    // Only an adapter on a borrowed layer can have a save function; otherwise the layer is written
    // back to its own path.
    if (save_) return save_();
    int code = 0;
    return layer_->SaveFile(layer_->GetPathName(), &code, nullptr);
  });
}
