// The binary parameter file of the line-symbol library: a header with the
// offsets of the lists, each list followed by everything it owns. Every
// record is read as its fixed bytes, little-endian, with the stored array
// pointers ignored.
#include <cstring>

#include "platform/plat_file.h"
#include "render/symbology/line_symbol.h"

namespace {
// Loads the line-symbol library from an open file. ReadParameterFile checks the signature and then
// follows each header offset to a list record. Below a list no further offsets are used: each
// reader takes its fixed bytes, finds the counts in them and goes straight on to the owned arrays,
// from list to definition to strand to parts. The readers must therefore consume exactly the
// stored bytes in the stored order, since one wrong size or swapped read shifts everything after
// it. A failure anywhere inside a list gives up that whole list.
constexpr int kSymListSize = 348, kSymDefSize = 176, kSLineSize = 96, kSymPartSize = 56;
constexpr int kUsrPhaseSize = 20, kUsrLineSize = 16, kUsrCircleSize = 24, kSymPointSize = 24;

// Built byte by byte, so neither the byte order of the machine nor the alignment of b matters. The
// bytes are widened to unsigned before shifting, which keeps a high top byte out of a signed
// shift; four bytes of FF give -1.
int32_t I32(const uint8_t* b, int at) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                              static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
uint32_t U32(const uint8_t* b, int at) { return static_cast<uint32_t>(I32(b, at)); }
// Starts at the highest byte, so b[at] ends up in the lowest eight bits. The memcpy carries the
// bit pattern over without breaking the aliasing rules.
double F64(const uint8_t* b, int at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | b[at + i];
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}
// The width of the field comes from the destination array, so resizing that member changes how
// many bytes are taken from the record. The last byte is overwritten by the terminator, even when
// the stored text fills the field.
template <size_t N>
void Text(char (&out)[N], const uint8_t* b, int at) {
  std::memcpy(out, b + at, N);
  out[N - 1] = 0;
}

// Whether the rest of the file can hold count records of that size; a count
// from a damaged file never makes a large allocation.
bool Fits(CFile* file, int32_t count, int recordSize) {
  // The position is compared first because the subtraction would wrap when it lies past the end.
  // With 100 bytes left, four 24-byte points fit and five (120 bytes) do not. A negative count
  // would turn into a huge one here, so callers sort those out beforehand.
  const uint64_t length = file->GetLength(), position = file->GetPosition();
  return position <= length &&
         static_cast<uint64_t>(count) * static_cast<uint64_t>(recordSize) <= length - position;
}

bool ReadExact(CFile* file, void* buffer, size_t size) {
  return size == 0 || file->Read(buffer, static_cast<unsigned>(size)) == size;
}

// Reads count entries of a fixed-size record into the array (none for a
// count of 0 or below), each through the decoder.
template <class T, class Decode>
bool ReadBlock(CFile* file, int32_t count, int recordSize, std::vector<T>& out, Decode decode) {
  // A count of 0 or below succeeds with an empty array while the count field of the record keeps
  // its stored value, so a loop over the array must not rely on that field alone.
  out.clear();
  if (count <= 0) return true;
  if (!Fits(file, count, recordSize)) return false;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(count) * static_cast<size_t>(recordSize));
    out.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
  // The whole block is fetched in one read and decoded from memory, so the file then stands right
  // behind the last record.
  if (!ReadExact(file, bytes.data(), bytes.size())) return false;
  for (int32_t i = 0; i < count; ++i) decode(bytes.data() + static_cast<size_t>(i) * recordSize, out[i]);
  return true;
}

// Reads count entries through a sub-record reader.
template <class T, class Reader>
bool ReadEach(CFile* file, int32_t count, int recordSize, std::vector<T>& out, Reader reader) {
  out.clear();
  if (count <= 0) return true;
  // The size covers the fixed head of each record only. What the records own is checked again by
  // their own readers, so this is a lower bound on the space needed.
  if (!Fits(file, count, recordSize)) return false;
  try {
    out.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The entries are read strictly one after the other, as the data owned by one lies before the
  // head of the next. On a failure the array stays partly filled and the owner has to be thrown
  // away.
  for (T& entry : out)
    if (!reader(file, &entry)) return false;
  return true;
}

// Two integers take the first 8 bytes and six doubles the other 48, which makes the 56 of
// kSymPartSize.
void DecodePart(const uint8_t* b, _SYMPART& p) {
  p.func = I32(b, 0);
  p.flag = I32(b, 4);
  p.p1 = F64(b, 8);
  p.p2 = F64(b, 16);
  p.p3 = F64(b, 24);
  p.p4 = F64(b, 32);
  p.p5 = F64(b, 40);
  p.p6 = F64(b, 48);
}

void DecodeIndex(const uint8_t* b, int32_t& v) { v = I32(b, 0); }

void DecodePoint(const uint8_t* b, _SYMPOINT& p) {
  p.x = F64(b, 0);
  p.y = F64(b, 8);
  p.z = F64(b, 16);
}
}  // namespace

// Compares one byte more than the length of the signature, so the terminating zero has to match
// too and a longer text with the same beginning is refused. The filled header stays with the
// caller, who takes the list count and offsets from it.
int CLineSymbol::CheckParameterHeader(CFile* file, uint8_t* header) {
  if (file == nullptr || header == nullptr) return 0;
  if (file->Read(header, kLineSymbolHeaderSize) != static_cast<unsigned>(kLineSymbolHeaderSize)) return 0;
  const size_t n = std::strlen(kLineSymbolSignature);
  return std::memcmp(header, kLineSymbolSignature, n + 1) == 0 ? 1 : 0;
}

int CLineSymbol::ReadUsrLineRecord(CFile* file, _USRLINE* line) {
  uint8_t b[kUsrLineSize];
  if (!ReadExact(file, b, sizeof b)) return 0;
  line->w = F64(b, 0);
  line->n = I32(b, 8);
  return ReadBlock(file, line->n, kSymPointSize, line->points, DecodePoint) ? 1 : 0;
}

int CLineSymbol::ReadUsrCircleRecord(CFile* file, _USRCIRCLE* circle) {
  uint8_t b[kUsrCircleSize];
  if (!ReadExact(file, b, sizeof b)) return 0;
  circle->w = F64(b, 0);
  circle->l = F64(b, 8);
  circle->n = I32(b, 16);
  return ReadBlock(file, circle->n, kSymPointSize, circle->points, DecodePoint) ? 1 : 0;
}

// The lines with all their points come before the first circle, so the two reads cannot change
// places.
int CLineSymbol::ReadUsrPhaseRecord(CFile* file, _USRPHASE* phase) {
  uint8_t b[kUsrPhaseSize];
  if (!ReadExact(file, b, sizeof b)) return 0;
  phase->id = I32(b, 0);
  phase->lineCount = I32(b, 4);
  phase->circleCount = I32(b, 12);
  if (!ReadEach(file, phase->lineCount, kUsrLineSize, phase->lines, &CLineSymbol::ReadUsrLineRecord)) return 0;
  return ReadEach(file, phase->circleCount, kUsrCircleSize, phase->circles, &CLineSymbol::ReadUsrCircleRecord) ? 1 : 0;
}

int CLineSymbol::ReadSLineRecord(CFile* file, _SLINE* line) {
  uint8_t b[kSLineSize];
  if (!ReadExact(file, b, sizeof b)) return 0;
  line->dir = I32(b, 0);
  line->unnamed = I32(b, 4);
  line->len = F64(b, 8);
  line->drawMode = U32(b, 16);
  line->chkF = I32(b, 20);
  line->partCount = I32(b, 24);
  line->stpCount = I32(b, 32);
  line->edpCount = I32(b, 36);
  line->rptCount = I32(b, 40);
  line->linCount = I32(b, 44);
  line->etcCount = I32(b, 48);
  line->rptLen = F64(b, 72);
  line->stpLen = F64(b, 80);
  line->edpLen = F64(b, 88);
  if (!ReadBlock(file, line->partCount, kSymPartSize, line->parts, DecodePart)) return 0;
  // Counts and groups are paired by index, and their order is also the order of the index arrays
  // in the file.
  const int32_t counts[5] = {line->stpCount, line->edpCount, line->rptCount, line->linCount, line->etcCount};
  std::vector<int32_t>* groups[5] = {&line->stp, &line->edp, &line->rpt, &line->lin, &line->etc};
  for (int i = 0; i < 5; ++i)
    if (!ReadBlock(file, counts[i], 4, *groups[i], DecodeIndex)) return 0;
  return 1;
}

int CLineSymbol::ReadSymDefRecord(CFile* file, _SYMDEF* def) {
  uint8_t b[kSymDefSize];
  if (!ReadExact(file, b, sizeof b)) return 0;
  def->id = I32(b, 0);
  def->attr = I32(b, 4);
  Text(def->name, b, 8);
  def->drawColor = U32(b, 72);
  def->maskColor = U32(b, 76);
  def->lineCount = I32(b, 80);
  def->partCount = I32(b, 88);
  for (int i = 0; i < 4; ++i) def->rect[i] = F64(b, 96 + 8 * i);
  def->dxy[0] = F64(b, 128);
  def->dxy[1] = F64(b, 136);
  def->reserved[0] = I32(b, 144);
  def->reserved[1] = I32(b, 148);
  def->matMode = I32(b, 152);
  def->maskMode = U32(b, 156);
  def->maskWidth[0] = F64(b, 160);
  def->maskWidth[1] = F64(b, 168);
  if (!ReadEach(file, def->lineCount, kSLineSize, def->lines, &CLineSymbol::ReadSLineRecord)) return 0;
  return ReadBlock(file, def->partCount, kSymPartSize, def->parts, DecodePart) ? 1 : 0;
}

int CLineSymbol::ReadSymListRecord(CFile* file, _SYMLIST* list) {
  uint8_t b[kSymListSize];
  if (!ReadExact(file, b, sizeof b)) return 0;
  Text(list->reserved, b, 0);
  list->id = I32(b, 260);
  Text(list->title, b, 264);
  list->key = I32(b, 308);
  list->edit = I32(b, 312);
  list->type = U32(b, 316);
  list->time = I32(b, 320);
  list->defCapacity = I32(b, 324);
  list->defCount = I32(b, 328);
  list->phaseCapacity = I32(b, 336);
  list->phaseCount = I32(b, 340);
  // The stored capacities describe arrays of the writer; ours hold the counts.
  list->defCapacity = list->defCount > 0 ? list->defCount : 0;
  list->phaseCapacity = list->phaseCount > 0 ? list->phaseCount : 0;
  if (!ReadEach(file, list->defCount, kSymDefSize, list->defs, &CLineSymbol::ReadSymDefRecord)) return 0;
  return ReadEach(file, list->phaseCount, kUsrPhaseSize, list->phases, &CLineSymbol::ReadUsrPhaseRecord) ? 1 : 0;
}

int CLineSymbol::ReadParameterFile(CFile* file) {
  // The lists go before the file is looked at, so a null or refused file does not leave the former
  // library in place.
  FreeAllLists();
  uint8_t header[kLineSymbolHeaderSize];
  if (file == nullptr || !CheckParameterHeader(file, header)) return 0;
  int n = I32(header, 128);
  // The header holds 155 offsets; the table 30 lists.
  if (n > kLineSymbolHeaderOffsets) n = kLineSymbolHeaderOffsets;
  // A count of 0 or below skips the loop and still answers 1, with no list loaded.
  for (int i = 0; i < n; ++i) {
    const int32_t offset = I32(header, 132 + 4 * i);
    // A zero offset or a full table ends the load with 0, but the lists appended up to then stay.
    if (offset == 0) return 0;
    if (listCount >= kLineSymbolMaxLists) return 0;
    auto list = std::make_unique<_SYMLIST>();
    try {
      // The offset is taken as unsigned, so one with its top bit set does not become negative. If
      // the seek throws, only this list is skipped.
      file->Seek(static_cast<uint32_t>(offset), CFile::begin);
    } catch (...) {
      continue;
    }
    // A list that fails to read is dropped and the loop goes on, so an answer of 1 does not mean
    // that n lists were loaded.
    if (ReadSymListRecord(file, list.get())) AppendList(std::move(list));
  }
  return 1;
}
