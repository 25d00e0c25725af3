// A writer of the version-6 project layout for the reader's tests, laid out
// byte by byte from the stored layout: the older block header (text 4 the
// password), the 1056-byte project header with its 64 entries of 16 bytes,
// the optional password proof and the sections with their 16-byte item
// directories, 64-byte item records and texts of the older form. The program
// never writes this layout.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../core/core_test_util.h"
#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_scrambler.h"

namespace v6_project {

inline void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }
inline void PutI64(std::vector<uint8_t>& b, size_t at, int64_t v) { std::memcpy(&b[at], &v, 8); }
inline void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}
// A text of the older form: the character count, then UTF-16LE characters.
inline std::vector<uint8_t> Text(const std::u16string& text) {
  core_test::Bytes b;
  b.I32(static_cast<int32_t>(text.size()));
  for (char16_t c : text) b.U8(static_cast<uint8_t>(c & 0xFF)).U8(static_cast<uint8_t>(c >> 8));
  return b.data;
}

// A layer or table item: inline bytes, or a path.
struct Item {
  std::vector<uint8_t> inlineBytes;
  std::u16string path;
  int32_t status = 0, lockMode = 0, access = 0;
};

struct Project {
  std::u16string password;        // text 4 of the block header
  std::u16string proofPassword;   // the key of the proof (the password when empty)
  bool damageProof = false;
  int32_t headerSize = 1056;
  int32_t kind = 1;
  int32_t version = 1538;
  int32_t serial = 0;
  int32_t layoutWord = 0;
  std::u16string title, memo;
  int32_t currentLayer = 0;
  std::vector<Item> layers, tables;
  std::vector<std::vector<uint8_t>> dispModes;  // inline images
  std::vector<std::vector<uint8_t>> renderParams;  // inline images (section 3)
  std::vector<std::u16string> pathPairs;        // section 20, two texts a pair
  // Section 31: server address, user name, password, path on the server.
  std::vector<std::u16string> connection;
  // Further one-piece sections: their bytes at the entry, with its count.
  struct Section {
    std::vector<uint8_t> bytes;
    int32_t count = 1;
  };
  std::map<int, Section> sections;
  // Further item sections: each item's bytes, then the 16-byte directory
  // (count field 1 each).
  std::map<int, std::vector<std::vector<uint8_t>>> itemSections;
};

// A 64-byte item record of the one-item sections (meshes, TINs, area maps,
// quick shapes): its size, then the words given from offset 4 on.
inline std::vector<uint8_t> Record64(const std::vector<int32_t>& words) {
  std::vector<uint8_t> record(64, 0);
  PutI32(record, 0, 64);
  for (size_t i = 0; i < words.size(); ++i) PutI32(record, 4 + 4 * i, words[i]);
  return record;
}

inline std::vector<uint8_t> Write(const Project& p) {
  std::vector<uint8_t> out = core_test::OlderHeader(p.kind, p.version, p.password);
  const size_t headerAt = out.size();
  std::vector<uint8_t> header(1056, 0);
  PutI32(header, 0, p.headerSize);
  PutI32(header, 8, p.serial);
  PutI32(header, 12, p.layoutWord);
  out.resize(out.size() + 1056, 0);
  if (!p.password.empty()) out.resize(out.size() + 1056, 0);  // the proof, filled in at the end
  auto entry = [&](int section, int32_t length, int32_t count, size_t at) {
    PutI32(header, 32 + 16 * section, length);
    PutI32(header, 32 + 16 * section + 4, count);
    PutI64(header, 32 + 16 * section + 8, static_cast<int64_t>(at));
  };
  auto text = [&](int section, const std::u16string& t) {
    if (t.empty()) return;
    const std::vector<uint8_t> bytes = Text(t);
    entry(section, static_cast<int32_t>(bytes.size()), static_cast<int32_t>(t.size()), out.size());
    Append(out, bytes);
  };
  text(0, p.title);
  // Items of a layer or table section: the record, then the path text or
  // the inline image.
  auto items = [&](const std::vector<Item>& list, bool layerRecord) {
    std::vector<size_t> at;
    for (const Item& item : list) {
      at.push_back(out.size());
      std::vector<uint8_t> record(64, 0);
      PutI32(record, 0, 64);
      PutI32(record, 4, item.status);
      PutI32(record, 12, item.path.empty() ? 0 : static_cast<int32_t>(item.path.size()));
      PutI32(record, layerRecord ? 8 : 16, item.lockMode);
      PutI32(record, 20, item.access);
      Append(out, record);
      Append(out, item.path.empty() ? item.inlineBytes : Text(item.path));
    }
    return at;
  };
  auto directory = [&](const std::vector<size_t>& at) {
    for (size_t a : at) {
      std::vector<uint8_t> e(16, 0);
      PutI32(e, 0, 64);
      PutI32(e, 4, 1);
      PutI64(e, 8, static_cast<int64_t>(a));
      Append(out, e);
    }
  };
  {
    const std::vector<size_t> at = items(p.layers, true);
    const size_t sectionAt = out.size();
    std::vector<uint8_t> record(64, 0);
    PutI32(record, 0, 64);
    PutI32(record, 4, p.currentLayer);
    PutI32(record, 8, static_cast<int32_t>(at.size()));
    Append(out, record);
    directory(at);
    entry(1, static_cast<int32_t>(out.size() - sectionAt), static_cast<int32_t>(at.size()), sectionAt);
  }
  if (!p.tables.empty()) {
    const std::vector<size_t> at = items(p.tables, false);
    const size_t sectionAt = out.size();
    directory(at);
    entry(8, static_cast<int32_t>(out.size() - sectionAt), static_cast<int32_t>(at.size()), sectionAt);
  }
  if (!p.dispModes.empty()) {
    std::vector<size_t> at;
    for (const auto& mode : p.dispModes) at.push_back(out.size()), Append(out, mode);
    const size_t sectionAt = out.size();
    directory(at);
    entry(5, static_cast<int32_t>(out.size() - sectionAt), static_cast<int32_t>(at.size()), sectionAt);
  }
  if (!p.renderParams.empty()) {
    std::vector<size_t> at;
    for (const auto& params : p.renderParams) at.push_back(out.size()), Append(out, params);
    const size_t sectionAt = out.size();
    directory(at);  // count field 1: inline
    entry(3, static_cast<int32_t>(out.size() - sectionAt), static_cast<int32_t>(at.size()), sectionAt);
  }
  text(14, p.memo);
  if (!p.pathPairs.empty()) {
    const size_t sectionAt = out.size();
    for (const std::u16string& t : p.pathPairs) Append(out, Text(t));
    entry(20, static_cast<int32_t>(out.size() - sectionAt), static_cast<int32_t>(p.pathPairs.size() / 2), sectionAt);
  }
  if (!p.connection.empty()) {
    const size_t sectionAt = out.size();
    const char* key = QyBuiltinKeyDefault(QyBuiltinKey::kOlderBlock);
    for (size_t i = 0; i < p.connection.size(); ++i) {
      std::vector<uint8_t> text = Text(p.connection[i]);
      if (i > 0) QyScrambleBuffer(text.data() + 4, text.size() - 4, key, std::strlen(key), 1);
      Append(out, text);
    }
    entry(31, static_cast<int32_t>(out.size() - sectionAt), 1, sectionAt);
  }
  for (const auto& [section, stored] : p.sections) {
    entry(section, static_cast<int32_t>(stored.bytes.size()), stored.count, out.size());
    Append(out, stored.bytes);
  }
  for (const auto& [section, list] : p.itemSections) {
    std::vector<size_t> at;
    for (const auto& item : list) at.push_back(out.size()), Append(out, item);
    const size_t sectionAt = out.size();
    directory(at);
    entry(section, static_cast<int32_t>(out.size() - sectionAt), static_cast<int32_t>(at.size()), sectionAt);
  }
  std::memcpy(&out[headerAt], header.data(), header.size());
  if (!p.password.empty()) {
    std::vector<uint8_t> proof = header;
    const std::u16string& keyText = p.proofPassword.empty() ? p.password : p.proofPassword;
    const std::string key(keyText.begin(), keyText.end());  // ASCII passwords
    QyScrambleBuffer(proof.data(), proof.size(), key.data(), key.size(), 1);
    if (p.damageProof) proof[100] ^= 0x40;
    std::memcpy(&out[headerAt + 1056], proof.data(), proof.size());
  }
  return out;
}

}  // namespace v6_project
