// The stream form of the drawing elements kept by the undo buffer: a 40-byte
// header, the keys, then each kind's payload; packs as raw records of fixed
// size; little-endian, no magic number. One visitor per record describes
// both directions.
//
// A string longer than the readable limit is skipped whole, so the rest of
// a snapshot stays in step; a count the rest of the stream cannot hold ends
// the read.
#include <cstring>

#include "core/orv_logfont_bytes.h"
#include "platform/plat_file.h"
#include "shapes/eshape_elements.h"
#include "shapes/eshape_stream.h"
#include "shapes/shape_byte_form.h"

namespace {

using Sink = shape_bytes::ShapeByteSink;
using Source = shape_bytes::ShapeByteSource;

// Two 8-byte fields (uID, uTm), then six 4-byte ones: type, flags, padding, key count, layer,
// padding. That makes 16 + 24 = 40 and puts the type at offset 16, where CreateFromStream looks
// for it.
constexpr unsigned kHeaderBytes = 40;

template <class IO, class P>
void LinePackFields(IO& io, P& p) {
  io.Int(p.type), io.Short(p.arrowS), io.Short(p.arrowE), io.Float(p.width), io.Float(p.arrowSS);
  // The padding fills the single byte out to four. Changing a field here changes the size of the
  // record, and snapshots written before would no longer read back in step.
  io.Float(p.arrowES), io.UInt(p.col), io.Byte(p.fix), io.Pad(3);
}
template <class IO, class P>
void FillPackFields(IO& io, P& p) {
  io.Int(p.type), io.UInt(p.col), io.UInt(p.col2);
}
template <class IO, class P>
void PointPackFields(IO& io, P& p) {
  io.Float(p.size), io.Float(p.angle), io.Int(p.type), io.Int(p.symbol), io.UInt(p.col), io.Byte(p.bylayer);
  io.Byte(p.fix), io.Pad(2);
}
template <class IO, class P>
void TextPackHead(IO& io, P& p) {
  io.Float(p.size[0]), io.Float(p.size[1]), io.Float(p.size[2]);
  io.Byte(p.fix), io.Byte(p.frame), io.Byte(p.mask), io.Byte(p.shadow), io.Byte(p.bylayer), io.Pad(3);
  io.UInt(p.col), io.UInt(p.col2);
}
// The font needs different work in each direction, so only the head of the text pack is shared and
// the two overloads are chosen by the stream type.
void TextPackFields(Sink& io, const _EShapeTextPack& p) {
  TextPackHead(io, p);
  uint8_t font[92];
  OrvStoreLogFont(font, p.font);
  io.Raw(font, sizeof font);
}
void TextPackFields(Source& io, _EShapeTextPack& p) {
  TextPackHead(io, p);
  uint8_t font[92];
  io.Raw(font, sizeof font);
  // After a short read the bytes are not usable, so the font is left as it was.
  if (io.Ok()) OrvLoadLogFont(font, p.font.get());
}

// Builds the whole record in memory and hands it over in a single Write, so the fill function
// never deals with file errors. A CFileException becomes 0; other exceptions pass through.
template <class Fill>
int WriteOut(CFile& stream, Fill fill) {
  std::vector<uint8_t> bytes;
  Sink sink(&bytes);
  fill(sink);
  try {
    stream.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  } catch (const CFileException&) {
    return 0;
  }
  return 1;
}

void HeaderFields(Sink& io, const OrvEShapeElm& e) {
  io.UInt64(e.uID), io.Int64(e.uTm), io.Int(e.Type), io.Int(e.Flags), io.Pad(4);
  io.Int(static_cast<int>(e.Keys.size()));
  io.UInt(e.Layer), io.Pad(4);
  for (const _EShapePair& k : e.Keys) EShapeWriteString(io, k.name), EShapeWriteString(io, k.value);
}

}  // namespace

void EShapeWriteString(Sink& io, const std::u16string& text) {
  io.Int(static_cast<int>(text.size()));
  io.Units(text);
}

// A result of 0 covers an empty, an overlong and a broken string alike. Callers therefore ignore
// it and ask io.Ok() whether the stream is still readable.
int EShapeReadString(Source& io, std::u16string& target) {
  int count = 0;
  io.Int(count);
  if (!io.Ok() || count < 0) {
    io.Fail();
    return 0;
  }
  if (count == 0) return 0;  // an empty string leaves the target as it was
  std::u16string read;
  io.Units(read, count);
  // The length limit is tested after the units were consumed; testing it earlier would leave the
  // source standing inside the string and misread the next field.
  if (!io.Ok() || count > OrvEShapeElm::kMaxStreamText) return 0;
  target = std::move(read);
  return 1;
}

int OrvEShapeElm::WriteStreamHeader(CFile& stream) const {
  return WriteOut(stream, [&](Sink& io) { HeaderFields(io, *this); });
}

int OrvEShapeElm::WriteBinary(CFile& stream) const {
  return WriteOut(stream, [&](Sink& io) {
    HeaderFields(io, *this);
    WritePayload(io);
  });
}

namespace {

// The header and keys into the element; false when the key count is out of
// range or the stream ends.
bool ReadHeader(Source& io, OrvEShapeElm& e) {
  int keyCount = 0;
  io.UInt64(e.uID), io.Int64(e.uTm), io.Int(e.Type), io.Int(e.Flags), io.Pad(4), io.Int(keyCount);
  io.UInt(e.Layer), io.Pad(4);
  if (!io.Ok()) return false;
  // The count is checked before the resize, so a damaged one cannot cause a huge allocation. The
  // fields read above keep their new values even when this fails.
  if (keyCount < 0 || keyCount > OrvEShapeElm::kMaxKeys) {
    e.Keys.clear();
    return false;
  }
  e.Keys.resize(static_cast<size_t>(keyCount));
  for (_EShapePair& k : e.Keys) EShapeReadString(io, k.name), EShapeReadString(io, k.value);
  return io.Ok();
}

}  // namespace

int OrvEShapeElm::ReadStreamHeader(CFile& stream) {
  Source io(stream);
  return ReadHeader(io, *this) ? 1 : 0;
}

int OrvEShapeElm::ReadBinary(CFile& stream) {
  Source io(stream);
  if (!ReadHeader(io, *this)) return 0;
  const bool ok = ReadPayload(io) && io.Ok();
  // Runs even when the payload failed, because some fields may have changed by then and the cached
  // values have to match them. A failed header returns earlier and skips this.
  RecomputeCache();
  return ok ? 1 : 0;
}

// Reads the stream twice: once as raw bytes to learn the type, then from the start again through
// ReadBinary, which expects the header too. A stream shorter than the header or an unknown type
// gives null. A failed ReadBinary still returns the element, so callers need readResult to tell a
// complete one.
std::unique_ptr<OrvEShapeElm> OrvEShapeElm::CreateFromStream(CFile& stream, int* readResult) {
  if (readResult) *readResult = 0;
  stream.Seek(0, CFile::begin);
  uint8_t header[kHeaderBytes] = {};
  if (stream.GetLength() < kHeaderBytes || stream.Read(header, kHeaderBytes) != kHeaderBytes) return nullptr;
  int32_t type = 0;
  std::memcpy(&type, header + 16, 4);
  std::unique_ptr<OrvEShapeElm> element = CreateByType(type);
  if (!element) return nullptr;
  stream.Seek(0, CFile::begin);
  const int read = element->ReadBinary(stream);
  if (readResult) *readResult = read;
  return element;
}

void OrvEShapeCurveElm::WritePayload(Sink& io) const {
  LinePackFields(io, LinePack);
  if (m_hasFill) FillPackFields(io, FillPack);
  StreamOptions(io);
  // Kinds with a fixed number of points store no count, as the reader knows it from m_fixedCount.
  if (m_fixedCount == 0) io.Int(static_cast<int>(Points.size()));
  // A fixed kind writes exactly its number of points: with 3 fixed and 2 present, a default point
  // fills the third place, and surplus points are left out.
  for (int i = 0; i < (m_fixedCount ? m_fixedCount : static_cast<int>(Points.size())); ++i)
    io.Position(i < static_cast<int>(Points.size()) ? Points[static_cast<size_t>(i)] : _FPOINT());
}

bool OrvEShapeCurveElm::ReadPayload(Source& io) {
  LinePackFields(io, LinePack);
  if (m_hasFill) FillPackFields(io, FillPack);
  StreamOptions(io);
  int count = m_fixedCount;
  if (count == 0) io.Int(count);
  if (!io.Ok()) return false;
  // A position takes 24 bytes, so a count of 1000 needs 24000 bytes still in the stream. The
  // product is formed in 64 bits so that it cannot overflow, and the test comes before the vector
  // is allocated.
  if (count < 1 || count > kMaxStreamPoints || static_cast<uint64_t>(count) * 24 > io.Remaining()) {
    Points.clear();
    return false;
  }
  std::vector<_FPOINT> read(static_cast<size_t>(count));
  for (_FPOINT& p : read) io.Position(p);
  if (!io.Ok()) return false;
  // The points are replaced only after all were read, so a failure midway keeps the old ones; a
  // bad count clears them instead.
  Points = std::move(read);
  return true;
}

// The options stand between the packs and the point count, in the place where both payload methods
// call StreamOptions. The two overloads must stay alike.
void OrvEShapeSpline::StreamOptions(Sink& io) const { io.UInt(Options); }
void OrvEShapeSpline::StreamOptions(Source& io) { io.UInt(Options); }

void OrvEShapeText::WritePayload(Sink& io) const {
  TextPackFields(io, TextPack);
  io.Position(Position), io.Float(Angle1), io.Float(Angle2), io.Byte(Align), io.Byte(Direction);
  EShapeWriteString(io, String);
}

bool OrvEShapeText::ReadPayload(Source& io) {
  TextPackFields(io, TextPack);
  io.Position(Position), io.Float(Angle1), io.Float(Angle2), io.Byte(Align), io.Byte(Direction);
  // The result is ignored because 0 may simply mean an empty string; io.Ok() below tells a real
  // failure.
  EShapeReadString(io, String);
  return io.Ok();
}

void OrvEShapePoint::WritePayload(Sink& io) const {
  PointPackFields(io, PointPack);
  io.Position(Position);
}

bool OrvEShapePoint::ReadPayload(Source& io) {
  PointPackFields(io, PointPack);
  io.Position(Position);
  return io.Ok();
}

void OrvEShapeGroup::WritePayload(Sink& io) const {
  io.Int(OwnerId), io.Int(static_cast<int>(Members.size()));
  for (int32_t m : Members) io.Int(m);
}

bool OrvEShapeGroup::ReadPayload(Source& io) {
  int count = 0;
  io.Int(OwnerId), io.Int(count);
  // Each member takes 4 bytes, so a count of 10 needs 40 bytes left. Zero is accepted and gives an
  // empty group.
  if (!io.Ok() || count < 0 || static_cast<uint64_t>(count) * 4 > io.Remaining()) return false;
  std::vector<int32_t> read(static_cast<size_t>(count));
  for (int32_t& m : read) io.Int(m);
  if (!io.Ok()) return false;
  Members = std::move(read);
  return true;
}
