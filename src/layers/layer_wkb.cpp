/*
 * Turns a well-known binary value into points, arcs and polygons of a layer. WkbDecodeAt reads a
 * head, checks counts against the bytes left, collects the coordinates and only then calls the
 * layer; for multi geometries and collections it calls itself for each part. The offset is passed
 * down through these calls, and each level moves it only once its own data has been read. The
 * checks in WkbReadCount must come before WkbReadPoints, which sizes its vector from the count and
 * ignores read failures.
 */
#include "layers/layer_wkb.h"

#include <cstdio>
#include <cstring>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"

namespace {

constexpr uint32_t kWkbExtendedZ = 0x80000000u;
constexpr uint32_t kWkbExtendedM = 0x40000000u;

// The head of one geometry: its byte order, base type and dimensions.
struct WkbHead {
  bool big = false;
  uint32_t raw = 0;
  uint32_t base = 0;
  bool z = false;
  bool m = false;
  // Two doubles, plus one for each extra dimension: 16, 24 or 32 bytes.
  size_t PointSize() const { return 16 + (z ? 8 : 0) + (m ? 8 : 0); }
};

bool WkbReadHead(const uint8_t* bytes, size_t size, size_t at, WkbHead* head) {
  if (at >= size) return false;
  // Only a byte of 0 means big-endian; every other value is read as little-endian.
  head->big = bytes[at] == 0;
  if (!WkbReadInt32(bytes, size, at + 1, head->big, &head->raw)) return false;
  uint32_t type = head->raw;
  head->z = (type & kWkbExtendedZ) != 0;
  head->m = (type & kWkbExtendedM) != 0;
  // The flag bits must go before the division, or they would count as thousands. 0x80000001
  // becomes 1 with z set; 3002 gives dimension 3 and base 2 with both z and m; 4001 is refused.
  // The base itself is left for the callers to check.
  type &= ~(kWkbExtendedZ | kWkbExtendedM);
  const uint32_t dimension = type / 1000;
  if (dimension > 3) return false;
  head->base = type % 1000;
  head->z = head->z || dimension == 1 || dimension == 3;
  head->m = head->m || dimension == 2 || dimension == 3;
  return true;
}

void WkbLogText(std::u16string* log, const char* text) {
  if (log == nullptr) return;
  for (const char* p = text; *p != 0; ++p) log->push_back(static_cast<unsigned char>(*p));
}

void WkbLogLine(std::u16string* log, const std::u16string& head, const char* tail) {
  if (log == nullptr) return;
  *log += head;
  WkbLogText(log, tail);
}

void WkbLogHead(std::u16string* log, const std::u16string& head, const uint8_t* bytes, size_t size, size_t at) {
  char text[64] = " [";
  for (size_t i = 0; i < 5; ++i) {
    char byte[8];
    // Bytes beyond the end are printed as 00, so a cut-off head still logs five values.
    std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", at + i < size ? bytes[at + i] : 0);
    std::strcat(text, byte);
  }
  std::strcat(text, "]\r\n");
  WkbLogLine(log, head, text);
}

// A count at the offset that the remaining bytes can hold, each item at
// least `itemSize` bytes long; false (and a log line) otherwise.
bool WkbReadCount(const uint8_t* bytes, size_t size, size_t at, bool big, uint32_t minimum, size_t itemSize,
               const std::u16string& what, std::u16string* log, uint32_t* count) {
  if (!WkbReadInt32(bytes, size, at, big, count)) {
    WkbLogLine(log, what, " (短い値)\r\n");
    return false;
  }
  // Dividing the room avoids the overflow that multiplying count by item size could bring. With 40
  // bytes left and points of 16 bytes, a count of 2 passes and 3 fails. The offset is not moved;
  // callers step over the four count bytes themselves.
  const size_t room = size > at + 4 ? size - (at + 4) : 0;
  if (*count < minimum || *count > kWkbCountLimit || (itemSize > 0 && *count > room / itemSize)) {
    char text[32];
    // Printed as a signed number, so a count of 0xFFFFFFFF appears in the log as -1.
    std::snprintf(text, sizeof text, "%d\r\n", static_cast<int>(*count));
    WkbLogLine(log, what, text);
    return false;
  }
  return true;
}

// `count` points from the offset (z kept, m skipped); the offset moves past them.
void WkbReadPoints(const uint8_t* bytes, size_t size, size_t* at, const WkbHead& head, uint32_t count,
                std::vector<_FPOINT>* points) {
  // The caller must already have checked that all the points lie inside the value, since the
  // results of the reads below are not looked at.
  points->resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    _FPOINT& p = (*points)[i];
    WkbReadDouble(bytes, size, *at, head.big, &p.x);
    WkbReadDouble(bytes, size, *at + 8, head.big, &p.y);
    p.z = 0;
    if (head.z) WkbReadDouble(bytes, size, *at + 16, head.big, &p.z);
    *at += head.PointSize();
  }
}

int WkbDecodeAt(OrvLayer* layer, const uint8_t* bytes, size_t size, size_t* offset, std::u16string* log, int depth) {
  const size_t start = *offset;
  WkbHead head;
  if (!WkbReadHead(bytes, size, start, &head)) {
    WkbLogHead(log, u"レコード タイプ不明", bytes, size, start);
    return 0;
  }
  size_t at = start + 5;
  switch (head.base) {
    case 1: {
      if (size < at || size - at < head.PointSize()) {
        WkbLogText(log, "POINT (short value)\r\n");
        return 0;
      }
      std::vector<_FPOINT> point;
      WkbReadPoints(bytes, size, &at, head, 1, &point);
      *offset = at;
      return layer->AddPoint(1, &point[0], 0);
    }
    case 2: {
      uint32_t count = 0;
      if (!WkbReadCount(bytes, size, at, head.big, 2, head.PointSize(), u"アークレコード 座標点数 =", log, &count))
        return 0;
      at += 4;
      std::vector<_FPOINT> points;
      WkbReadPoints(bytes, size, &at, head, count, &points);
      *offset = at;
      return layer->AddArc(points.data(), static_cast<int>(points.size()), 0, 0);
    }
    case 3: {
      uint32_t rings = 0;
      if (!WkbReadCount(bytes, size, at, head.big, 1, 4, u"ポリゴンレコード nRing=", log, &rings)) return 0;
      at += 4;
      // The rings are all read before any is added, so a ring cut short leaves the layer as it
      // was.
      std::vector<std::vector<_FPOINT>> list(rings);
      for (uint32_t r = 0; r < rings; ++r) {
        uint32_t count = 0;
        // A ring of one point is read and left out (AddPolygonRings).
        if (!WkbReadCount(bytes, size, at, head.big, 1, head.PointSize(), u"ポリゴンレコード リング座標点数 =", log,
                       &count))
          return 0;
        at += 4;
        WkbReadPoints(bytes, size, &at, head, count, &list[r]);
      }
      *offset = at;
      return AddPolygonRings(layer, list);
    }
    case 4:
    case 5:
    case 6:
    case 7: {
      // The outermost geometry has depth 0, so 32 levels of collections are accepted and a
      // collection inside those is refused. This bounds the recursion whatever the data says.
      if (depth >= kWkbNestingLimit) {
        WkbLogText(log, "WKB nesting too deep\r\n");
        return 0;
      }
      uint32_t parts = 0;
      // Each part has a head of five bytes at least.
      if (!WkbReadCount(bytes, size, at, head.big, 1, 5, u"マルチレコード 要素数 =", log, &parts)) return 0;
      at += 4;
      std::vector<int32_t> members;
      for (uint32_t i = 0; i < parts; ++i) {
        // Each part brings its own head, so byte order and dimensions may change from part to
        // part.
        const int added = WkbDecodeAt(layer, bytes, size, &at, log, depth + 1);
        // The first part that adds nothing ends the loop; the parts before it stay in the layer
        // and are still counted and grouped.
        if (added <= 0) break;
        members.push_back(added);
      }
      *offset = at;
      static const int kMemberKinds[] = {kOrvKindPoint, kOrvKindArc, kOrvKindPolygon};
      // Types 4, 5 and 6 map to points, arcs and polygons by base - 4. A collection (7) is not
      // grouped, since its parts may differ in kind and a nested one answers a count instead of an
      // object number.
      if (head.base != 7 && members.size() > 1)
        layer->AddUnion(kMemberKinds[head.base - 4], 1, static_cast<int>(members.size()), members.data());
      return static_cast<int>(members.size());
    }
    default:
      WkbLogHead(log, u"レコード タイプ不明", bytes, size, start);
      return 0;
  }
}

}  // namespace

bool WkbReadInt32(const uint8_t* bytes, size_t size, size_t at, bool big, uint32_t* out) {
  // Comparing size - at, after at > size is ruled out, cannot wrap around as at + 4 could.
  if (bytes == nullptr || at > size || size - at < 4) return false;
  const uint8_t* p = bytes + at;
  *out = big ? (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]
             : (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  return true;
}

bool WkbReadDouble(const uint8_t* bytes, size_t size, size_t at, bool big, double* out) {
  if (bytes == nullptr || at > size || size - at < 8) return false;
  uint64_t value = 0;
  // Byte i of the value gets weight 8 * i, taken from the other end when big-endian, so the result
  // does not depend on the host's byte order.
  for (int i = 0; i < 8; ++i) value |= uint64_t{bytes[at + static_cast<size_t>(big ? 7 - i : i)]} << (8 * i);
  std::memcpy(out, &value, sizeof value);
  return true;
}

int WkbKindCode(const uint8_t* bytes, size_t size) {
  WkbHead head;
  if (!WkbReadHead(bytes, size, 0, &head)) return 0;
  static const int kCodes[] = {0, 4, 1, 3, 0x104, 0x101, 0x103, 0x1FF};
  // This must precede the table lookup, as the head reader lets bases above 7 through. Type 1002,
  // for example, has base 2 and z, and gives 1 + 0x1000 = 0x1001.
  if (head.base < 1 || head.base > 7) return 0;
  int code = kCodes[head.base];
  if (head.base <= 6) code += (head.z ? 0x1000 : 0) + (head.m ? 0x2000 : 0);
  return code;
}

int DecodeWkb(OrvLayer* layer, const uint8_t* bytes, size_t size, size_t* offset, std::u16string* log) {
  if (layer == nullptr || offset == nullptr) return 0;
  return WkbDecodeAt(layer, bytes, size, offset, log, 0);
}

int AddPolygonRings(OrvLayer* layer, const std::vector<std::vector<_FPOINT>>& rings) {
  if (rings.empty() || rings[0].size() <= 2) return 0;
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  OrvDb* polygons = layer->GetKindDb(kOrvKindPolygon);
  // Has to happen before the first AddArc, because the ring arcs take their attributes from that
  // row. The arc table's row 0 keeps this content after the call.
  if (arcs != nullptr && polygons != nullptr) arcs->CopyRecordFrom(0, 0, polygons);
  const int32_t outerArc = layer->AddArc(rings[0].data(), static_cast<int>(rings[0].size()), 0, 0);
  if (outerArc <= 0) return 0;
  const int outer = layer->AddPolygon(&outerArc, 1, 0, 0, 0);
  if (outer <= 0) return 0;
  for (size_t i = 1; i < rings.size(); ++i) {
    // Holes are optional: one that is too short or cannot be added is passed over, and the outer
    // polygon is still answered.
    if (rings[i].size() <= 1) continue;
    const int32_t arc = layer->AddArc(rings[i].data(), static_cast<int>(rings[i].size()), 0, 0);
    if (arc <= 0) continue;
    // The outer polygon's number ties the hole to it, and the flag can be set only once the hole
    // has a number.
    const int hole = layer->AddPolygon(&arc, 1, 0, outer, 0);
    if (hole > 0) layer->SetRecordFlags(kOrvKindPolygon, hole, 0, kOrvFlagHole);
  }
  return outer;
}
