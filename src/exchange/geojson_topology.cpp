// TopoJSON: shared arcs decoded once (deltas only in a quantized topology,
// one with a "transform"), geometries queued by arc index during the walk,
// then assembled into layer arcs, polygons and unions, with nodes merged
// where arcs meet.
#include <algorithm>
#include <map>
#include <string>

#include "crs/coord_info.h"
#include "exchange/geojson_import.h"
#include "exchange/geojson_json_values.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

using namespace geojson_values;

namespace {

// Arc indices are integers of the 32-bit kind; anything else is passed over.
bool ArcIndexOf(const element& value, int32_t* index) {
  if (value.type() != element_type::INT64) return false;
  const int64_t v = int64_t(value);
  if (v < kIntegerMin || v > kIntegerMax) return false;
  *index = static_cast<int32_t>(v);
  return true;
}

// Text and null count as 0, so a malformed coordinate keeps its position in the arc; in a
// quantized arc it means no movement on that axis.
double DoubleOf(const element& value) {
  if (value.type() == element_type::BOOL) return bool(value) ? 1 : 0;
  return IsNumber(value) ? NumberOf(value) : 0;
}

// Members sorted by name, as the walk visits them (from the last name).
std::vector<std::pair<std::string_view, element>> SortedMembers(const element& value) {
  std::vector<std::pair<std::string_view, element>> members;
  for (auto field : object(value)) {
    // A repeated name keeps its last value: {"b":1,"a":2,"b":3} gives a = 2, b = 3. The names are
    // views into the parsed document, which must outlive the list.
    bool replaced = false;
    for (auto& kept : members)
      if (kept.first == field.key) kept.second = field.value, replaced = true;
    if (!replaced) members.emplace_back(field.key, field.value);
  }
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return members;
}

}  // namespace

void GeoJsonImport::ReadTransform(const element& transform) {
  if (!transform.is_object()) return;
  // The shared ReadPosition runs with topology_ off for these two pairs, and the caller's value is
  // put back afterwards.
  const bool wasTopology = topology_;
  topology_ = false;
  element value;
  if (Member(transform, "scale", value) && value.is_array()) ReadPosition(array(value), scale_);
  if (Member(transform, "translate", value) && value.is_array()) ReadPosition(array(value), translate_);
  topology_ = wasTopology;
  // Set even when scale or translate is missing, in which case that member keeps its earlier
  // value. ReadArcs takes positions as deltas on the strength of this flag, so the transform has
  // to be read first.
  hasTransform_ = true;
}

int GeoJsonImport::ReadArcs(const element& arcs) {
  if (!arcs.is_array()) return 0;
  int32_t index = 0;
  double lastX = 0, lastY = 0;
  for (element arc : array(arcs)) {
    // Counted before the kind is checked: an entry that is no array still uses up its index, and
    // the arcs after it keep the numbers by which geometries refer to them.
    const int32_t i = index++;
    if (!arc.is_array()) continue;
    Ring vertices;
    size_t j = 0;
    for (element position : array(arc)) {
      const size_t at = j++;
      if (!position.is_array() || array(position).size() < 2) continue;
      const array p(position);
      double x = DoubleOf(p.at(0).value()), y = DoubleOf(p.at(1).value());
      const double z = p.size() > 2 ? DoubleOf(p.at(2).value()) : 0;
      // Quantized arcs are deltas from their predecessor after the first
      // position; an arc of a topology without a transform is absolute.
      if (hasTransform_ && at > 0) {
        x += lastX;
        y += lastY;
      }
      // The running sum stays in the quantized units, before scale and translate; summing the
      // transformed values would add the translation again at each vertex.
      lastX = x;
      lastY = y;
      // With scale 0.5 and translate 10 on both axes, the positions [4,2],[2,-1] sum to (4,2) and
      // (6,1) and become (12,11) and (13,10.5).
      _FPOINT vertex(x * scale_.x + translate_.x, y * scale_.y + translate_.y);
      // z is taken as given, neither summed nor scaled.
      vertex.z = z;
      vertices.push_back(vertex);
    }
    // Stored even when no vertex was usable, so the index still has an entry in the table.
    arcTable_[i] = std::move(vertices);
  }
  return static_cast<int>(arcTable_.size());
}

int GeoJsonImport::ReadArcIndices1(const element& value, std::vector<int32_t>& out) {
  if (!value.is_array()) return 0;
  for (element item : array(value)) {
    int32_t index;
    if (ArcIndexOf(item, &index)) out.push_back(index);
  }
  // The size of the whole output list, so a caller handing in an empty list can read 0 as "nothing
  // usable".
  return static_cast<int>(out.size());
}

int GeoJsonImport::ReadArcIndices2(const element& value, std::vector<std::vector<int32_t>>& out) {
  if (!value.is_array()) return 0;
  for (element item : array(value)) {
    std::vector<int32_t> list;
    // An item without a usable index adds no list, so the result can be shorter than the JSON
    // array.
    if (ReadArcIndices1(item, list)) out.push_back(std::move(list));
  }
  return static_cast<int>(out.size());
}

int GeoJsonImport::ReadArcIndices3(const element& value, std::vector<std::vector<std::vector<int32_t>>>& out) {
  if (!value.is_array()) return 0;
  for (element item : array(value)) {
    std::vector<std::vector<int32_t>> rings;
    if (ReadArcIndices2(item, rings)) out.push_back(std::move(rings));
  }
  return static_cast<int>(out.size());
}

// Queues instead of building, because the layer's arc numbers exist only once AssembleTopology has
// added the arcs. Every part gets its own copy of the attributes, and types other than the four
// handled here queue nothing.
void GeoJsonImport::QueueTopoArcs(std::string_view type, const element& arcs, const GeoJsonPropList& list) {
  auto queueLine = [&](std::vector<int32_t> indices, int32_t group) {
    if (indices.empty()) return;
    lineQueue_.push_back(TopoItem{group, list, std::move(indices), {}});
  };
  auto queuePolygon = [&](std::vector<std::vector<int32_t>> rings, int32_t group) {
    if (rings.empty()) return;
    polygonQueue_.push_back(TopoItem{group, list, {}, std::move(rings)});
  };
  if (type == "MultiPolygon") {
    std::vector<std::vector<std::vector<int32_t>>> polygons;
    if (!ReadArcIndices3(arcs, polygons)) return;
    // Group 0 means a single part that needs no union. Two or more parts share a fresh number from
    // 1 up and are pushed one after another, which AssembleTopology relies on to see where a group
    // ends.
    const int32_t group = polygons.size() >= 2 ? ++polygonGroups_ : 0;
    for (auto& rings : polygons) queuePolygon(std::move(rings), group);
  } else if (type == "Polygon") {
    std::vector<std::vector<int32_t>> rings;
    if (ReadArcIndices2(arcs, rings)) queuePolygon(std::move(rings), 0);
  } else if (type == "MultiLineString") {
    std::vector<std::vector<int32_t>> parts;
    if (!ReadArcIndices2(arcs, parts)) return;
    const int32_t group = parts.size() >= 2 ? ++lineGroups_ : 0;
    for (auto& part : parts) queueLine(std::move(part), group);
  } else if (type == "LineString") {
    std::vector<int32_t> indices;
    if (ReadArcIndices1(arcs, indices)) queueLine(std::move(indices), 0);
  }
}

void GeoJsonImport::ReadTopoObjects(const element& value) {
  if (!value.is_object()) return;
  element typeValue;
  std::string type;
  if (Member(value, "type", typeValue)) {
    std::string_view text;
    type = typeValue.get(text) == simdjson::SUCCESS ? std::string(text) : std::string();
  }
  const auto members = SortedMembers(value);
  // An object without a textual type is taken as a container of named objects, and its members are
  // walked in turn.
  if (type.empty()) {
    for (auto it = members.rbegin(); it != members.rend(); ++it) ReadTopoObjects(it->second);
    return;
  }
  GeoJsonPropList list;
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    if (it->first == "type") continue;
    const element& item = it->second;
    const element_type kind = item.type();
    // Only plain values directly on the object become attributes here; nested ones are passed
    // over.
    if (kind == element_type::NULL_VALUE || kind == element_type::ARRAY || kind == element_type::OBJECT) continue;
    if (IsNumber(item)) {
      int64_t integer = 0;
      const int numberKind = NumberKind(item, &integer);
      if (numberKind == GeoJsonPropValue::kUnsigned) continue;
    }
    ReadProperty(item, it->first, list);
  }
  element member;
  // The order is fixed whatever the text has: the coordinate system first, then child geometries,
  // then the object's own arcs.
  if (Member(value, "crs", member) && member.is_object()) ReadCrs(member);
  if (Member(value, "geometries", member) && member.type() != element_type::NULL_VALUE) ReadGeometry(member, list);
  if (Member(value, "arcs", member) && member.is_array()) QueueTopoArcs(type, member, list);
}

// Arcs go in first, since lines and polygons refer to their layer numbers; then lines, polygons
// and unions, and last the nodes and links that need the finished geometry.
void GeoJsonImport::AssembleTopology() {
  std::map<int32_t, int> arcNumbers;
  for (const auto& [index, vertices] : arcTable_)
    arcNumbers[index] = layer_->AddArc(vertices.data(), static_cast<int>(vertices.size()), 0, 0);
  auto arcOf = [&](int32_t index) {
    // A negative index means the arc run backwards, written as the bitwise complement: -1 is arc
    // 0, -3 is arc 2. An index without an arc answers 0, which the callers skip.
    auto found = arcNumbers.find(index >= 0 ? index : ~index);
    return found == arcNumbers.end() ? 0 : found->second;
  };

  OrvDb* arcTable = layer_->GetKindDb(kOrvKindArc);
  std::vector<int32_t> members;
  int32_t group = 0;
  auto closeGroup = [&](int kind, int32_t next) {
    // A group left with one member, after unknown arcs or failed polygons were skipped, gets no
    // union.
    if (members.size() > 1) layer_->AddUnion(kind, 1, static_cast<int>(members.size()), members.data());
    members.clear();
    group = next;
  };
  for (const TopoItem& item : lineQueue_) {
    if (item.group != group) closeGroup(kOrvKindArc, item.group);
    for (int32_t index : item.indices) {
      const int arc = arcOf(index);
      if (arc == 0) continue;
      WriteRecord(arcTable, arc, item.attributes);
      if (group > 0) members.push_back(arc);
    }
  }
  // Ends the last line group and returns to group 0. Lines and polygons are numbered separately,
  // so line group 1 would otherwise run on into polygon group 1.
  closeGroup(kOrvKindArc, 0);

  OrvDb* polygonTable = layer_->GetKindDb(kOrvKindPolygon);
  for (const TopoItem& item : polygonQueue_) {
    if (item.group != group) closeGroup(kOrvKindPolygon, item.group);
    // The first ring is the outer one; the later rings are added under its number and flagged as
    // holes.
    int parent = 0;
    for (size_t r = 0; r < item.rings.size(); ++r) {
      std::vector<int32_t> signedArcs;
      for (int32_t index : item.rings[r]) {
        const int arc = arcOf(index);
        // The sign carries the direction: if topology arc 2 became layer arc 7, index 2 gives 7
        // and index -3 gives -7.
        if (arc != 0) signedArcs.push_back(index >= 0 ? arc : -arc);
      }
      if (signedArcs.empty()) continue;
      const int polygon =
          layer_->AddPolygon(signedArcs.data(), static_cast<int>(signedArcs.size()), 0, r == 0 ? 0 : parent, 0);
      if (polygon <= 0) continue;
      if (r == 0) parent = polygon;
      else layer_->SetRecordFlags(kOrvKindPolygon, polygon, 0, kOrvFlagHole);
      WriteRecord(polygonTable, polygon, item.attributes);
      // Holes are collected too, so the union lists them beside the outer rings.
      if (group > 0) members.push_back(polygon);
    }
  }
  closeGroup(kOrvKindPolygon, 0);

  // Nodes meet within the quantization step; an unquantized topology keeps
  // the layer's own tolerance, in its own units.
  CoordBlock& block = layer_->Block();
  // The coarser of the two axis steps; abs because a scale may be negative, as with a y axis that
  // runs downwards.
  const double step = std::max(std::abs(scale_.x), std::abs(scale_.y));
  if (hasTransform_) {
    block.Tolerance = 2 * step;
    block.ToleranceFixed = 1;
  }
  layer_->RebuildNodes(0, nullptr);
  layer_->UpdateBounds();
  layer_->LinkArcsToPolygons(0);
  // The doubled value served the node, bounds and link passes above and is now halved for later
  // use: scales 0.001 and 0.002 give 0.004 during them and 0.002 afterwards.
  if (hasTransform_) block.Tolerance = step;
}
