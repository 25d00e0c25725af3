// Writers of the legacy table layouts for the readers' tests, built from the
// stored layouts byte by byte: the 496-byte legacy header, the 1764-byte
// legacy field record, the later table body (1116-byte table block and its
// 64-entry directory) and the version-4 table file (1376-byte table block,
// field blocks of 1424 or 1820 bytes). Narrow texts are Shift_JIS, made by
// iconv here rather than by the program's own conversions.
#pragma once
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/orv_legacy_header.h"

namespace legacy_fixture {

inline std::string Sjis(const std::u16string& text) {
  iconv_t cd = iconv_open("CP932", "UTF-16LE");
  std::string in(reinterpret_cast<const char*>(text.data()), 2 * text.size());
  std::string out(4 * text.size() + 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

inline void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }
inline void PutF64(std::vector<uint8_t>& b, size_t at, double v) { std::memcpy(&b[at], &v, 8); }
inline void PutF32(std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); }
inline void PutNarrow(std::vector<uint8_t>& b, size_t at, const std::u16string& text) {
  const std::string s = Sjis(text);
  std::memcpy(&b[at], s.data(), s.size());
}
inline void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

// A legacy header of the kind and body version, with the program version
// bytes 304 to 308 and a checksum that passes.
inline std::vector<uint8_t> Header(int32_t kind, int bodyVersion, std::vector<uint8_t> program = {6, 0, 0, 0, 0}) {
  std::vector<uint8_t> h(kOrvLegacyHeaderSize, 0);
  PutI32(h, 0, kOrvLegacyHeaderSize);
  PutI32(h, 4, kind);
  const char* signature = bodyVersion >= 5 ? "Orvista Ver5" : "Orvista Ver4";
  std::memcpy(&h[16], signature, std::strlen(signature));
  h[32] = static_cast<uint8_t>(bodyVersion);
  std::memcpy(&h[304], program.data(), 5);
  PutI32(h, 8, static_cast<int32_t>(OrvLegacyHeaderSum(h.data() + 16, kOrvLegacyHeaderSize - 16)));
  return h;
}

struct FieldSpec {
  std::u16string name;
  int32_t type = 0;
  int32_t charSize = 16;
  uint8_t dispKeyF = 0;
  uint8_t qdisp = 0;
  int32_t calcMode = 0;
  bool linkArray = false;  // the link index array marker
};

// The 1764-byte legacy field record (no calculation or rank sections).
inline std::vector<uint8_t> FieldRecord(const FieldSpec& f) {
  std::vector<uint8_t> r(1764, 0);
  PutI32(r, 0, 1764);
  PutNarrow(r, 16, f.name);
  PutI32(r, 336, f.type);
  PutI32(r, 352, f.charSize);
  PutI32(r, 356, 64);
  PutI32(r, 360, 8);
  PutI32(r, 364, 1);
  r[368] = f.dispKeyF;
  r[389] = f.qdisp;
  if (f.linkArray) PutI32(r, 1436, 0x024B19BD);
  PutI32(r, 1488, f.calcMode);
  return r;
}

// The later table body. Columns hold each field's legacy values for records
// 0 to the record count (empty for fields that store none), laid out after
// the field offset table in field order; special rows hold, per storing
// field, its values of rows -1, -2, ...
struct Body {
  std::vector<uint8_t> header = Header(2, 5);
  std::u16string title;
  std::vector<FieldSpec> fields;
  int32_t recordCount = 0;
  bool values = true;
  std::vector<std::vector<uint8_t>> columns;
  int32_t specialCount = 0;
  std::vector<uint8_t> special;
  std::vector<uint8_t> dao;  // the DAO block as stored
  std::vector<std::vector<int32_t>> linkArrays;
  std::vector<int32_t> selection;
  int32_t lockField = 0, access = 0, linked = 0, dispMode = 0;
  std::u16string fontFace;
  int32_t fontHeight = 0;

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out = header;
    const size_t infoAt = out.size();
    std::vector<uint8_t> info(1116, 0);
    PutI32(info, 0, 1116);
    PutI32(info, 16, lockField);
    PutI32(info, 20, access);
    PutI32(info, 24, linked);
    PutI32(info, 28, dispMode);
    PutI32(info, 32, fontHeight);
    PutNarrow(info, 32 + 28, fontFace);
    Append(out, info);
    auto entry = [&](int index, int32_t count, size_t at) {
      PutI32(out, infoAt + 604 + 8 * index, count);
      PutI32(out, infoAt + 604 + 8 * index + 4, static_cast<int32_t>(at));
    };
    if (!title.empty()) {
      const std::string t = Sjis(title);
      entry(0, static_cast<int32_t>(t.size()), out.size());
      out.insert(out.end(), t.begin(), t.end());
    }
    if (!fields.empty()) {
      entry(1, static_cast<int32_t>(fields.size()), out.size());
      for (const FieldSpec& f : fields) Append(out, FieldRecord(f));
    }
    if (values) {
      const size_t tableAt = out.size();
      entry(2, recordCount, tableAt);
      out.resize(out.size() + 4 * fields.size(), 0);
      for (size_t i = 0; i < fields.size(); ++i) {
        PutI32(out, tableAt + 4 * i, static_cast<int32_t>(out.size()));
        if (i < columns.size()) Append(out, columns[i]);
      }
    }
    if (specialCount > 0) {
      entry(3, specialCount, out.size());
      Append(out, special);
    }
    if (!dao.empty()) {
      entry(4, static_cast<int32_t>(dao.size()), out.size());
      Append(out, dao);
    }
    if (!linkArrays.empty()) {
      entry(5, 0, out.size());
      for (const auto& a : linkArrays)
        for (int32_t v : a) out.resize(out.size() + 4), PutI32(out, out.size() - 4, v);
    }
    if (!selection.empty()) {
      entry(6, static_cast<int32_t>(selection.size()), out.size());
      for (int32_t v : selection) out.resize(out.size() + 4), PutI32(out, out.size() - 4, v);
    }
    return out;
  }
};

// A DAO link block: tag, Mode and six zero-ended narrow texts.
inline std::vector<uint8_t> DaoBlock(int32_t tag, int32_t mode, const std::vector<std::u16string>& texts) {
  std::vector<uint8_t> b(8, 0);
  PutI32(b, 0, tag);
  PutI32(b, 4, mode);
  for (const auto& t : texts) {
    const std::string s = Sjis(t);
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
  }
  return b;
}

// Legacy text values: each text in width bytes, zero-padded.
inline std::vector<uint8_t> TextColumn(const std::vector<std::u16string>& texts, int width) {
  std::vector<uint8_t> c;
  for (const auto& t : texts) {
    std::vector<uint8_t> cell(static_cast<size_t>(width), 0);
    const std::string s = Sjis(t);
    std::memcpy(cell.data(), s.data(), std::min(s.size(), cell.size()));
    Append(c, cell);
  }
  return c;
}
template <class T>
std::vector<uint8_t> PlainColumn(const std::vector<T>& values) {
  std::vector<uint8_t> c(sizeof(T) * values.size());
  std::memcpy(c.data(), values.data(), c.size());
  return c;
}

// The version-4 table file: the table block, the field blocks and the value
// runs, then the sections (title, DAO link, path, selection) at offsets
// from the beginning of the file, which start at the given position.
struct Version4 {
  std::vector<uint8_t> header = Header(2, 4);
  int32_t fieldBlockSize = 1424;
  std::vector<FieldSpec> fields;
  std::vector<int32_t> calcFlags;       // version 2 only
  std::vector<std::u16string> calcTexts;  // version 2 only
  int32_t recordCount = 0;
  std::vector<uint8_t> values;  // the runs back to back
  std::u16string title, path;
  std::vector<uint8_t> dao;
  std::vector<int32_t> selection;
  int32_t lockField = 0, access = 0, linked = 0, dispMode = 0;

  std::vector<uint8_t> Bytes(size_t start = 0) const {
    std::vector<uint8_t> out = header;
    const size_t blockAt = out.size();
    std::vector<uint8_t> block(1376, 0);
    PutI32(block, 0, 1376);
    PutI32(block, 264, static_cast<int32_t>(fields.size()));
    PutI32(block, 268, lockField);
    PutI32(block, 272, fieldBlockSize);
    PutI32(block, 276, recordCount);
    PutI32(block, 280, access);
    PutI32(block, 284, linked);
    PutI32(block, 288, dispMode);
    Append(out, block);
    for (size_t i = 0; i < fields.size(); ++i) {
      std::vector<uint8_t> f(static_cast<size_t>(fieldBlockSize), 0);
      PutNarrow(f, 0, fields[i].name);
      PutI32(f, 320, fields[i].type);
      PutI32(f, 320 + 16, fields[i].charSize);
      PutI32(f, 320 + 20, 64);
      f[352] = fields[i].dispKeyF;
      if (fieldBlockSize == 1820 && i < calcFlags.size()) {
        PutI32(f, 1424, calcFlags[i]);
        PutNarrow(f, 1436, calcTexts[i]);
      }
      Append(out, f);
    }
    Append(out, values);
    auto entry = [&](int index, int32_t length, size_t at) {
      PutI32(out, blockAt + 804 + 8 * index, length);
      PutI32(out, blockAt + 804 + 8 * index + 4, static_cast<int32_t>(start + at));
    };
    if (!title.empty()) {
      const std::string t = Sjis(title);
      entry(0, static_cast<int32_t>(t.size()), out.size());
      out.insert(out.end(), t.begin(), t.end());
    }
    if (!dao.empty()) {
      entry(1, static_cast<int32_t>(dao.size()), out.size());
      Append(out, dao);
    }
    if (!path.empty()) {
      const std::string t = Sjis(path);
      entry(9, static_cast<int32_t>(t.size()), out.size());
      out.insert(out.end(), t.begin(), t.end());
    }
    if (!selection.empty()) {
      entry(10, static_cast<int32_t>(selection.size()), out.size());
      for (int32_t v : selection) out.resize(out.size() + 4), PutI32(out, out.size() - 4, v);
    }
    return out;
  }
};

}  // namespace legacy_fixture
