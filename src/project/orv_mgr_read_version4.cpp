// The version-4 project layout, the oldest the program reads, never
// written: the 496-byte legacy object header, a 1548-byte project header,
// the layers one after another (a 496-byte entry each, the layer itself
// behind an inline one) and the other sections at positions from the start
// of the file.
//
// Project header (little-endian):
//   0    int32  1548
//   4    int32  project serial number
//   8    int32  number of layers
//   12   int32  depth-first index of the current layer
//   524  128 x {int32 size, int32 file position}
// Layer entry: 496 at 0, status @4, path @8 (360 bytes, 8-bit), inline
// flag @368, lock mode @372. Table entry: 496 at 0, path @4, inline flag
// @364, lock mode @368, link records follow @372, status 2 @376.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_error_codes.h"
#include "core/orv_legacy_header.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "platform/plat_exception.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/orv_project_reader.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "raster/orv_wai.h"
#include "raster/waline/orv_waline.h"
#include "raster/tin/orv_tin.h"
#include "render/symbology/render_params.h"

namespace {

// The 128 directory entries of 8 bytes start at 524 and end at 524 + 1024 = 1548, so they fill the
// project header to its last byte. Changing one of these sizes breaks the offsets derived from the
// others.
constexpr int kV4LegacyHeaderSize = 496;
constexpr int32_t kV4HeaderSize = 1548;
constexpr int kV4DirectoryAt = 524;
constexpr int kV4Sections = 128;
constexpr int32_t kV4EntrySize = 496;
constexpr int kV4PathSize = 360;
constexpr int32_t kV4ShortHead = 72;
constexpr int32_t kV4LongHead = 136;
constexpr int32_t kLinkHeadSize = 60;
constexpr int32_t kLinkRecordSize = 160;
constexpr int kV4FormatGeneration = 400;
constexpr int kIdBlobOfTheTable = 0xF100;

// Copies the four bytes out, so that the offset need not be aligned. It checks no bound: the
// caller's buffer must reach to at + 4.
int32_t V4I32(const uint8_t* b, int at) {
  int32_t v;
  std::memcpy(&v, b + at, 4);
  return v;
}

// A partial read counts as failure. The file position has moved even then, so callers either give
// up or seek before they go on.
bool V4Read(CFile* file, void* buffer, size_t count) {
  return file->Read(buffer, static_cast<unsigned>(count)) == count;
}

// Stops at the first zero byte or at the field's end, so a path that fills its whole field needs
// no terminator. The bytes 'A', 'B', 0, 'C' with size 4 give "AB"; a field starting with zero
// gives an empty string.
std::u16string V4Text(const uint8_t* bytes, size_t size) {
  const void* zero = std::memchr(bytes, 0, size);
  const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes) : size;
  std::u16string text;
  if (length > 0) QyAnsiToCStringN(reinterpret_cast<const char*>(bytes), static_cast<int>(length), text);
  return text;
}

}  // namespace

// Reads the two headers in file order into the caller's buffers, which must hold 496 and 1548
// bytes. On success the file stands right behind them, 2044 bytes past where it began, and the
// layers are read from there without a seek. The size word is compared before any other header
// field is used. Code may be null.
int OrvReadVersion4Headers(CFile* file, uint8_t* legacyHeader, uint8_t* projectHeader, int* code) {
  auto fail = [&](int found) {
    if (code) *code = found;
    return 0;
  };
  if (!V4Read(file, legacyHeader, kV4LegacyHeaderSize)) return fail(kOrvErrorShortRead);
  int checkCode = 0;
  if (!OrvLegacyHeaderCheck(legacyHeader, &checkCode, nullptr)) return fail(checkCode);
  if (V4I32(legacyHeader, 4) != 0) return fail(kOrvErrorNotProject);
  if (!V4Read(file, projectHeader, kV4HeaderSize)) return fail(kOrvErrorShortRead);
  if (V4I32(projectHeader, 0) != kV4HeaderSize) return fail(kOrvErrorMalformed);
  return 1;
}

// Fills this project from the file, taking only the parts whose mask bits are set. Damage comes in
// two grades: a broken header, layer entry or folder tree, or a cancelled member, ends the load
// with 0 and a code, while a lost single member or list is noted through the shared reader and
// loading goes on. Members set before a failure are not rolled back here. The byte ranges read are
// collected along the way for the search at the end.
int OrvMgr::ReadOldBinaryProject(CFile* file, int* code, QyProgress* progress, uint32_t mask) {
  if (!file) return 0;
  const int64_t base = static_cast<int64_t>(file->GetPosition());
  auto fail = [&](int found) {
    if (code) *code = found;
    return 0;
  };
  try {
    uint8_t legacy[kV4LegacyHeaderSize];
    uint8_t header[kV4HeaderSize];
    int headCode = 0;
    if (!OrvReadVersion4Headers(file, legacy, header, &headCode)) return fail(headCode);
    SetPathName(file->GetFilePath().c_str());
    m_serialWord = V4I32(header, 4);
    struct Entry {
      int32_t size;
      int64_t at;
    } dir[kV4Sections];
    // Section i has its size at 524 + 8 * i and its position four bytes later, so section 30 is
    // found at 764 and 768. Positions are widened to 64 bits so that position plus size cannot
    // overflow.
    for (int i = 0; i < kV4Sections; ++i) dir[i] = {V4I32(header, kV4DirectoryAt + 8 * i), V4I32(header, kV4DirectoryAt + 8 * i + 4)};
    const int64_t fileSize = static_cast<int64_t>(file->GetLength());
    // Compares the length with what is left instead of adding the two, so large values cannot
    // wrap. In a 1000-byte file, position 990 with length 20 fails because only 10 bytes remain.
    auto inside = [&](int64_t at, int64_t length) { return at >= 0 && length >= 0 && at <= fileSize && length <= fileSize - at; };
    // A position equal to the file size is accepted; the read that follows then comes up short. A
    // refused seek leaves the file where it was.
    auto seek = [&](int64_t at) {
      if (!inside(at, 0)) return false;
      file->Seek(at, CFile::begin);
      return true;
    };
    // The bytes each part of the file claims (from, to): a list whose
    // directory entry was wiped to nothing is still found where no part
    // claims the bytes.
    std::vector<std::pair<int64_t, int64_t>> claimed;
    auto position = [&] { return static_cast<int64_t>(file->GetPosition()); };
    auto claim = [&](int64_t from, int64_t to) {
      if (to > from) claimed.emplace_back(from, to);
    };
    // An entry's bytes: its size where that is a byte length, or as far
    // as its reading went.
    auto claimEntry = [&](const Entry& e) { claim(e.at, std::max<int64_t>(e.at + std::max(e.size, 0), position())); };
    claim(0, position());
    // Gives an empty string for a missing, out-of-range or short section. The range is tested
    // before the buffer is allocated, so a damaged size cannot ask for more memory than the file's
    // length warrants.
    auto text = [&](const Entry& e) {
      if (e.size <= 0 || !inside(e.at, e.size) || !seek(e.at)) return std::u16string();
      claim(e.at, e.at + e.size);
      std::vector<uint8_t> bytes(std::max<size_t>(static_cast<size_t>(e.size), 256) + 4, 0);
      if (!V4Read(file, bytes.data(), static_cast<size_t>(e.size))) return std::u16string();
      return V4Text(bytes.data(), static_cast<size_t>(e.size));
    };
    // The list head's item count; -1 when it is short (or, when a size is
    // given, of another size).
    auto headCount = [&](int64_t at, int32_t size, bool checked) {
      std::vector<uint8_t> head(static_cast<size_t>(size));
      if (!seek(at) || !V4Read(file, head.data(), head.size()) || (checked && V4I32(head.data(), 0) != size)) return -1;
      const int32_t count = V4I32(head.data(), 4);
      // Every item takes at least four bytes of the file.
      const int64_t left = fileSize - static_cast<int64_t>(file->GetPosition());
      return count < 0 ? -1 : static_cast<int32_t>(std::min<int64_t>(count, left / 4));
    };
    orv_project_read::Reader shared{this, file, base, OrvProjectHeader(), code, progress, mask, progress};
    using orv_project_read::Reader;
    auto byPath = [&](OrvBase* member, const std::u16string& stored, int* error, QyProgress* sub) {
      // An empty path gives -1 and not 0, because callers report a negative result as a lost
      // member, while a 0 from a linked member is passed over without a report.
      if (stored.empty()) return -1;
      return shared.OpenResolved(member, shared.ResolvePath(stored), error, sub);
    };
    auto lock = [](OrvBase* member, int32_t mode) {
      if (mode != 0) {
        member->LockFile(mode);
      } else {
        member->LockFile(1);
        member->LockFile(0);
      }
    };

    // The layers follow the project header.
    if (mask & 0x1) {
      // The queue holds raw pointers released from their unique_ptr, with a scope object over it
      // for the early returns. Once the folder has the layers the queue must be cleared, or that
      // object would still see pointers the folder now holds.
      std::vector<OrvLayer*> queue;
      const orv_project_read::QueueScope<OrvLayer> left{queue};
      const int32_t count = V4I32(header, 8);
      const int64_t layersAt = position();
      for (int32_t i = 0; i < count; ++i) {
        uint8_t entry[kV4EntrySize];
        // Layers have no position table: an entry is found only by reading through the one before
        // it. A bad entry therefore ends the whole load, whereas a bad table or picture entry
        // costs less.
        if (!V4Read(file, entry, sizeof entry)) return fail(kOrvErrorShortRead);
        if (V4I32(entry, 0) != kV4EntrySize) return fail(kOrvErrorMalformed);
        auto layer = std::make_unique<OrvLayer>();
        int error = 0;
        int loaded = 0;
        if (V4I32(entry, 368) != 0) {
          loaded = layer->LoadBinary(file, &error, progress);
          if (loaded) layer->SetUntitled(1);
        } else {
          // The next entry follows a linked one directly, so the position is kept and restored
          // whatever opening the path did to it. If the first layer is linked, its entry spans
          // 2044 to 2540 and the second starts at 2540.
          const int64_t next = static_cast<int64_t>(file->GetPosition());
          loaded = byPath(layer.get(), V4Text(entry + 8, kV4PathSize), &error, progress);
          if (loaded > 0 && !IsNetworkProject()) lock(layer.get(), V4I32(entry, 372));
          file->Seek(next, CFile::begin);
        }
        // Cancelling ends the load. An inline layer that fails is reported for any result, a
        // linked one only for a negative result.
        if (loaded <= 0) {
          if (error == kOrvErrorCancelled) return fail(kOrvErrorCancelled);
          if (loaded < 0 || V4I32(entry, 368) != 0) shared.Lost(orv_project_read::kLostLayer, i);
          continue;
        }
        layer->SetStatus(V4I32(entry, 4));
        layer->SetOwnerProject(this);
        queue.push_back(layer.release());
      }
      // One range covers the entries and inline layers together; the tree section below lies
      // elsewhere and is claimed by itself.
      claim(layersAt, position());
      if (dir[30].size > 0) {
        if (!seek(dir[30].at) || !m_layerFolder->LoadTree(file, queue)) return fail(kOrvErrorMalformed);
        claimEntry(dir[30]);
      }
      // Slots that are null after the tree was read are skipped; the remaining layers go straight
      // into the folder.
      for (OrvLayer* layer : queue)
        if (layer) m_layerFolder->AddItem(layer);
      queue.clear();
      // The stored index counts items depth first, so it can be resolved only after the tree is
      // read and the remaining layers are added.
      SetCurrentLayer(m_layerFolder->GetItemIdAt(V4I32(header, 12)), 0);
      RebuildLayerList();
    }
    // The title has to be set before the sections below, since the folders take their titles from
    // m_title.
    OrvBase::SetTitle(text(dir[0]).c_str());
    m_layerFolder->SetTitle(m_title.c_str());

    // A list entry of a negative size, or of no size with an offset, is
    // damage: the members it held are named.
    auto damagedEntry = [&](int section) { return dir[section].size < 0 || (dir[section].size == 0 && dir[section].at != 0); };
    if ((mask & 0x4) && damagedEntry(1)) shared.Lost(orv_project_read::kLostSymbolSet, Reader::kWholeSection);
    if ((mask & 0x8) && damagedEntry(2)) shared.Lost(orv_project_read::kLostDisplayMode, Reader::kWholeSection);
    if ((mask & 0x2) && damagedEntry(5)) shared.Lost(orv_project_read::kLostTable, Reader::kWholeSection);
    if ((mask & 0x4) && dir[1].size > 0) {
      std::vector<RenderParams*> queue;
      const orv_project_read::QueueScope<RenderParams> left{queue};
      const int32_t count = headCount(dir[1].at, kV4ShortHead, false);
      // A list that counts no set in a section larger than its head lost them.
      if (count < 0 || (count == 0 && dir[1].size > kV4ShortHead))
        shared.Lost(orv_project_read::kLostSymbolSet, Reader::kWholeSection);
      // Each set read below gets the palette window of a freshly constructed one in place of what
      // it loaded.
      const RenderParams defaults;
      PaletteWindow window;
      defaults.GetPaletteWindow(&window);
      for (int32_t i = 0; i < count; ++i) {
        auto params = std::make_unique<RenderParams>();
        if (!params->LoadBinaryAnyVersion(file, nullptr, nullptr, 0)) {
          // The sets follow one another with no positions of their own, so after one fails the
          // start of the next is unknown. The sets before it are kept and the rest is reported
          // from index i on.
          shared.LostFrom(orv_project_read::kLostSymbolSet, i);
          break;
        }
        params->SetPaletteWindow(window);
        // Comes after the palette window is set, so that a modified mark left by that call is
        // cleared too.
        params->OrvBase::SetModified(0);
        params->SetOwnerProject(this);
        queue.push_back(params.release());
      }
      // Must precede the seek to the tree section, because the claim takes its end from the file
      // position.
      claimEntry(dir[1]);
      OrvFolder<RenderParams>* folder = GetRenderParamsFolder();
      if (dir[32].size > 0 && (!seek(dir[32].at) || !folder->LoadTree(file, queue))) return fail(kOrvErrorMalformed);
      if (dir[32].size > 0) claimEntry(dir[32]);
      for (RenderParams* params : queue)
        if (params) folder->AddItem(params);
      queue.clear();
      folder->SetTitle(m_title.c_str());
    }
    if ((mask & 0x8) && dir[2].size > 0) {
      const int32_t count = headCount(dir[2].at, kV4LongHead, false);
      if (count < 0) shared.Lost(orv_project_read::kLostDisplayMode, Reader::kWholeSection);
      for (int32_t i = 0; i < count; ++i) {
        auto mode = std::make_unique<OrvDispMode>();
        if (!mode->LoadBinary(file, nullptr, nullptr)) {
          shared.LostFrom(orv_project_read::kLostDisplayMode, i);
          break;
        }
        // The first mode is only lent to SetDisplayMode: the unique_ptr still owns it and destroys
        // it when this pass ends. Later modes are released to AddDisplayMode.
        if (i == 0) {
          SetDisplayMode(mode.get());
        } else {
          mode->OrvBase::SetModified(0);
          AddDisplayMode(mode.release(), 0);
        }
      }
      claimEntry(dir[2]);
    }
    if ((mask & 0x2) && dir[5].size > 0) {
      std::vector<OrvDb*> queue;
      const orv_project_read::QueueScope<OrvDb> left{queue};
      // Here the head must also hold its own size, 136; the two lists above accept a head without
      // that test.
      const int32_t count = headCount(dir[5].at, kV4LongHead, true);
      if (count < 0) shared.Lost(orv_project_read::kLostTable, Reader::kWholeSection);
      for (int32_t i = 0; i < count; ++i) {
        uint8_t entry[kV4EntrySize];
        if (!V4Read(file, entry, sizeof entry)) {
          shared.LostFrom(orv_project_read::kLostTable, i);
          break;
        }
        // Costs this table alone; reading goes on with the next 496 bytes.
        if (V4I32(entry, 0) != kV4EntrySize) {
          shared.Lost(orv_project_read::kLostTable, i);
          continue;
        }
        std::unique_ptr<QyMemFile> links;
        // The link records form a 60-byte head with a count at offset 4, then 160 bytes a record,
        // so 3 records take 60 + 480 = 540 bytes. The count must be positive and the block must
        // fit in the file before memory is allocated, and the product is formed in 64 bits. If a
        // test fails, links stays null and the table is read without them.
        if (V4I32(entry, 372) != 0) {
          uint8_t head[kLinkHeadSize];
          const int64_t at = static_cast<int64_t>(file->GetPosition());
          if (V4Read(file, head, sizeof head) && V4I32(head, 0) == kLinkHeadSize && V4I32(head, 4) > 0 &&
              inside(at, kLinkHeadSize + int64_t{kLinkRecordSize} * V4I32(head, 4))) {
            std::vector<uint8_t> bytes(kLinkHeadSize + static_cast<size_t>(kLinkRecordSize) * V4I32(head, 4));
            std::memcpy(bytes.data(), head, sizeof head);
            if (V4Read(file, bytes.data() + kLinkHeadSize, bytes.size() - kLinkHeadSize)) {
              links = std::make_unique<QyMemFile>();
              links->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
              links->SeekToBegin();
            }
          }
        }
        // Gives the table its own copy, since the pointer is released to it. The block in links
        // stays usable for a second call, which a linked table gets after it was opened.
        auto attach = [&](OrvDb* table) {
          if (!links) return;
          auto copy = std::make_unique<QyMemFile>();
          std::vector<uint8_t> bytes(static_cast<size_t>(links->GetLength()));
          links->SeekToBegin();
          links->Read(bytes.data(), static_cast<unsigned>(bytes.size()));
          copy->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
          copy->SeekToBegin();
          table->SetIdBlob(kIdBlobOfTheTable, copy.release());
        };
        auto table = std::make_unique<OrvDb>();
        attach(table.get());
        int error = 0;
        int loaded = 0;
        if (V4I32(entry, 364) != 0) {
          loaded = table->LoadBinary(file, &error, nullptr);
          if (loaded) table->SetUntitled(1);
        } else {
          // Opening by path may move the file, and the next table entry starts here, so the
          // position is restored on success and failure alike.
          const int64_t next = static_cast<int64_t>(file->GetPosition());
          loaded = byPath(table.get(), V4Text(entry + 4, kV4PathSize), &error, progress);
          if (loaded > 0) {
            attach(table.get());
            if (!IsNetworkProject()) lock(table.get(), V4I32(entry, 368));
          }
          file->Seek(next, CFile::begin);
        }
        if (loaded <= 0) {
          if (error == kOrvErrorCancelled) return fail(kOrvErrorCancelled);
          if (loaded < 0 || V4I32(entry, 364) != 0) shared.Lost(orv_project_read::kLostTable, i);
          continue;
        }
        // The error code is passed on although the table loaded, since a table can be kept with an
        // error set.
        shared.KeptDamaged(orv_project_read::kLostTable, i, error);
        if (V4I32(entry, 376) == 2) table->SetStatus(0);
        table->SetOwnerProject(this);
        queue.push_back(table.release());
      }
      claimEntry(dir[5]);
      if (dir[31].size > 0 && (!seek(dir[31].at) || !m_dbFolder->LoadTree(file, queue))) return fail(kOrvErrorMalformed);
      if (dir[31].size > 0) claimEntry(dir[31]);
      for (OrvDb* table : queue)
        if (table) m_dbFolder->AddItem(table);
      queue.clear();
      m_dbFolder->SetTitle(m_title.c_str());
    }
    // Fills the index map or the thumbnail. A failed read sets null, so an image held before is
    // not kept, and its bytes stay unclaimed.
    auto image = [&](const Entry& e, bool index) {
      auto read = std::make_unique<OrvImage>();
      int error = 0;
      const bool loaded = seek(e.at) && read->LoadBlockOld(file, 0, &error, nullptr);
      if (loaded) claimEntry(e);
      if (index)
        SetIndexMap(loaded ? read.release() : nullptr);
      else
        SetThumbnail(loaded ? read.release() : nullptr);
    };
    if ((mask & 0x80) && dir[7].size > 0) image(dir[7], true);
    if ((mask & 0x100) && dir[8].size > 0 && seek(dir[8].at)) {
      GetWai()->LoadBinaryV1(file);
      GetWai()->SetOwnerProject(this);
      claimEntry(dir[8]);
    }
    // A position outside the file skips this section without a report, as it does for the one
    // above.
    if ((mask & 0x200) && dir[9].size > 0 && seek(dir[9].at) && m_waLine != nullptr) {
      m_waLine->LoadBinaryV400(file);
      m_waLine->SetOwnerProject(this);
      claimEntry(dir[9]);
    }
    if ((mask & 0x400) && dir[10].size > 0) m_memo = text(dir[10]);
    // The mesh data and the TIN: the size is the path length, the offset
    // says whether they are there.
    auto member = [&](const Entry& e, OrvBase* target, const char16_t* kind) {
      int loaded = -1;
      if (seek(e.at)) loaded = e.size <= 0 ? target->LoadBinary(file, nullptr, nullptr) : byPath(target, text(e), nullptr, nullptr);
      if (loaded > 0 && e.size <= 0) claim(e.at, position());
      if (loaded < 0 || (loaded == 0 && e.size <= 0)) shared.Lost(kind, 0);
      return loaded > 0;
    };
    if ((mask & 0x800) && dir[11].at > 0) {
      auto manager = std::make_unique<OrvHMeshMgr>();
      if (member(dir[11], manager.get(), orv_project_read::kLostMesh)) SetHMeshMgr(manager.release());
    }
    if ((mask & 0x1000) && dir[12].size > 0) {
      const int32_t count = headCount(dir[12].at, kV4ShortHead, true);
      // A count of -1 is raised to 0 first, as it would otherwise turn into a huge unsigned size.
      // The head is followed by one 4-byte position for each picture, so 3 pictures need 12 bytes.
      std::vector<uint8_t> offsets(static_cast<size_t>(std::max(count, 0)) * 4);
      if (count < 0 || (count > 0 && !V4Read(file, offsets.data(), offsets.size())))
        shared.Lost(orv_project_read::kLostPicture, Reader::kWholeSection);
      else
        claimEntry(dir[12]);
      if (count >= 0)
        for (int32_t i = 0; i < count; ++i) {
          uint8_t entry[488];
          // The stored value is a position from the start of the file. Since each picture has its
          // own, a bad one is skipped without disturbing those after it.
          const int64_t itemAt = V4I32(offsets.data(), 4 * i);
          if (!seek(itemAt) || !V4Read(file, entry, sizeof entry) || V4I32(entry, 0) != 488) {
            shared.Lost(orv_project_read::kLostPicture, i);
            continue;
          }
          // The entry is claimed at once, so that its bytes count as used even if the picture then
          // fails. An inline picture that loads adds a longer range from the same start;
          // overlapping claims do no harm in the gap search.
          claim(itemAt, position());
          auto picture = std::make_unique<OrvPicture>();
          picture->SetOwnerProject(this);
          if (V4I32(entry, 364) != 0) {
            int error = 0;
            if (picture->ReadBinary400(file, &error, nullptr)) {
              claim(itemAt, position());
              picture->SetUntitled(1);
              AddPicture(picture.release());
            } else if (error == kOrvErrorCancelled) {
              return fail(kOrvErrorCancelled);
            } else {
              shared.Lost(orv_project_read::kLostPicture, i);
            }
            continue;
          }
          const int loaded = byPath(picture.get(), V4Text(entry + 4, kV4PathSize), nullptr, nullptr);
          if (loaded > 0) AddPicture(picture.release());
          else if (loaded < 0) shared.Lost(orv_project_read::kLostPicture, i);
        }
      // Runs after the last AddPicture, so that filling the folder does not leave it marked as
      // changed.
      m_pictureFolder->SetModified(0, 0, kOrvFolderAllLevels);
    }
    if ((mask & 0x2000) && dir[13].at > 0) {
      auto tin = std::make_unique<OrvTin>();
      // The owner is set before loading, as for the pictures above.
      tin->SetOwnerProject(this);
      if (member(dir[13], tin.get(), orv_project_read::kLostTin)) SetTin(tin.release());
    }
    if ((mask & 0x10000) && dir[14].size > 0) image(dir[14], false);
    // The sections not read, as they stand (their size a byte length).
    for (int i = 3; i < kV4Sections; ++i)
      if (i == 3 || i == 4 || i == 6 || (i >= 15 && (i < 30 || i > 32)))
        claim(dir[i].at, dir[i].at + std::max(dir[i].size, 0));
    // A list of rendering-parameter sets in bytes no part claims, while its
    // entry reads as none (size and offset 0, as in a project without
    // them), lost its entry: it starts where a gap starts (the part before
    // it read) or at a head that holds its own size, 72, and a count,
    // inside one (a part before it lost its entry too).
    if ((mask & 0x5) == 0x5 && dir[1].size == 0 && dir[1].at == 0) {
      std::sort(claimed.begin(), claimed.end());
      std::vector<std::pair<int64_t, int64_t>> gaps;
      int64_t reached = 0;
      for (const auto& [from, to] : claimed) {
        if (from > reached) gaps.emplace_back(reached, std::min(from, fileSize));
        // Ranges may overlap or nest, so the furthest end seen is kept. Claims 0-2044, 3000-4000
        // and 3500-5000 in a 6000-byte file leave the gaps 2044-3000 and 5000-6000.
        reached = std::max(reached, to);
      }
      if (reached < fileSize) gaps.emplace_back(reached, fileSize);
      // A plausible head is not enough, as the same bytes can occur by chance; one set must also
      // load from right behind it. That set is only a test and is dropped.
      auto setsStartAt = [&](int64_t at) {
        if (headCount(at, kV4ShortHead, false) <= 0) return false;
        RenderParams first;
        return first.LoadBinaryAnyVersion(file, nullptr, nullptr, 0) != 0;
      };
      bool found = false;
      // (The gaps are read a megabyte at a time.)
      constexpr int64_t kChunk = 1 << 20;
      std::vector<uint8_t> bytes;
      for (const auto& [from, to] : gaps) {
        if (found || to - from < kV4ShortHead) continue;
        found = setsStartAt(from);
        // Starts one byte after the gap's start, which was just tried. The loop seeks anew for
        // each chunk, because the trial loads move the file.
        for (int64_t chunk = from + 1; !found && chunk + kV4ShortHead <= to; chunk += kChunk) {
          // The 8 extra bytes let a head be recognised whose size and count straddle the end of a
          // chunk; candidates starting past the chunk's own megabyte are left to the next one.
          const int64_t length = std::min(kChunk + 8, to - chunk);
          bytes.assign(static_cast<size_t>(length), 0);
          if (!seek(chunk) || !V4Read(file, bytes.data(), bytes.size())) break;
          for (int at = 0; !found && at + 8 <= length && at < kChunk; ++at)
            if (V4I32(bytes.data(), at) == kV4ShortHead && V4I32(bytes.data(), at + 4) > 0 &&
                chunk + at + kV4ShortHead <= to)
              found = setsStartAt(chunk + at);
        }
      }
      // The sets found are reported as lost, not loaded.
      if (found) shared.Lost(orv_project_read::kLostSymbolSet, Reader::kWholeSection);
    }
  } catch (const CException&) {
    // Exceptions of this family thrown while reading end the load like a short read.
    return fail(kOrvErrorShortRead);
  }
  RebuildLayerList();
  // A project whose layers were all lost is refused even if its other sections were read. Without
  // the layer bit an empty folder is accepted.
  if ((mask & 0x1) && m_layerFolder->CountItems(9999) == 0) return fail(kOrvErrorNoLayers);
  // Loading went through setters such as the title's, so the modified flag is cleared only at the
  // end.
  OrvBase::SetModified(0);
  SetDataVersion(kV4FormatGeneration);
  return 1;
}
