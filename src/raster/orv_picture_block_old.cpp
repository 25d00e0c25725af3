// The picture's older block heads, read, never written: version 600 (a
// 1140-byte head with 24 directory entries of 16 bytes and texts of the
// version-6 form), version 500 (a 740-byte head, the older 420-byte
// coordinate block and 16 entries {int32 length, int32 offset} of 8-bit
// texts) and version 400 (a 96-byte head, the content behind it). The
// settings the heads share are taken by one reader from a table of each
// setting's offset in each head.
//
// A picture that names its content's file keeps the path and leaves the
// content to be loaded when it is asked for, as the current form does: a
// file missing at the time of reading costs the picture nothing.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "core/orv_legacy_header.h"
#include "core/orv_read_edge.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "raster/orv_image.h"
#include "raster/orv_metafile.h"
#include "raster/orv_picture.h"

namespace {

// The older heads, newest first; each starts with its own size.
enum OldHead : uint8_t { kOld600, kOld500, kOld400, kOldHeadCount };
constexpr int kOldHeadSize[kOldHeadCount] = {1140, 740, 96};
constexpr int kOldHeadVersion[kOldHeadCount] = {600, 500, 400};
constexpr int kHead600 = kOldHeadSize[kOld600];
constexpr int kDirectory600At = 756;
constexpr int kEntries600 = 24;
constexpr int kHead500 = kOldHeadSize[kOld500];
constexpr int kDirectory500At = 484;
constexpr int kEntries500 = 16;
constexpr int kLegacyCoordSize = 420;
constexpr int kMark400Record = 932;
constexpr int kTable600Size = 204;
constexpr int kProject600Size = 312;
constexpr size_t kLeastText = 256;

bool ReadWhole(CFile* file, std::vector<uint8_t>& bytes) {
  return file->Read(bytes.data(), static_cast<unsigned>(bytes.size())) == bytes.size();
}

// A setting an older head keeps: its offset in each head (-1 where that
// version has none, which leaves the setting as the picture has it) and how
// it is taken from the bytes there.
struct OldHeadField {
  int at[kOldHeadCount];
  void (*take)(OrvPicture& picture, const uint8_t* bytes);
};

const OldHeadField kOldHeadFields[] = {
    {{4, 4, 4}, [](OrvPicture& p, const uint8_t* b) { p.Type = orv_le::GetI32(b); }},
    {{8, 8, 8}, [](OrvPicture& p, const uint8_t* b) { p.Level = orv_le::GetI32(b); }},
    {{16, 16, 12}, [](OrvPicture& p, const uint8_t* b) { p.Status = orv_le::GetI32(b); }},
    {{20, 20, 16}, [](OrvPicture& p, const uint8_t* b) { p.Transparent = orv_le::GetI32(b); }},
    {{24, 24, 32}, [](OrvPicture& p, const uint8_t* b) { p.SuspendRotation = orv_le::GetI32(b); }},
    {{28, 28, -1}, [](OrvPicture& p, const uint8_t* b) { p.ClearBackground = orv_le::GetI32(b); }},
    {{32, 32, 20}, [](OrvPicture& p, const uint8_t* b) { p.ImageColor = orv_le::GetU32(b); }},
    {{36, 36, 24}, [](OrvPicture& p, const uint8_t* b) { p.TpColor = orv_le::GetU32(b); }},
    {{40, 40, -1}, [](OrvPicture& p, const uint8_t* b) { p.Rotation = orv_le::GetF64(b); }},
    {{48, 48, 28},
     [](OrvPicture& p, const uint8_t* b) { p.DispParams.BitMask = static_cast<uint8_t>(orv_le::GetI32(b)); }},
    {{52, 52, -1}, [](OrvPicture& p, const uint8_t* b) { p.AlphaFlag = orv_le::GetI32(b); }},
    {{56, 56, -1}, [](OrvPicture& p, const uint8_t* b) { p.Alpha = orv_le::GetI32(b); }},
    {{60, -1, -1}, [](OrvPicture& p, const uint8_t* b) { p.NoGDIPlus = b[0]; }},
    {{61, -1, -1}, [](OrvPicture& p, const uint8_t* b) { p.MemFixMode = b[0]; }},
};

// Reads the head of the version at the file's position. False when the file
// does not start with that head there (the caller goes back and tries the
// next older one); else the picture lets go of its content and takes the
// settings the head keeps.
bool TakeOldHead(CFile* file, OldHead form, OrvPicture& picture, std::vector<uint8_t>& head) {
  head.assign(static_cast<size_t>(kOldHeadSize[form]), 0);
  if (!ReadWhole(file, head) || orv_le::GetI32(head.data()) != kOldHeadSize[form]) return false;
  picture.ReleaseContent();
  picture.carriedContent.clear();
  for (const OldHeadField& field : kOldHeadFields)
    if (field.at[form] >= 0) field.take(picture, head.data() + field.at[form]);
  return true;
}

// The stored block of a content of a kind this module does not hold,
// carried as read; false with the short read's code when the file ends first.
bool ReadCarried(CFile* file, int64_t length, OrvPicture& picture, int* error) {
  picture.carriedContent.resize(static_cast<size_t>(length));
  if (ReadWhole(file, picture.carriedContent)) return true;
  picture.carriedContent.clear();
  OrvSetCode(error, kOrvErrorShortRead);
  return false;
}

bool IsMarkKind(int type) { return type == kOrvPictureScaleBar || type == kOrvPictureCompass; }

// The end of an older block read whole: the picture takes the version it was
// read in and answers whether it holds something: a path, a content,
// carried bytes, or a mark that needs none of them.
int FinishOld(OrvPicture& picture, OldHead form, const OrvBase* content, int* error) {
  picture.SetDataVersion(kOldHeadVersion[form]);
  OrvSetCode(error, 0);
  return !picture.OrvBase::GetStoredPathName().empty() || content || !picture.carriedContent.empty() ||
                 IsMarkKind(picture.Type)
             ? 1
             : 0;
}

bool InsideOf(CFile* file, int64_t at, int64_t length) {
  const int64_t size = static_cast<int64_t>(file->GetLength());
  return at >= 0 && length >= 0 && at <= size && length <= size - at;
}

// An 8-bit text of the system code page at the position, to its first zero.
std::u16string NarrowAt(CFile* file, int64_t at, int32_t length) {
  std::u16string text;
  if (length <= 0 || !InsideOf(file, at, length)) return text;
  std::vector<char> bytes(std::max(static_cast<size_t>(length), kLeastText) + 4, 0);
  file->Seek(at, CFile::begin);
  if (file->Read(bytes.data(), static_cast<unsigned>(length)) != static_cast<unsigned>(length)) return text;
  QyAnsiToCString(text, bytes.data());
  return text;
}

// The older 420-byte coordinate block widened to the current one.
CoordBlock WidenedBlock(const uint8_t* legacy) {
  uint8_t wide[kCoordBlockSize] = {};
  OrvCopyCoordBlock(wide, legacy, nullptr);
  CoordBlock block;
  std::memcpy(&block, wide, kCoordBlockSize);
  return block;
}

// The stored path resolved against the folder of the file read.
std::u16string ResolvedBeside(const std::u16string& stored, const std::u16string& sourcePath) {
  if (stored.empty() || sourcePath.empty()) return stored;
  const QySplitPath parts(sourcePath);
  return QyFindMemberPath(stored, parts.Drive() + parts.Folder(), 0);
}

}  // namespace

int OrvPicture::ReadBinary600(CFile* file, int* error, QyProgress* progress, const std::u16string& sourcePath) {
  if (!file) return 0;
  const int64_t base = static_cast<int64_t>(file->GetPosition());
  return OrvReadEdge(error, [&]() -> int {
    std::vector<uint8_t> head;
    if (!TakeOldHead(file, kOld600, *this, head)) {
      OrvSetCode(error, kOrvErrorNotProject);
      file->Seek(base, CFile::begin);
      const int read = ReadBinary500(file, error, progress, sourcePath);
      if (read) OrvSetCode(error, 0);
      return read;
    }
    const uint8_t* h = head.data();
    OrvBlockEntry16 e[kEntries600];
    for (int i = 0; i < kEntries600; ++i) e[i].LoadFrom(h + kDirectory600At + 16 * i);
    auto inside = [&](const OrvBlockEntry16& entry) {
      return entry.offset >= 0 && entry.length >= 0 && InsideOf(file, base + entry.offset, entry.length);
    };
    if (inside(e[0])) OrvBlockReadStringV6(file, &e[0], &m_title, base, 0);
    if (e[1].count > 0 && inside(e[1])) {
      std::u16string stored;
      OrvBlockReadStringV6(file, &e[1], &stored, base, 0);
      OrvBase::SetPathName(ResolvedBeside(stored, sourcePath).c_str());
    }
    if (e[2].length > 0 && inside(e[2])) {
      file->Seek(base + e[2].offset, CFile::begin);
      if (Type == kOrvPictureImage) {
        auto* image = new OrvImage();
        if (!image->LoadBinary(file, error, progress)) {
          delete image;
          return 0;
        }
        m_content = image;
      } else if (OwnsContentOfKind()) {
        // The children's stored blocks of this version are their current
        // block forms: carried as read.
        if (!ReadCarried(file, e[2].length, *this, error)) return 0;
      }
    }
    auto record = [&](const OrvBlockEntry16& entry, int size, std::vector<uint8_t>& bytes) {
      if (entry.count <= 0 || entry.length < size || !inside(entry)) return false;
      bytes.assign(static_cast<size_t>(size), 0);
      file->Seek(base + entry.offset, CFile::begin);
      return ReadWhole(file, bytes) && orv_le::GetI32(bytes.data()) == size;
    };
    std::vector<uint8_t> bytes;
    if (record(e[4], kTable600Size, bytes)) {
      std::memcpy(LogFont, bytes.data() + 16, sizeof LogFont);
      TextColor = orv_le::GetU32(bytes.data() + 108);
      FrameColor = orv_le::GetU32(bytes.data() + 112);
      FrameWidth = orv_le::GetF32(bytes.data() + 116);
      LineColor = orv_le::GetU32(bytes.data() + 120);
      LineWidth = orv_le::GetF32(bytes.data() + 124);
      FillColor = orv_le::GetU32(bytes.data() + 128);
      SizeFix = bytes[132], Frame = bytes[133], Line = bytes[134];
      Fill = bytes[135], FieldName = bytes[136], SelectedRec = bytes[137];
    }
    if (record(e[5], kProject600Size, bytes)) {
      ProjectViewRect.cx = orv_le::GetF64(bytes.data() + 16);
      ProjectViewRect.cy = orv_le::GetF64(bytes.data() + 24);
      ProjectViewRect.width = orv_le::GetF64(bytes.data() + 32);
      ProjectViewRect.height = orv_le::GetF64(bytes.data() + 40);
      ProjectViewRect.angle = orv_le::GetF64(bytes.data() + 48);
    }
    if (e[6].count > 0 && inside(e[6])) {
      file->Seek(base + e[6].offset, CFile::begin);
      DispParams.Read(file, static_cast<uint64_t>(e[6].length));
    }
    if (e[8].length >= ScaleDispControl::kSize && inside(e[8])) {
      uint8_t scale[ScaleDispControl::kSize];
      file->Seek(base + e[8].offset, CFile::begin);
      if (file->Read(scale, sizeof scale) == sizeof scale) ScaleDisp.LoadFrom(scale);
    }
    CoordBlock block;
    std::memcpy(&block, h + 64, kCoordBlockSize);
    OrvObjectSetCoordBlock(*this, block);
    if (IsMarkKind(Type)) SetType(Type, kOrvPictureReleaseOld);
    int64_t end = base + kHead600;
    for (const OrvBlockEntry16& entry : e)
      if (entry.offset > 0 && entry.length > 0 && inside(entry)) end = std::max(end, base + entry.offset + entry.length);
    file->Seek(end, CFile::begin);
    return FinishOld(*this, kOld600, m_content, error);
  });
}

int OrvPicture::ReadBinary500(CFile* file, int* error, QyProgress* progress, const std::u16string& sourcePath) {
  if (!file) return 0;
  const int64_t base = static_cast<int64_t>(file->GetPosition());
  return OrvReadEdge(error, [&]() -> int {
    std::vector<uint8_t> head;
    if (!TakeOldHead(file, kOld500, *this, head)) {
      file->Seek(base, CFile::begin);
      return ReadBinary400(file, error, progress);
    }
    const uint8_t* h = head.data();
    auto length = [&](int i) { return orv_le::GetI32(h + kDirectory500At + 8 * i); };
    auto at = [&](int i) { return base + orv_le::GetI32(h + kDirectory500At + 8 * i + 4); };
    m_title = NarrowAt(file, at(0), length(0));
    if (length(1) > 0) OrvBase::SetPathName(ResolvedBeside(NarrowAt(file, at(1), length(1)), sourcePath).c_str());
    if (length(2) > 0 && InsideOf(file, at(2), length(2))) {
      file->Seek(at(2), CFile::begin);
      if (Type == kOrvPictureImage) {
        auto* image = new OrvImage();
        if (!image->LoadBlockOld(file, 0, error, progress)) {
          delete image;
          return 0;
        }
        m_content = image;
      } else if (Type == kOrvPictureMetafile) {
        auto* metafile = new OrvMetafile();
        if (!metafile->ReadBinaryOld(file, error, progress)) {
          delete metafile;
          return 0;
        }
        m_content = metafile;
      } else if (OwnsContentOfKind()) {
        // The palette, the table and the nested project in their older
        // forms: carried as read, and made by their own readers, which know
        // those forms, when they are asked for.
        if (!ReadCarried(file, length(2), *this, error)) return 0;
      }
    }
    OrvObjectSetCoordBlock(*this, WidenedBlock(h + 64));
    if (IsMarkKind(Type)) SetType(Type, kOrvPictureReleaseOld);
    int64_t end = base + kHead500;
    for (int i = 0; i < kEntries500; ++i)
      if (length(i) > 0 && InsideOf(file, at(i), length(i))) end = std::max(end, at(i) + length(i));
    file->Seek(end, CFile::begin);
    return FinishOld(*this, kOld500, m_content, error);
  });
}

int OrvPicture::ReadBinary400(CFile* file, int* error, QyProgress* progress) {
  if (!file) return 0;
  if (!OrvReadEdge(error, [&]() -> int {
    std::vector<uint8_t> head;
    if (!TakeOldHead(file, kOld400, *this, head)) {
      OrvSetCode(error, kOrvErrorNotProject);
      return 0;
    }
    if (Type == kOrvPictureImage) {
      auto* image = new OrvImage();
      if (!image->LoadLegacyV4(file, error, progress)) {
        delete image;
        return 0;
      }
      SetImage(image, kOrvPictureReleaseOld);
    } else if (Type == kOrvPictureMetafile) {
      auto* metafile = new OrvMetafile();
      if (!metafile->ReadBinaryOld(file, error, progress)) {
        delete metafile;
        return 0;
      }
      m_content = metafile;
    } else if (IsMarkKind(Type)) {
      std::vector<uint8_t> mark(kMark400Record);
      if (!ReadWhole(file, mark)) {
        OrvSetCode(error, kOrvErrorShortRead);
        return 0;
      }
      SetType(Type, kOrvPictureReleaseOld);
      OrvObjectSetCoordBlock(*this, WidenedBlock(mark.data()));
      std::vector<char> title(kMark400Record - kLegacyCoordSize + 1, 0);
      std::memcpy(title.data(), mark.data() + kLegacyCoordSize, kMark400Record - kLegacyCoordSize);
      QyAnsiToCString(m_title, title.data());
    } else if (Type == kOrvPicturePalette) {
      if (!ReadOldestPalette(file, error, progress)) return 0;
    } else {
      // The other kinds have no block of this version.
      OrvSetCode(error, kOrvErrorNotProject);
      return 0;
    }
    return 1;
  }))
    return 0;
  SetDataVersion(kOldHeadVersion[kOld400]);
  OrvSetCode(error, 0);
  return 1;
}
