// The tiled vector file: its header, directory and on-demand parts.
#include "raster/waline/orv_wlayer.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_le.h"
#include "core/orv_read_edge.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "geometry/qy_plane_geom.h"
#include "layers/orv_layer.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

namespace {

// Opening a file reads its header, directory, coordinate block and display records, while the
// parts stay on disk until they are asked for. GetSubLayer then opens the file again by its stored
// path, inflates the part if needed and keeps the layer in a small list ordered by use. The path
// is stored by Open and not by ReadFile, so parts can be loaded after ReadFile alone only if the
// path name was set some other way.
int g_wlayerNumber = 0;

// The whole zlib stream inflated, or false.
bool Inflate(const std::vector<uint8_t>& packed, std::vector<uint8_t>* out) {
  // The answer is true only when zlib reports the end of the stream. On false the output may hold
  // a partial result that the caller must drop.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  out->clear();
  uint8_t chunk[65536];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    // Just the filled part of the chunk is taken. An image of 100000 bytes arrives as 65536 and
    // then 34464.
    out->insert(out->end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    // With the input used up and room left in the chunk, a further call could bring nothing more:
    // the stream is cut short, and the status is still not the end, so the result is false.
    if (stream.avail_in == 0 && status == Z_OK && stream.avail_out != 0) break;
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END;
}

}  // namespace

void WLayerEntry::Read(const uint8_t* bytes, unsigned available) {
  *this = WLayerEntry();
  // The entry has been reset before this test, so a short or unsigned record leaves default values
  // and nothing from an earlier read. Bytes 8 to 11 are not read.
  if (available < static_cast<unsigned>(kSize) || orv_le::GetU32(bytes) != kSignature) return;
  storedSize = orv_le::GetI32(bytes + 4);
  offset = orv_le::GetI64(bytes + 12);
  extent = QyDRect(orv_le::GetF64(bytes + 20), orv_le::GetF64(bytes + 28), orv_le::GetF64(bytes + 36),
                   orv_le::GetF64(bytes + 44));
  for (int k = 0; k < 4; ++k) counts[k] = orv_le::GetI32(bytes + 52 + 4 * k);
}

OrvWLayer::OrvWLayer() {
  char title[32];
  std::snprintf(title, sizeof title, "WLayer%d", ++g_wlayerNumber);
  m_title.assign(title, title + std::char_traits<char>::length(title));
}

OrvWLayer::~OrvWLayer() = default;

int OrvWLayer::Open(const std::u16string& path, int) {
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  if (file == nullptr) return 0;
  const int read = ReadFile(file.get());
  file.reset();
  // The path is stored even when the read failed, and LoadPart needs it to open the file again.
  SetPathName(path.c_str());
  return read;
}

int OrvWLayer::ReadFile(CFile* file) {
  if (file == nullptr) return 0;
  if (!OrvReadEdge(nullptr, [&]() -> int {
    OrvBlockHeader header;
    int code = 0;
    if (!header.ReadFrom(file, &code) || header.GetKind() != kKind || header.GetVersion() < kMinVersion) return 0;
    // Offsets count from the start of the file, so the header must stand there.
    const int64_t base = 0;
    std::vector<uint8_t> record(kHeaderRecordSize);
    if (file->Read(record.data(), kHeaderRecordSize) != static_cast<unsigned>(kHeaderRecordSize) ||
        orv_le::GetI32(record.data()) != kHeaderRecordSize)
      return 0;
    m_compressed = orv_le::GetI32(record.data() + 4);
    OrvBlockEntry entries[kDirectoryEntries];
    // The directory starts at byte 272 of the record. Its first four entries are the title, the
    // parts, the coordinate block and the display records.
    for (int i = 0; i < kDirectoryEntries; ++i) entries[i].LoadFrom(record.data() + 272 + i * OrvBlockEntry::kSize);
    if (entries[0].count > 0) {
      std::u16string title;
      if (OrvBlockReadString(file, &entries[0], &title, base, 0)) m_title = title;
    }
    if (entries[1].count > 0 && OrvIsEntryInside(entries[1], base, file->GetLength())) {
      const int count = entries[1].count;
      // A part table larger than the file is refused before the list is sized for it.
      if (static_cast<uint64_t>(count) * WLayerEntry::kSize > file->GetLength()) return 0;
      file->Seek(base + entries[1].offset, CFile::begin);
      m_parts.assign(static_cast<size_t>(count), WLayerEntry());
      std::memset(m_totals, 0, sizeof m_totals);
      uint8_t bytes[WLayerEntry::kSize];
      for (int i = 0; i < count; ++i) {
        const unsigned got = file->Read(bytes, WLayerEntry::kSize);
        // The number of bytes received is passed on, so entries beyond a cut-off table become
        // default entries and the list keeps its full count.
        m_parts[static_cast<size_t>(i)].Read(bytes, got);
        for (int k = 0; k < 4; ++k) m_totals[k] += m_parts[static_cast<size_t>(i)].counts[k];
      }
    }
    if (entries[2].count == 1 && entries[2].length == kCoordBlockSize) {
      CoordBlock block{};
      OrvBlockReadArray(file, &entries[2], &block, kCoordBlockSize, 1, base, 0);
      SetBlock(block);
      Recompute();
    }
    if (entries[3].count > 0 && OrvIsEntryInside(entries[3], base, file->GetLength())) {
      file->Seek(base + entries[3].offset, CFile::begin);
      const int slots = entries[3].count < 5 ? entries[3].count : 5;
      for (int i = 0; i < slots; ++i) {
        // Each slot has two records in the file and the second is kept; the first is read to move
        // past it. Slot 2 thus takes the sixth record.
        LayerDisp first;
        first.Read(file, LayerDisp::kRecordSize);
        m_disp[i].Read(file, LayerDisp::kRecordSize);
      }
    }
    return 1;
  }))
    return 0;
  return 1;
}

// Indices are appended and the answer is the length of the whole list: a list that comes in with 2
// and gains 3 answers 5.
int OrvWLayer::FindSubLayers(const QyDRect& rect, std::vector<int>* indices) const {
  for (int i = 0; i < GetSubLayerCount(); ++i)
    if (!QyRectOutside(m_parts[static_cast<size_t>(i)].extent, rect)) indices->push_back(i);
  return static_cast<int>(indices->size());
}

OrvLayer* OrvWLayer::LoadPart(int index) {
  // The index is not checked here; GetSubLayer does that first. The layer returned belongs to the
  // caller.
  const WLayerEntry& part = m_parts[static_cast<size_t>(index)];
  if (part.offset <= 0) return nullptr;
  std::unique_ptr<CFile> file(QyOpenMemFile(GetPathName()));
  if (file == nullptr) return nullptr;
  auto layer = std::make_unique<OrvLayer>();
  try {
    if (static_cast<uint64_t>(part.offset) >= file->GetLength()) return nullptr;
    file->Seek(part.offset, CFile::begin);
    if (m_compressed) {
      if (part.storedSize <= 0 || static_cast<uint64_t>(part.storedSize) > file->GetLength()) return nullptr;
      std::vector<uint8_t> packed(static_cast<size_t>(part.storedSize));
      // The buffer shrinks to what was really read, so a part cut off by the end of the file fails
      // in Inflate instead of being padded with zeros.
      packed.resize(file->Read(packed.data(), static_cast<unsigned>(packed.size())));
      std::vector<uint8_t> image;
      if (packed.empty() || !Inflate(packed, &image)) return nullptr;
      QyFile memory(QyFile::kMemory);
      memory.Write(image.data(), static_cast<unsigned>(image.size()));
      // Writing leaves the position at the end, so the memory file is rewound before the layer
      // reads it.
      memory.Seek(0, CFile::begin);
      if (!layer->LoadBinary(&memory, nullptr, nullptr)) return nullptr;
    } else if (!layer->LoadBinary(file.get(), nullptr, nullptr)) {
      return nullptr;
    }
  } catch (const CException&) {
    return nullptr;
  }
  return layer.release();
}

// The layer stays owned by the list. The pointer holds until later loads push the layer out, so
// callers must not delete it or keep it for long.
OrvLayer* OrvWLayer::GetSubLayer(int index) {
  if (index < 0 || index >= GetSubLayerCount()) return nullptr;
  for (size_t i = m_loaded.size(); i-- > 0;) {
    if (m_loaded[i].second != index) continue;
    // A hit moves to the back, which makes the front the least recently used. The layer itself
    // does not move, so pointers to it stay good.
    auto pair = std::move(m_loaded[i]);
    m_loaded.erase(m_loaded.begin() + static_cast<std::ptrdiff_t>(i));
    m_loaded.push_back(std::move(pair));
    return m_loaded.back().first.get();
  }
  OrvLayer* layer = LoadPart(index);
  if (layer == nullptr) return nullptr;
  m_loaded.emplace_back(std::unique_ptr<OrvLayer>(layer), index);
  // The front is dropped after the new layer has been added. With a capacity of 3 and the order A,
  // B, C, asking for A gives B, C, A, and loading D then destroys B.
  if (m_loaded.size() > kLoadedCapacity) m_loaded.erase(m_loaded.begin());
  return layer;
}
