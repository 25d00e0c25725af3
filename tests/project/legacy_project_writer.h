// Writers of the legacy and version-4 project layouts for the readers'
// tests, laid out byte by byte from the stored layouts: the 496-byte legacy
// header, the 2576-byte project header with its 256 {size, offset} entries
// (or the 1548-byte version-4 header with 128), the password proof, the
// 528-byte item lists and the members' heads. 8-bit texts are Shift_JIS,
// made by iconv. The program never writes these layouts.
#pragma once
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../attrdb/legacy_table_fixture.h"
#include "core/orv_legacy_header.h"
#include "foundation/qy_scrambler.h"

namespace legacy_project {

using Bytes = std::vector<uint8_t>;
using legacy_fixture::Append;
using legacy_fixture::PutI32;

inline Bytes Narrow(const std::u16string& text) {
  const std::string s = legacy_fixture::Sjis(text);
  return Bytes(s.begin(), s.end());
}

// The first `most` bytes of the text at the offset (an empty text, whose
// data may be null, copies nothing).
inline void PutNarrowAt(Bytes& to, size_t at, const Bytes& text, size_t most) {
  if (!text.empty()) std::memcpy(&to[at], text.data(), std::min(text.size(), most));
}

// A member of a list: inline bytes or a path.
struct Member {
  Bytes inlineBytes;
  std::u16string path;
  int32_t status = 1;
  int32_t lockMode = 0;
  Bytes blob;  // tables: a memory block behind the item
};

// A legacy background-project entry: a file by path or a server by its
// four texts, with the display modes.
struct Background {
  std::u16string path;
  std::vector<std::u16string> server;  // address, user, password, path
  int32_t status = 1;
  std::vector<Bytes> modes;
};

struct Project {
  int versionByte = 5;
  std::u16string password;  // offset 240 of the legacy header, plain
  bool damageProof = false;
  int32_t headerSize = 2576;
  std::u16string title, memo;
  int32_t currentLayer = 0;
  std::vector<Member> layers, tables;
  Bytes layerFolders;  // section 2 in the legacy folder form
  std::vector<Bytes> renderParams, dispModes, paletteWindow, pictures, printInfos;
  Bytes printFolders;  // section 23 in the legacy folder form
  Bytes env;  // section 7, 936 bytes
  std::string script;
  uint32_t scriptBits = 0;
  std::vector<std::pair<int32_t, Bytes>> memoryBlocks;  // section 26
  Bytes areaMapInline;                                   // a nested legacy project
  std::u16string areaMapPath;
  Bytes quickShapesInline;  // section 27: inline after its 64-byte head
  std::u16string quickShapesPath;
  std::vector<Background> backgrounds;
  // The server link: the connection of the server-address kind.
  std::vector<std::u16string> server;
};

inline Bytes LegacyHeader(int versionByte, const std::u16string& password) {
  Bytes h = legacy_fixture::Header(0, versionByte);
  const Bytes pw = Narrow(password);
  PutNarrowAt(h, 240, pw, pw.size());
  PutI32(h, 8, static_cast<int32_t>(OrvLegacyHeaderSum(h.data() + 16, kOrvLegacyHeaderSize - 16)));
  return h;
}

// A picture block of version 500: the 740-byte head with its 8-bit title
// (directory entry 0, offsets from the head's start).
inline Bytes Picture500(int32_t kind, const std::u16string& title) {
  Bytes b(740, 0);
  PutI32(b, 0, 740);
  PutI32(b, 4, kind);
  const Bytes t = Narrow(title);
  PutI32(b, 484, static_cast<int32_t>(t.size()));
  PutI32(b, 488, 740);
  Append(b, t);
  return b;
}

// A folder record of the legacy folder form.
inline Bytes FolderRecord(int32_t subfolders, int32_t items, const std::u16string& title) {
  Bytes r(256, 0);
  PutI32(r, 0, 256);
  PutI32(r, 4, subfolders);
  PutI32(r, 8, items);
  const Bytes t = Narrow(title);
  PutNarrowAt(r, 12, t, 243);
  return r;
}

inline Bytes Write(const Project& p) {
  Bytes out = LegacyHeader(p.versionByte, p.password);
  const size_t headerAt = out.size();
  Bytes header(2576, 0);
  PutI32(header, 0, p.headerSize);
  out.resize(out.size() + 2576, 0);
  if (!p.password.empty()) out.resize(out.size() + 2576, 0);
  auto entry = [&](int section, int32_t size, size_t at) {
    PutI32(header, 528 + 8 * section, size);
    PutI32(header, 528 + 8 * section + 4, static_cast<int32_t>(at));
  };
  auto text = [&](int section, const std::u16string& t) {
    if (t.empty()) return;
    const Bytes b = Narrow(t);
    entry(section, static_cast<int32_t>(b.size()), out.size());
    Append(out, b);
  };
  // An item list: the 528-byte head, the offsets, then the items; offsets
  // from the section or from the base.
  auto list = [&](int section, const std::vector<Bytes>& items, bool fromBase, int32_t word8 = 0) {
    if (items.empty()) return;
    const size_t sectionAt = out.size();
    Bytes head(528, 0);
    PutI32(head, 0, 528);
    PutI32(head, 4, static_cast<int32_t>(items.size()));
    PutI32(head, 8, word8);
    Append(out, head);
    const size_t offsetsAt = out.size();
    out.resize(out.size() + 4 * items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i) {
      PutI32(out, offsetsAt + 4 * i, static_cast<int32_t>(out.size() - (fromBase ? 0 : sectionAt)));
      Append(out, items[i]);
    }
    entry(section, static_cast<int32_t>(out.size() - sectionAt), sectionAt);
  };
  text(0, p.title);
  {
    std::vector<Bytes> items;
    for (const Member& m : p.layers) {
      Bytes head(160, 0);
      PutI32(head, 0, 160);
      PutI32(head, 4, m.status);
      PutI32(head, 8, m.lockMode);
      const Bytes path = Narrow(m.path);
      PutI32(head, 16, static_cast<int32_t>(path.size()));
      Append(head, m.path.empty() ? m.inlineBytes : path);
      items.push_back(head);
    }
    list(1, items, false, p.currentLayer);
  }
  if (!p.layerFolders.empty()) entry(2, static_cast<int32_t>(p.layerFolders.size()), out.size()), Append(out, p.layerFolders);
  list(3, p.renderParams, false);
  list(5, p.dispModes, false);
  if (!p.env.empty()) entry(7, static_cast<int32_t>(p.env.size()), out.size()), Append(out, p.env);
  {
    std::vector<Bytes> items;
    for (const Member& m : p.tables) {
      Bytes head(176, 0);
      PutI32(head, 0, 176);
      PutI32(head, 4, m.status);
      PutI32(head, 8, m.lockMode);
      const Bytes path = Narrow(m.path);
      PutI32(head, 16, static_cast<int32_t>(path.size()));
      const Bytes body = m.path.empty() ? m.inlineBytes : path;
      if (!m.blob.empty()) {
        PutI32(head, 32, 1);
        PutI32(head, 36, static_cast<int32_t>(m.blob.size()));
        PutI32(head, 40, static_cast<int32_t>(176 + body.size()));
      }
      Append(head, body);
      Append(head, m.blob);
      items.push_back(head);
    }
    list(8, items, false);
  }
  text(14, p.memo);
  list(16, p.pictures, true);
  list(19, p.paletteWindow, true);
  list(22, p.printInfos, false);
  if (!p.printFolders.empty()) entry(23, static_cast<int32_t>(p.printFolders.size()), out.size()), Append(out, p.printFolders);
  if (!p.script.empty() || p.scriptBits) {
    const size_t at = out.size();
    Bytes head(528, 0);
    PutI32(head, 0, 528);
    PutI32(head, 4, static_cast<int32_t>(p.script.size()));
    PutI32(head, 16, static_cast<int32_t>(p.scriptBits));
    Append(out, head);
    out.insert(out.end(), p.script.begin(), p.script.end());
    entry(24, static_cast<int32_t>(out.size() - at), at);
  }
  if (!p.areaMapInline.empty() || !p.areaMapPath.empty()) {
    const size_t at = out.size();
    Bytes head(528, 0);
    PutI32(head, 0, 528);
    const Bytes path = Narrow(p.areaMapPath);
    PutI32(head, 4, static_cast<int32_t>(path.size()));
    Append(out, head);
    Append(out, p.areaMapPath.empty() ? p.areaMapInline : path);
    entry(25, static_cast<int32_t>(out.size() - at), at);
  }
  if (!p.quickShapesInline.empty() || !p.quickShapesPath.empty()) {
    const size_t at = out.size();
    Bytes head(64, 0);
    PutI32(head, 0, 64);
    const Bytes path = Narrow(p.quickShapesPath);
    PutI32(head, 4, static_cast<int32_t>(path.size()));
    PutI32(head, 8, p.quickShapesPath.empty() ? static_cast<int32_t>(p.quickShapesInline.size()) : 0);
    Append(out, head);
    Append(out, p.quickShapesPath.empty() ? p.quickShapesInline : path);
    entry(27, static_cast<int32_t>(out.size() - at), at);
  }
  if (!p.memoryBlocks.empty()) {
    const size_t at = out.size();
    out.resize(out.size() + 32 * p.memoryBlocks.size(), 0);
    for (size_t i = 0; i < p.memoryBlocks.size(); ++i) {
      PutI32(out, at + 32 * i, p.memoryBlocks[i].first);
      PutI32(out, at + 32 * i + 4, static_cast<int32_t>(out.size() - at));
      PutI32(out, at + 32 * i + 8, static_cast<int32_t>(p.memoryBlocks[i].second.size()));
      Append(out, p.memoryBlocks[i].second);
    }
    entry(26, static_cast<int32_t>(p.memoryBlocks.size()), at);
  }
  {
    std::vector<Bytes> items;
    for (const Background& b : p.backgrounds) {
      Bytes e(64, 0);
      PutI32(e, 0, 64);
      PutI32(e, 12, b.status);
      if (b.server.empty()) {
        const Bytes path = Narrow(b.path);
        PutI32(e, 4, static_cast<int32_t>(path.size()));
        Append(e, path);
      } else {
        Bytes block(400, 0);
        PutI32(block, 0, 400);
        Bytes texts;
        for (size_t i = 0; i < b.server.size(); ++i) {
          const Bytes t = Narrow(b.server[i]);
          PutI32(block, 16 + 8 * i, static_cast<int32_t>(t.size()));
          PutI32(block, 20 + 8 * i, static_cast<int32_t>(64 + 400 + texts.size()));
          Append(texts, t);
        }
        Append(e, block);
        Append(e, texts);
      }
      Bytes head(528, 0);
      PutI32(head, 0, 528);
      PutI32(head, 4, static_cast<int32_t>(b.modes.size()));
      const size_t headAt = e.size();
      Append(e, head);
      e.resize(e.size() + 4 * b.modes.size(), 0);
      for (size_t i = 0; i < b.modes.size(); ++i) {
        PutI32(e, headAt + 528 + 4 * i, static_cast<int32_t>(e.size()));
        Append(e, b.modes[i]);
      }
      items.push_back(e);
    }
    list(28, items, false);
  }
  if (!p.server.empty()) {
    const size_t at = out.size();
    Bytes block(400, 0);
    PutI32(block, 0, 400);
    Append(out, block);
    for (size_t i = 0; i < p.server.size(); ++i) {
      const Bytes t = Narrow(p.server[i]);
      PutI32(out, at + 16 + 8 * i, static_cast<int32_t>(t.size()));
      PutI32(out, at + 20 + 8 * i, static_cast<int32_t>(out.size()));
      Append(out, t);
    }
    PutI32(header, 20, static_cast<int32_t>(at));
  }
  std::memcpy(&out[headerAt], header.data(), header.size());
  if (!p.password.empty()) {
    Bytes proof = header;
    const Bytes key = Narrow(p.password);
    QyScrambleBytes(proof.data(), proof.size(), key.data(), key.size());
    if (p.damageProof) proof[600] ^= 0x10;
    std::memcpy(&out[headerAt + 2576], proof.data(), proof.size());
  }
  return out;
}

// The version-4 layout: the 1548-byte header, the layers behind it (each a
// 496-byte entry, the layer itself behind an inline one), the title and the
// symbology sets, at positions from the start of the file.
struct Version4 {
  int32_t serial = 0;
  int32_t currentLayer = 0;
  std::u16string title, memo;
  std::vector<Member> layers;
  std::vector<Bytes> renderParams;
  Bytes waLine;  // section 9: the wide-area line set's block
};

inline Bytes WriteVersion4(const Version4& p, size_t start = 0) {
  Bytes out = LegacyHeader(4, u"");
  const size_t headerAt = out.size();
  out.resize(out.size() + 1548, 0);
  PutI32(out, headerAt, 1548);
  PutI32(out, headerAt + 4, p.serial);
  PutI32(out, headerAt + 8, static_cast<int32_t>(p.layers.size()));
  PutI32(out, headerAt + 12, p.currentLayer);
  auto entry = [&](int section, int32_t size, size_t at) {
    PutI32(out, headerAt + 524 + 8 * section, size);
    PutI32(out, headerAt + 524 + 8 * section + 4, static_cast<int32_t>(start + at));
  };
  for (const Member& m : p.layers) {
    Bytes e(496, 0);
    PutI32(e, 0, 496);
    PutI32(e, 4, m.status);
    const Bytes path = Narrow(m.path);
    PutNarrowAt(e, 8, path, 359);
    PutI32(e, 368, m.path.empty() ? 1 : 0);
    PutI32(e, 372, m.lockMode);
    Append(out, e);
    if (m.path.empty()) Append(out, m.inlineBytes);
  }
  auto text = [&](int section, const std::u16string& t) {
    if (t.empty()) return;
    const Bytes b = Narrow(t);
    entry(section, static_cast<int32_t>(b.size()), out.size());
    Append(out, b);
  };
  text(0, p.title);
  text(10, p.memo);
  if (!p.waLine.empty()) entry(9, static_cast<int32_t>(p.waLine.size()), out.size()), Append(out, p.waLine);
  if (!p.renderParams.empty()) {
    const size_t at = out.size();
    Bytes head(72, 0);
    PutI32(head, 0, 72);
    PutI32(head, 4, static_cast<int32_t>(p.renderParams.size()));
    Append(out, head);
    for (const Bytes& set : p.renderParams) Append(out, set);
    entry(1, static_cast<int32_t>(out.size() - at), at);
  }
  return out;
}

}  // namespace legacy_project
