// Byte images of line-symbol parameter files for the tests: records written
// field by field at the offsets of the file layout.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render/symbology/line_symbol_model.h"

namespace line_symbol_bytes {

using Bytes = std::vector<uint8_t>;

// Writes v low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12. Going
// through uint32_t gives a negative value its two's complement bytes, so -3 is FD FF FF FF. The
// caller must have sized b to at least at + 4.
inline void PutI32(Bytes& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
// The bit pattern is copied into an integer first, so the same low-byte-first shifting serves
// doubles and keeps every bit.
inline void PutF64(Bytes& b, size_t at, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}
// The two buffers must be different objects, since a vector can't insert a range of itself.
inline void AppendBytes(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

// 56 bytes: two 4-byte integers, then six doubles from byte 8, the last at 48.
inline Bytes Part(const _SYMPART& p) {
  Bytes b(56);
  PutI32(b, 0, p.func);
  PutI32(b, 4, p.flag);
  const double v[6] = {p.p1, p.p2, p.p3, p.p4, p.p5, p.p6};
  for (int i = 0; i < 6; ++i) PutF64(b, 8 + 8 * i, v[i]);
  return b;
}

// A 96-byte head followed by the parts and then the index groups. Counts come from the arrays, not
// from the strand's own count fields, so a strand that never went through Counted is written
// correctly too. Bytes not set here stay zero.
inline Bytes SLine(const _SLINE& s) {
  Bytes b(96);
  PutI32(b, 0, s.dir);
  PutF64(b, 8, s.len);
  PutI32(b, 16, static_cast<int32_t>(s.drawMode));
  PutI32(b, 20, s.chkF);
  PutI32(b, 24, static_cast<int32_t>(s.parts.size()));
  // This order sets both the count slots (bytes 32 to 48) and the sequence of the index arrays
  // after the parts.
  const std::vector<int32_t>* groups[5] = {&s.stp, &s.edp, &s.rpt, &s.lin, &s.etc};
  for (int i = 0; i < 5; ++i) PutI32(b, 32 + 4 * i, static_cast<int32_t>(groups[i]->size()));
  PutI32(b, 52, 0x12345678);  // a stored pointer, ignored by the reader
  PutF64(b, 72, s.rptLen);
  PutF64(b, 80, s.stpLen);
  PutF64(b, 88, s.edpLen);
  for (const _SYMPART& p : s.parts) AppendBytes(b, Part(p));
  // An empty group adds no bytes, so the next one moves up. With two parts and only etc = {1, 0},
  // the indices stand at 96 + 2 * 56 = 208 and at 212.
  for (const auto* g : groups)
    for (int32_t index : *g) {
      Bytes i(4);
      PutI32(i, 0, index);
      AppendBytes(b, i);
    }
  return b;
}

// A 176-byte head, then the strands, each of its own length, then the definition's own parts. A
// reader can find the parts only by walking through all strands.
inline Bytes Def(const _SYMDEF& d) {
  Bytes b(176);
  PutI32(b, 0, d.id);
  PutI32(b, 4, d.attr);
  std::memcpy(&b[8], d.name, sizeof d.name);
  PutI32(b, 72, static_cast<int32_t>(d.drawColor));
  PutI32(b, 76, static_cast<int32_t>(d.maskColor));
  PutI32(b, 80, static_cast<int32_t>(d.lines.size()));
  PutI32(b, 88, static_cast<int32_t>(d.parts.size()));
  for (int i = 0; i < 4; ++i) PutF64(b, 96 + 8 * i, d.rect[i]);
  PutI32(b, 152, d.matMode);
  PutI32(b, 156, static_cast<int32_t>(d.maskMode));
  for (const _SLINE& s : d.lines) AppendBytes(b, SLine(s));
  for (const _SYMPART& p : d.parts) AppendBytes(b, Part(p));
  return b;
}

// A 20-byte head, all lines, then all circles. A line takes 16 bytes and a circle 24, plus 24 for
// each point: one two-point line and one one-point circle make 20 + 64 + 48 = 132 bytes.
inline Bytes Phase(const _USRPHASE& p) {
  Bytes b(20);
  PutI32(b, 0, p.id);
  PutI32(b, 4, static_cast<int32_t>(p.lines.size()));
  PutI32(b, 12, static_cast<int32_t>(p.circles.size()));
  for (const _USRLINE& l : p.lines) {
    Bytes r(16);
    PutF64(r, 0, l.w);
    PutI32(r, 8, static_cast<int32_t>(l.points.size()));
    for (const _SYMPOINT& q : l.points) {
      Bytes pt(24);
      PutF64(pt, 0, q.x), PutF64(pt, 8, q.y), PutF64(pt, 16, q.z);
      AppendBytes(r, pt);
    }
    AppendBytes(b, r);
  }
  for (const _USRCIRCLE& c : p.circles) {
    Bytes r(24);
    PutF64(r, 0, c.w);
    PutF64(r, 8, c.l);
    PutI32(r, 16, static_cast<int32_t>(c.points.size()));
    for (const _SYMPOINT& q : c.points) {
      Bytes pt(24);
      PutF64(pt, 0, q.x), PutF64(pt, 8, q.y), PutF64(pt, 16, q.z);
      AppendBytes(r, pt);
    }
    AppendBytes(b, r);
  }
  return b;
}

// The 348-byte head is followed by all definitions and then all phases. Tests damage single fields
// by adding these offsets to the list's start, such as 752 + 328 for the definition count.
inline Bytes List(const _SYMLIST& l) {
  Bytes b(348);
  std::memcpy(&b[0], l.reserved, sizeof l.reserved);
  PutI32(b, 260, l.id);
  std::memcpy(&b[264], l.title, sizeof l.title);
  PutI32(b, 308, l.key);
  PutI32(b, 312, l.edit);
  PutI32(b, 316, static_cast<int32_t>(l.type));
  PutI32(b, 320, l.time);
  PutI32(b, 324, 99);  // the writer's capacity, replaced by the count
  PutI32(b, 328, static_cast<int32_t>(l.defs.size()));
  PutI32(b, 336, 99);
  PutI32(b, 340, static_cast<int32_t>(l.phases.size()));
  for (const _SYMDEF& d : l.defs) AppendBytes(b, Def(d));
  for (const _USRPHASE& p : l.phases) AppendBytes(b, Phase(p));
  return b;
}

// A whole file: the header with the given offsets (0 entries are written as
// given), the lists laid out one after the other from byte 752.
inline Bytes File(const std::vector<_SYMLIST>& lists, const char* signature = "LineSymbol_Parameter for Orv4 Ver1.01") {
  Bytes b(752);
  // The terminating zero is copied as well; the signature must end before byte 128, where the list
  // count goes.
  std::memcpy(&b[0], signature, std::strlen(signature) + 1);
  PutI32(b, 128, static_cast<int32_t>(lists.size()));
  for (size_t i = 0; i < lists.size(); ++i) {
    // The size before appending is where this list begins, so the offset has to be stored first.
    // The table has room for 155 entries before byte 752.
    PutI32(b, 132 + 4 * i, static_cast<int32_t>(b.size()));
    AppendBytes(b, List(lists[i]));
  }
  return b;
}

inline _SYMPART MakePart(int32_t func, int32_t flag = 0, double p1 = 0, double p2 = 0, double p3 = 0, double p4 = 0,
                         double p5 = 0, double p6 = 0) {
  _SYMPART p;
  p.func = func, p.flag = flag, p.p1 = p1, p.p2 = p2, p.p3 = p3, p.p4 = p4, p.p5 = p5, p.p6 = p6;
  return p;
}

// Fills the count fields of a strand from its arrays.
inline _SLINE& Counted(_SLINE& s) {
  s.partCount = static_cast<int32_t>(s.parts.size());
  s.stpCount = static_cast<int32_t>(s.stp.size());
  s.edpCount = static_cast<int32_t>(s.edp.size());
  s.rptCount = static_cast<int32_t>(s.rpt.size());
  s.linCount = static_cast<int32_t>(s.lin.size());
  s.etcCount = static_cast<int32_t>(s.etc.size());
  return s;
}

// The default id of 1 matters: a lookup with flag 0 passes over definitions with any other id.
inline _SYMDEF MakeDef(int32_t attr, std::vector<_SLINE> lines, int32_t id = 1, uint32_t colour = 0) {
  _SYMDEF d;
  d.id = id;
  d.attr = attr;
  d.drawColor = colour;
  for (_SLINE& s : lines) Counted(s);
  d.lines = std::move(lines);
  // Counted from d.lines because the parameter has been moved from.
  d.lineCount = static_cast<int32_t>(d.lines.size());
  return d;
}

inline _SYMLIST MakeList(uint32_t type, int32_t key, std::vector<_SYMDEF> defs, int32_t id = 1) {
  _SYMLIST l;
  l.id = id;
  l.type = type;
  l.key = key;
  l.defs = std::move(defs);
  l.defCount = l.defCapacity = static_cast<int32_t>(l.defs.size());
  return l;
}

// The dashed line of the built-in set: dashes of 1.5 mm with 0.5 mm gaps.
inline _SLINE DashedStrand(double width = 0.1) {
  _SLINE s;
  s.dir = kDirCenter;
  s.rptLen = 2.0;
  // One repeat is parts 1 and 2, 1.5 + 0.5 = 2.0 mm, which must agree with rptLen. The groups
  // below hold zero-based indices into this array; the framing parts 0 and 3 go to etc.
  s.parts = {MakePart(kArcRpt), MakePart(kArcLin, 1, width, 1.5), MakePart(kArcSpc, 1, 0.5), MakePart(kArcEnd)};
  s.rpt = {1, 2};
  s.etc = {0, 3};
  return Counted(s);
}

}  // namespace line_symbol_bytes
