// Writers of the older RenderParams layouts for the readers' tests, laid out
// byte by byte from the stored layouts: the old pen, brush and point-pattern
// records with their pattern images and old vector symbols, the 256- and
// 520-byte palette windows, layout 400 (shaped as the built-in "DXF_RENDER"),
// layout 500 and the compact records and vector symbols of layout 600. The
// program writes none of them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../../attrdb/legacy_table_fixture.h"
#include "../../core/core_test_util.h"

namespace older_symbology {

using legacy_fixture::PutF64;
using legacy_fixture::PutI32;
using Bytes = std::vector<uint8_t>;

inline void PutF32(Bytes& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); }
inline void PutText(Bytes& b, size_t at, const std::string& text) { std::memcpy(&b[at], text.data(), text.size()); }
inline int32_t I32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A 160-byte old pen.
inline Bytes OldPen(const std::string& caption, int32_t range, uint32_t color, float width, bool pattern = false) {
  Bytes r(160, 0);
  PutText(r, 0, caption);
  PutI32(r, 64, range);
  PutI32(r, 68, range);
  PutI32(r, 72, 7);  // user dashes
  PutI32(r, 80, static_cast<int32_t>(color));
  PutF32(r, 84, width);
  r[88] = 2;
  r[91] = 200;
  PutF32(r, 92, 1.5f);
  PutF32(r, 96, 0.5f);
  PutI32(r, 140, 1);
  PutI32(r, 144, pattern ? 1 : 0);
  PutI32(r, 148, 1);       // scale control: switched on
  PutI32(r, 152, 500);
  PutI32(r, 156, 25000);
  return r;
}

// A packed 2 x 2 24-bit DIB (56 bytes).
inline Bytes Dib() {
  Bytes d(56, 0);
  PutI32(d, 0, 40);
  PutI32(d, 4, 2);
  PutI32(d, 8, 2);
  d[12] = 1;
  d[14] = 24;
  for (size_t i = 40; i < 56; ++i) d[i] = static_cast<uint8_t>(i);
  return d;
}

// An old vector symbol: parts of (kind, count, byte length, 164-byte style,
// points); lengths as given (0 for the true length).
struct OldPart {
  int32_t kind;
  int32_t count;
  int32_t length = 0;
  std::string caption;
};
inline Bytes OldVSymbol(const std::vector<OldPart>& parts) {
  Bytes b(56, 0);
  PutI32(b, 0, 56);
  PutF64(b, 8, -1.0), PutF64(b, 16, -2.0), PutF64(b, 24, 1.0), PutF64(b, 32, 2.0);
  PutF32(b, 40, 30.0f);
  PutI32(b, 44, static_cast<int32_t>(parts.size()));
  for (const OldPart& p : parts) {
    const size_t at = b.size();
    const int32_t points = std::max(p.count, 0);
    b.resize(at + 176 + 24 * static_cast<size_t>(points), 0);
    PutI32(b, at, p.kind);
    PutI32(b, at + 4, p.count);
    PutI32(b, at + 8, p.length ? p.length : 176 + 24 * points);
    PutText(b, at + 12, p.caption);
    PutI32(b, at + 12 + 64, 11);          // Range0
    PutI32(b, at + 12 + 64 + 16, 0x00FF); // pen Color / brush Pattern byte area
    b[at + 12 + 88] = 3;                  // pen DashCount
    for (int i = 0; i < points; ++i) PutF64(b, at + 176 + 24 * static_cast<size_t>(i), i + 0.5);
  }
  return b;
}

// The 256-byte palette window record.
inline Bytes Window256() {
  Bytes w(256, 0);
  PutI32(w, 0, 256);
  PutI32(w, 4, 1), PutI32(w, 8, 2), PutI32(w, 12, 3);
  PutI32(w, 16, 1), PutI32(w, 20, 1);
  PutI32(w, 24, 4), PutI32(w, 28, 2);
  PutI32(w, 32, -12);  // lfHeight
  PutI32(w, 32 + 16, 700);
  PutText(w, 32 + 28, "Arial");
  PutI32(w, 92, 0x112233);
  PutI32(w, 96, 1);
  PutI32(w, 100, 1), PutI32(w, 104, 1), PutI32(w, 108, 0);
  PutF64(w, 112, 0.5);
  PutF64(w, 120, 0.25);
  PutI32(w, 128, 10), PutI32(w, 132, 20), PutI32(w, 136, 300), PutI32(w, 140, 200), PutI32(w, 144, 100);
  PutI32(w, 148, 9);
  return w;
}

// Layout 400 version 4 shaped as the built-in "DXF_RENDER": title "DXF", 25
// pens at 532, one 108-byte brush, the coordinate block at 4640 and the
// palette part at 5060, 5324 bytes in all.
inline Bytes DxfRenderShaped() {
  Bytes out(532, 0);
  PutI32(out, 0, 532);
  PutI32(out, 4, 4);
  PutText(out, 8, "DXF");
  PutI32(out, 264, 25);
  PutI32(out, 268, 1);
  PutI32(out, 272, 0);
  for (int i = 0; i < 25; ++i) {
    const Bytes pen = OldPen("Layer" + std::to_string(i), i, 0x000010u * static_cast<uint32_t>(i), 0.1f * i);
    out.insert(out.end(), pen.begin(), pen.end());
  }
  Bytes brush(108, 0);
  PutText(brush, 0, "Fill");
  PutI32(brush, 64, 1), PutI32(brush, 68, 9), PutI32(brush, 72, 0x00C0C0C0);
  brush[80] = 0;
  out.insert(out.end(), brush.begin(), brush.end());
  PutI32(out, 276, static_cast<int32_t>(out.size()));
  Bytes coord(420, 0);
  coord[0] = 1;  // plane
  PutI32(coord, 120, 9);
  out.insert(out.end(), coord.begin(), coord.end());
  PutI32(out, 280, static_cast<int32_t>(out.size()));
  Bytes palette(8, 0);  // no identifiers, no column widths
  out.insert(out.end(), palette.begin(), palette.end());
  const Bytes window = Window256();
  out.insert(out.end(), window.begin(), window.end());
  return out;
}

// Layout 500: the legacy header, the 1296-byte header, then the parts.
struct Layout500 {
  std::string title = "Old500";
  std::vector<Bytes> pens;
  std::vector<Bytes> penVectorParts;  // 24 bytes each, then the block
  int32_t vectorCount = -1;           // entry 6's count (-1: as many as pens)
  std::vector<Bytes> brushes;         // records with their blocks
  std::vector<Bytes> patterns;
  Bytes window;                       // 520 bytes, empty none

  Bytes Write() const {
    Bytes out = legacy_fixture::Header(10, 5);
    const size_t headerAt = out.size();
    out.resize(out.size() + 1296, 0);
    PutI32(out, headerAt, 1296);
    PutI32(out, headerAt + 4, 5);
    auto entry = [&](int k, int32_t count, size_t at) {
      PutI32(out, headerAt + 16 + 8 * static_cast<size_t>(k), count);
      PutI32(out, headerAt + 20 + 8 * static_cast<size_t>(k), static_cast<int32_t>(at));
    };
    auto list = [&](int k, const std::vector<Bytes>& records, int32_t count) {
      if (records.empty()) return;
      entry(k, count, out.size());
      for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    };
    entry(0, static_cast<int32_t>(title.size()), out.size());
    out.insert(out.end(), title.begin(), title.end());
    list(1, pens, static_cast<int32_t>(pens.size()));
    list(6, penVectorParts, vectorCount < 0 ? static_cast<int32_t>(pens.size()) : vectorCount);
    list(2, brushes, static_cast<int32_t>(brushes.size()));
    list(3, patterns, static_cast<int32_t>(patterns.size()));
    if (!window.empty()) {
      entry(11, 1, out.size());
      Bytes ids(8, 0);
      out.insert(out.end(), ids.begin(), ids.end());
      out.insert(out.end(), window.begin(), window.end());
    }
    Bytes extra(64, 0);
    PutI32(extra, 0, 64);
    PutI32(extra, 16, 12);
    PutI32(extra, 20, 34);
    entry(12, 1, out.size());
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
  }
};

inline Bytes PenVectorPart(const Bytes& symbol) {
  Bytes part(24, 0);
  PutI32(part, 4, static_cast<int32_t>(symbol.size()));
  PutF32(part, 8, 2.0f);
  PutI32(part, 12, 5);
  part[16] = 1;
  PutI32(part, 20, 0x00ABCDEF);
  part.insert(part.end(), symbol.begin(), symbol.end());
  return part;
}

inline Bytes OldBrush(const std::string& caption, const Bytes& block, bool flagged = true, int32_t claimed = -1) {
  Bytes r(124, 0);
  PutText(r, 0, caption);
  PutI32(r, 64, 3), PutI32(r, 68, 3), PutI32(r, 72, 0x0000FF);
  r[80] = 9;
  PutI32(r, 92, flagged ? 1 : 0);
  PutI32(r, 108, claimed >= 0 ? claimed : static_cast<int32_t>(block.size()));
  PutF32(r, 112, 1.25f);
  r[117] = 128;
  r.insert(r.end(), block.begin(), block.end());
  return r;
}

inline Bytes Window520() {
  Bytes w(520, 0);
  PutI32(w, 0, 520);
  PutI32(w, 4, 1), PutI32(w, 20, 1);
  PutI32(w, 132, 3), PutI32(w, 136, 5);
  PutI32(w, 144, -14);
  PutText(w, 144 + 28, "Courier");
  PutI32(w, 204, 0x445566);
  PutF64(w, 224, 0.75);
  PutF64(w, 232, 0.125);
  PutI32(w, 240, 7), PutI32(w, 256, 90);
  PutI32(w, 260, 1);  // NoFrame
  w[264] = 1, w[266] = 1, w[268] = 1, w[270] = 1;
  return w;
}

inline void PutWide(Bytes& b, size_t at, const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    b[at + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    b[at + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
}

// A vector symbol of the 600 form: parts of (kind, n, 228-byte style, points).
inline Bytes VSymbol600(const std::vector<std::pair<int32_t, int32_t>>& parts, const std::u16string& caption) {
  Bytes b(56, 0);
  PutI32(b, 0, 56);
  PutF64(b, 8, -3.0);
  PutI32(b, 44, static_cast<int32_t>(parts.size()));
  for (const auto& [kind, n] : parts) {
    const size_t at = b.size();
    b.resize(at + 240 + 24 * static_cast<size_t>(std::max(n, 0)), 0);
    PutI32(b, at, kind);
    PutI32(b, at + 4, n);
    PutWide(b, at + 12, caption);
    PutI32(b, at + 12 + 128, 21);  // Range0
    b[at + 12 + 144] = 4;          // brush Pattern
    b[at + 12 + 152] = 2;          // pen DashCount
    b[at + 12 + 165] = 55;         // brush Alpha
    for (int i = 0; i < n; ++i) PutF64(b, at + 240 + 24 * static_cast<size_t>(i), 2.0 * i);
  }
  return b;
}

// The 260-byte compact pen of the 600 layout with its symbol block.
inline Bytes Pen600(const std::u16string& caption, int32_t range, const Bytes& symbol) {
  Bytes r(260, 0);
  PutWide(r, 0, caption);
  PutI32(r, 128, range);
  PutI32(r, 132, range);
  PutI32(r, 144, 0x00FF00);
  PutF32(r, 148, 0.35f);
  PutI32(r, 228, static_cast<int32_t>(symbol.size()));
  PutF32(r, 232, 1.5f);
  PutI32(r, 244, 0x123456);
  r[248] = 5;  // bytes the 600 layout did not have
  r[249] = 6;
  r.insert(r.end(), symbol.begin(), symbol.end());
  return r;
}

inline Bytes Brush600(const std::u16string& caption, const Bytes& block) {
  Bytes r(188, 0);
  PutWide(r, 0, caption);
  PutI32(r, 128, 8), PutI32(r, 132, 8);
  r[144] = 9;
  r[145] = 1, r[146] = 1, r[167] = 1;  // ignored by this layout
  PutI32(r, 156, static_cast<int32_t>(block.size()));
  PutI32(r, 172, block.empty() ? 0 : 1);
  r.insert(r.end(), block.begin(), block.end());
  return r;
}

inline Bytes Layout600(const std::vector<Bytes>& pens, const std::vector<Bytes>& brushes,
                       const std::u16string& title = u"版6記号") {
  Bytes out = core_test::OlderHeader(10, 1538, u"");
  const size_t start = 0;
  const size_t headerAt = out.size();
  out.resize(out.size() + 784, 0);
  PutI32(out, headerAt, 784);
  PutI32(out, headerAt + 4, 6);
  auto entry = [&](int k, int32_t length, int32_t count, size_t at) {
    PutI32(out, headerAt + 16 + 16 * static_cast<size_t>(k), length);
    PutI32(out, headerAt + 20 + 16 * static_cast<size_t>(k), count);
    core_test::Bytes offset;
    offset.I64(static_cast<int64_t>(at - start));
    std::memcpy(&out[headerAt + 24 + 16 * static_cast<size_t>(k)], offset.data.data(), 8);
  };
  entry(0, static_cast<int32_t>(4 + 2 * title.size()), static_cast<int32_t>(title.size()), out.size());
  core_test::Bytes t;
  t.Counted(title);
  out.insert(out.end(), t.data.begin(), t.data.end());
  auto list = [&](int k, const std::vector<Bytes>& records) {
    if (records.empty()) return;
    const size_t at = out.size();
    for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    entry(k, static_cast<int32_t>(out.size() - at), static_cast<int32_t>(records.size()), at);
  };
  list(1, pens);
  list(2, brushes);
  return out;
}

}  // namespace older_symbology
