/*
 * Keeps curves in a map by arc number, checks them against the point count their kind needs, and
 * converts them to and from a fixed byte layout. Set and Add admit only valid curves, while Read
 * stores whatever decodes, so RemoveStale is where invalid ones from a file drop out. The arc
 * number is held twice, as map key and in the curve, and storing and renumbering keep both equal.
 * Buffer and file forms share the same head and point helpers, so a layout change must touch the
 * storing and loading side together.
 */
#include "core/orv_arc_curve_set.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <utility>

#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "geometry/qy_arc_curves.h"
#include "platform/plat_file.h"

int OrvArcCurve::MinimumPoints(int kind) {
  switch (kind) {
    case kOrvCurveFitted:
    case kOrvCurveSpline:
    // Kinds 3 and 11 have no enumerator but are accepted, so both remain storable.
    case 3:
    case kOrvCurveArc:
    case kOrvCurveEllipse:
      return 4;
    case kOrvCurveCircle:
      return 2;
    case 11:
    case kOrvCurveThreePoint:
      return 3;
    case kOrvCurveEllipticArc:
      return 6;
    default:
      return 0;
  }
}

bool OrvArcCurve::IsValid() const {
  const int least = MinimumPoints(kind);
  // Without the test for least above 0, an unknown kind would pass with any number of points,
  // since its minimum is 0. An arc of kind 12 fails with 3 points and passes with 4.
  return least > 0 && points.size() >= static_cast<size_t>(least);
}

int OrvArcCurve::Interpolate(QyArray<_FPOINT, const _FPOINT&>& out, double step, int segments) const {
  return QySplineCurve(points.data(), static_cast<int>(points.size()), out, step, segments);
}

namespace {

// Set and Offset come through here, so neither can store a stamp of 0; SetAllTimes stores its
// value as given, 0 included.
uint32_t TimeOrNow(uint32_t time) { return time != 0 ? time : static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace

bool OrvArcCurveSet::Set(int arc, const _FPOINT* points, int count, int kind, uint32_t time) {
  std::vector<_FPOINT> list;
  // A null pointer or a count of 0 or less leaves the list empty, which no kind accepts, so such a
  // call removes the arc's curve.
  if (points != nullptr && count > 0) list.assign(points, points + count);
  return Set(arc, std::move(list), kind, time);
}

bool OrvArcCurveSet::Set(int arc, std::vector<_FPOINT>&& points, int kind, uint32_t time) {
  // Arcs made one after another come in rising numbers: past the last one
  // the place is the end, without a search.
  OrvArcCurve& curve = m_curves.empty() || arc > m_curves.rbegin()->first
                           ? m_curves.emplace_hint(m_curves.end(), arc, OrvArcCurve())->second
                           : m_curves[arc];
  curve.arc = arc;
  curve.kind = kind;
  curve.time = TimeOrNow(time);
  curve.points = std::move(points);
  if (curve.IsValid()) return true;
  // The entry was already overwritten above, so an earlier curve cannot be restored. The reference
  // `curve` dangles after this erase and must not be used again.
  m_curves.erase(arc);
  return false;
}

const OrvArcCurve* OrvArcCurveSet::Find(int arc) const {
  // An arc numbered past the last definition (a layer being filled stamps
  // each new arc) is answered without a search.
  if (m_curves.empty() || arc > m_curves.rbegin()->first) return nullptr;
  const auto it = m_curves.find(arc);
  return it == m_curves.end() ? nullptr : &it->second;
}

const OrvArcCurve* OrvArcCurveSet::FindCurrent(int arc, uint32_t time) const {
  const OrvArcCurve* curve = Find(arc);
  // Equal stamps count as current: a curve stamped 100 answers for an arc stamped 100, but not for
  // one stamped 101.
  return curve != nullptr && curve->time >= time ? curve : nullptr;
}

bool OrvArcCurveSet::Offset(int arc, double dx, double dy, uint32_t time) {
  const auto it = m_curves.find(arc);
  if (it == m_curves.end()) return false;
  // Every point moves, centres and axis ends too, so the curve keeps its shape; z stays as it was.
  for (_FPOINT& p : it->second.points) {
    p.x += dx;
    p.y += dy;
  }
  it->second.time = TimeOrNow(time);
  return true;
}

namespace {

// The stored head of one curve, written and read from one place.
void StoreHead(const OrvArcCurve& c, uint8_t* head) {
  // Clears the reserved bytes 24 to 31, which no later line writes, so equal curves give equal
  // bytes.
  std::memset(head, 0, OrvArcCurve::kHeadSize);
  orv_le::PutI32(head, OrvArcCurve::kMagic);
  orv_le::PutI32(head + 4, c.arc);
  orv_le::PutI32(head + 8, c.kind);
  orv_le::PutI32(head + 12, static_cast<int32_t>(c.time));
  orv_le::PutI32(head + 16, static_cast<int32_t>(c.points.size()));
  orv_le::PutI32(head + 20, c.flag);
}

// False for a foreign magic or a negative count.
bool LoadHead(const uint8_t* head, OrvArcCurve* c, int32_t* count) {
  if (orv_le::GetI32(head) != OrvArcCurve::kMagic) return false;
  c->arc = orv_le::GetI32(head + 4);
  c->kind = orv_le::GetI32(head + 8);
  c->time = static_cast<uint32_t>(orv_le::GetI32(head + 12));
  *count = orv_le::GetI32(head + 16);
  c->flag = static_cast<uint8_t>(orv_le::GetI32(head + 20));
  // The count must not be negative, because callers turn it into a size_t, where -1 would become a
  // huge size.
  return *count >= 0;
}

void StorePoints(const std::vector<_FPOINT>& points, uint8_t* out) {
  for (const _FPOINT& p : points) {
    orv_le::PutF64(out, p.x);
    orv_le::PutF64(out + 8, p.y);
    orv_le::PutF64(out + 16, p.z);
    out += 24;
  }
}

void LoadPoints(const uint8_t* in, int32_t count, std::vector<_FPOINT>* points) {
  points->resize(static_cast<size_t>(count));
  for (_FPOINT& p : *points) {
    p = _FPOINT(orv_le::GetF64(in), orv_le::GetF64(in + 8), orv_le::GetF64(in + 16));
    in += 24;
  }
}

// Points a file could hold at most from its current position.
int64_t PointsLeft(CFile* file) {
  // One stored point takes 24 bytes, three doubles of 8; a remainder of 100 bytes can therefore
  // hold 4 points.
  return static_cast<int64_t>((file->GetLength() - file->GetPosition()) / 24);
}

}  // namespace

size_t OrvArcCurve::ToBuffer(uint8_t* buffer) const {
  StoreHead(*this, buffer);
  StorePoints(points, buffer + kHeadSize);
  return StoredSize();
}

bool OrvArcCurve::FromBuffer(const uint8_t* buffer, size_t length) {
  if (buffer == nullptr || length < static_cast<size_t>(kHeadSize)) return false;
  OrvArcCurve c;
  int32_t count = 0;
  // The exact length test comes before any point is read, so LoadPoints stays inside the buffer. A
  // curve of 4 points needs 32 + 96 = 128 bytes; 127 or 129 are refused.
  if (!LoadHead(buffer, &c, &count) || length != kHeadSize + 24 * static_cast<size_t>(count)) return false;
  LoadPoints(buffer + kHeadSize, count, &c.points);
  *this = std::move(c);
  return true;
}

bool OrvArcCurve::Read(CFile* file, bool* shortRead) {
  if (shortRead) *shortRead = false;
  uint8_t head[kHeadSize];
  int32_t count = 0;
  if (file->Read(head, kHeadSize) != static_cast<unsigned>(kHeadSize)) {
    if (shortRead) *shortRead = true;
    return false;
  }
  // Decoding goes into a local curve that is moved over this one only at the end, so a failed read
  // leaves the object unchanged.
  OrvArcCurve c;
  if (!LoadHead(head, &c, &count)) return false;
  // Compares the count with what the file can still hold before allocating, so a damaged count
  // ends as a short read and not as an enormous buffer.
  if (count > PointsLeft(file)) {
    if (shortRead) *shortRead = true;
    return false;
  }
  std::vector<uint8_t> bytes(24 * static_cast<size_t>(count));
  if (count > 0 && file->Read(bytes.data(), static_cast<unsigned>(bytes.size())) != bytes.size()) {
    if (shortRead) *shortRead = true;
    return false;
  }
  LoadPoints(bytes.data(), count, &c.points);
  *this = std::move(c);
  return true;
}

size_t OrvArcCurve::Write(CFile* file) const {
  std::vector<uint8_t> bytes(StoredSize());
  ToBuffer(bytes.data());
  file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes.size();
}

bool OrvArcCurveSet::Add(const OrvArcCurve& curve) {
  if (!curve.IsValid()) return false;
  m_curves[curve.arc] = curve;
  return true;
}

void OrvArcCurveSet::SetAllTimes(uint32_t time) {
  for (auto& [arc, curve] : m_curves) curve.time = time;
}

// Builds a second map because a new number may still belong to a curve not yet moved. With
// newNumbers {0, 0, 1, 2} and arcCount 3, curve 1 goes, 2 becomes 1 and 3 becomes 2. If two arcs
// get the same new number, the higher old one wins, as the map is walked in ascending order.
void OrvArcCurveSet::Renumber(const std::vector<int>& newNumbers, int arcCount) {
  std::map<int, OrvArcCurve> renumbered;
  for (auto& [arc, curve] : m_curves) {
    if (arc < 1 || arc > arcCount || static_cast<size_t>(arc) >= newNumbers.size()) continue;
    const int number = newNumbers[static_cast<size_t>(arc)];
    if (number <= 0) continue;
    curve.arc = number;
    renumbered[number] = std::move(curve);
  }
  m_curves = std::move(renumbered);
}

bool OrvArcCurveSet::Write(CFile* file) const {
  uint8_t head[kSetHeadSize] = {};
  orv_le::PutI32(head, kSetHeadSize);
  orv_le::PutI32(head + 16, GetCount());
  // The curves follow the head directly; Read takes their place from this field and not from the
  // constant.
  orv_le::PutI32(head + 20, kSetHeadSize);
  file->Write(head, kSetHeadSize);
  for (const auto& [arc, curve] : m_curves) curve.Write(file);
  return true;
}

bool OrvArcCurveSet::Read(CFile* file, int* code) {
  m_curves.clear();
  // The code is written only when something goes wrong, so the caller gives it a starting value.
  auto fail = [code](int error) {
    if (code) *code = error;
    return false;
  };
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  uint8_t head[kSetHeadSize];
  if (file->Read(head, kSetHeadSize) != static_cast<unsigned>(kSetHeadSize)) return fail(kOrvErrorShortRead);
  if (orv_le::GetI32(head) != kSetHeadSize) return fail(kOrvErrorMalformed);
  const int32_t count = orv_le::GetI32(head + 16);
  // The curves follow the head: an offset back into it or before it would
  // read the head, or what lies before the set, as curves.
  const int32_t first = orv_le::GetI32(head + 20);
  if (first < kSetHeadSize) return fail(kOrvErrorMalformed);
  // The offset counts from the start of the set, not of the file, so a set may lie anywhere: one
  // at 1000 with offset 96 has its first curve at 1096.
  file->Seek(start + first, CFile::begin);
  for (int32_t i = 0; i < count; ++i) {
    OrvArcCurve curve;
    bool cut = false;
    if (curve.Read(file, &cut)) {
      // Of two stored curves with the same arc number the later one stays.
      m_curves[curve.arc] = std::move(curve);
    } else if (cut) {
      // The set ends here: every later curve would come short too.
      if (code) *code = kOrvErrorShortRead;
      break;
    }
  }
  return true;
}

int OrvArcCurveSet::GetAll(std::vector<OrvArcCurve>* list) const {
  if (list == nullptr) return 0;
  list->clear();
  for (const auto& entry : m_curves) list->push_back(entry.second);
  return static_cast<int>(list->size());
}

int32_t OrvArcCurveSet::RoundToView(double value) {
  // Only NaN differs from itself; it becomes 0 because converting it to an integer is undefined.
  if (!(value == value)) return 0;
  const double rounded = std::nearbyint(value);
  // The limits are tested before the cast, which is undefined outside the 32-bit range. In the
  // default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  if (rounded >= 2147483647.0) return INT32_MAX;
  if (rounded <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}
