// The picture's block form: a 1268-byte head (fields, the coordinate block,
// a directory of 16 entries of 24 bytes) followed by the sub-blocks the
// directory locates. The head's fields and the fixed records are each
// described once, by a visitor that both reads and writes them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "core/orv_read_edge.h"
#include "foundation/qy_file.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace {

// The directory takes 756 to 1140 (16 entries of 24 bytes), so the head still has 128 bytes behind
// it. These numbers are the stored layout: changing one makes existing blocks unreadable.
constexpr int kHeadSize = 1268;
constexpr int kCoordAt = 64;
constexpr int kDirectoryAt = 756;
constexpr int kEntryCount = 16;
constexpr int kTableRecordSize = 204;
constexpr int kProjectRecordSize = 312;
constexpr int kKind201RecordSize = 144;

// Each value is the entry's place in the stored directory, so none may be renumbered. Places 3, 7
// and 12 have no name here; SaveBinary stores them as default entries.
enum Entry : int {
  kTitle = 0,
  kPath = 1,
  kContent = 2,
  kTableRecord = 4,
  kProjectRecord = 5,
  kDispParams = 6,
  kScaleDisp = 8,
  kKind201Record = 9,
  kLinkedDb = 10,
  kMasterPalette = 11,
  kNamedTexts = 13,
  kXmlObject = 14,
  kParams = 15,
};

int64_t Pos(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }

// Reads and writes fields at byte offsets of one record; the same visit
// describes both directions.
struct Writer {
  // Borrowed, not owned, and no offset is checked: the buffer must reach past the highest offset a
  // visitor uses. The methods take non-const references only to share their signatures with
  // Reader; they don't change the values.
  uint8_t* bytes;
  void I32(int at, int32_t& v) { orv_le::PutU32(bytes + at, static_cast<uint32_t>(v)); }
  void U32(int at, uint32_t& v) { orv_le::PutU32(bytes + at, v); }
  void F32(int at, float& v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    orv_le::PutU32(bytes + at, bits);
  }
  void F64(int at, double& v) { orv_le::PutF64(bytes + at, v); }
  // A 32-bit field kept in one byte.
  void Byte(int at, int32_t& v) { bytes[at] = static_cast<uint8_t>(v); }
  void Raw(int at, uint8_t* data, int size) { std::memcpy(bytes + at, data, static_cast<size_t>(size)); }
};

// The counterpart of Writer, with the same method names, so that one visitor template compiles
// against either. Here each call assigns to the picture's field.
struct Reader {
  const uint8_t* bytes;
  void I32(int at, int32_t& v) { v = orv_le::GetI32(bytes + at); }
  void U32(int at, uint32_t& v) { v = orv_le::GetU32(bytes + at); }
  void F32(int at, float& v) { v = orv_le::GetF32(bytes + at); }
  void F64(int at, double& v) { v = orv_le::GetF64(bytes + at); }
  // Widened without a sign, so only 0 to 255 survives a round trip: a stored -1 comes back as 255,
  // and 300 as 44.
  void Byte(int at, int32_t& v) { v = bytes[at]; }
  void Raw(int at, uint8_t* data, int size) { std::memcpy(data, bytes + at, static_cast<size_t>(size)); }
};

// The head's fields other than its size, the coordinate block and the
// directory. The first byte of the display parameters travels as an int32.
template <class Io>
void VisitHead(Io& io, OrvPicture& p, int32_t& bitMask) {
  io.I32(4, p.Type);
  io.I32(8, p.Level);
  io.I32(12, p.DrawOrder);
  io.I32(16, p.Status);
  io.I32(20, p.Transparent);
  io.I32(24, p.SuspendRotation);
  io.I32(28, p.ClearBackground);
  io.U32(32, p.ImageColor);
  io.U32(36, p.TpColor);
  io.F64(40, p.Rotation);
  // The caller passes its own int32 because I32 needs a reference to one; FillHead widens the mask
  // before the visit and TakeHead narrows it afterwards.
  io.I32(48, bitMask);
  io.I32(52, p.AlphaFlag);
  io.I32(56, p.Alpha);
  io.Byte(60, p.NoGDIPlus);
  io.Byte(61, p.MemFixMode);
  io.Byte(62, p.SlaveLayoutFlags);
  // This field sits behind the directory, at 756 + 16 * 24 = 1140. The 600 head ends at exactly
  // that offset and so has no room for it.
  io.U32(1140, p.TransparentEx);
}

// The table record of kinds 102 and 103 (after its size and 12 zero bytes).
template <class Io>
void VisitTableRecord(Io& io, OrvPicture& p) {
  // The font must fit in the 92 bytes between 16 and 108, or it would run into the text colour.
  io.Raw(16, p.LogFont, sizeof p.LogFont);
  io.U32(108, p.TextColor);
  io.U32(112, p.FrameColor);
  io.F32(116, p.FrameWidth);
  io.U32(120, p.LineColor);
  io.F32(124, p.LineWidth);
  io.U32(128, p.FillColor);
  io.Byte(132, p.SizeFix);
  io.Byte(133, p.Frame);
  io.Byte(134, p.Line);
  io.Byte(135, p.Fill);
  io.Byte(136, p.FieldName);
  io.Byte(137, p.SelectedRec);
}

// The five doubles fill 16 to 56. The rest of the 312 bytes is written as zeros and ignored when
// read.
template <class Io>
void VisitProjectRecord(Io& io, OrvPicture& p) {
  io.F64(16, p.ProjectViewRect.cx);
  io.F64(24, p.ProjectViewRect.cy);
  io.F64(32, p.ProjectViewRect.width);
  io.F64(40, p.ProjectViewRect.height);
  io.F64(48, p.ProjectViewRect.angle);
}

// The kind-201 record's values; its text entry at 64 is handled apart.
template <class Io>
void VisitKind201Record(Io& io, OrvPicture& p) {
  io.I32(4, p.Kind201.values[0]);
  io.I32(8, p.Kind201.values[1]);
  // Lands on 16, 24, 32, 40 and 48, which leaves 56 for the extra value and 64 for the text entry.
  for (int i = 0; i < 5; ++i) io.F64(16 + 8 * i, p.Kind201.rect[i]);
  io.F64(56, p.Kind201.extra);
}

void Put(CFile* file, const std::vector<uint8_t>& bytes) {
  file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
}

// Writes a fixed record whose first field is its size; the entry gets count 1.
template <class Visit>
void WriteRecordEntry(CFile* file, OrvBlockEntry* entry, int64_t base, int size, Visit visit) {
  // Zero-filled, so the gaps between the visited fields are stored as zeros and not as stray
  // memory.
  std::vector<uint8_t> bytes(static_cast<size_t>(size), 0);
  orv_le::PutU32(bytes.data(), static_cast<uint32_t>(size));
  Writer w{bytes.data()};
  visit(w);
  entry->count = 1;
  // Offsets count from the block's own start, not the file's, so a block stays valid when it is
  // embedded in a larger file.
  entry->offset = Pos(file) - base;
  entry->length = size;
  Put(file, bytes);
}

// Reads a fixed record when its entry is present and its size field holds
// its size; a record of another size is passed over.
template <class Visit>
bool ReadRecordEntry(CFile* file, const OrvBlockEntry& entry, int64_t base, int size, Visit visit) {
  // A longer entry is let through here, but the size field inside the record must still match
  // exactly below.
  if (entry.count == 0 || entry.length < size) return false;
  if (!OrvIsEntryInside(entry, base, file->GetLength())) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file->Seek(base + entry.offset, CFile::begin);
  if (file->Read(bytes.data(), static_cast<unsigned>(size)) != static_cast<unsigned>(size)) return false;
  // Checked before the visit, so a refused record leaves the picture's fields as they were.
  if (orv_le::GetI32(bytes.data()) != size) return false;
  Reader r{bytes.data()};
  visit(r);
  return true;
}

// Which test applies depends on the entry. The content entry, for one, keeps the picture's Type in
// its count, so its presence is asked by length.
bool Present(const OrvBlockEntry& entry, bool byLength) { return byLength ? entry.length != 0 : entry.count != 0; }

}  // namespace

void OrvPicture::FillHead(uint8_t* head) const {
  std::memset(head, 0, kHeadSize);
  orv_le::PutU32(head, kHeadSize);
  // The visitor needs a mutable picture because it also serves reading. Writer only reads through
  // the references, so this const method still changes nothing.
  auto& self = const_cast<OrvPicture&>(*this);
  int32_t bitMask = DispParams.BitMask;
  Writer w{head};
  VisitHead(w, self, bitMask);
  // The block is stored as it lies in memory. The directory stays zero here; SaveBinary fills it
  // in once the offsets are known.
  std::memcpy(head + kCoordAt, &GetBlock(), kCoordBlockSize);
}

// Takes the plain fields only. ReadCurrent applies the coordinate block and the directory itself,
// at later steps.
void OrvPicture::TakeHead(const uint8_t* head) {
  int32_t bitMask = 0;
  Reader r{head};
  VisitHead(r, *this, bitMask);
  DispParams.BitMask = static_cast<uint8_t>(bitMask);
}

// Writes in two passes: a head with an empty directory to hold the place, then the sub-blocks,
// then the same head again with the directory filled in. The file must therefore allow seeking
// back.
int OrvPicture::SaveBinary(CFile* file, int* error, QyProgress* progress) {
  if (!file) {
    OrvSetCode(error, kOrvErrorWriteException);
    return 0;
  }
  QyFile::ThrowException throwing(1);
  return OrvWriteEdge(error, kOrvErrorWriteException, [&]() -> int {
    const int64_t base = Pos(file);
    std::vector<uint8_t> head(kHeadSize);
    FillHead(head.data());
    Put(file, head);
    OrvBlockEntry e[kEntryCount];

    OrvBlockWriteString(file, &e[kTitle], &m_title, base, 0);
    const std::u16string path = GetPathName();
    // A path takes precedence: the picture stores the path alone, and neither its content nor any
    // carried bytes go into the block.
    if (!path.empty()) {
      OrvBlockWriteString(file, &e[kPath], &path, base, 0);
      SetModified(0);
    } else if (m_content || !carriedContent.empty()) {
      const int64_t at = Pos(file);
      e[kContent].count = Type;
      e[kContent].offset = at - base;
      if (m_content) {
        if (!m_content->SaveBinary(file, error, progress)) return 0;
      } else {
        // Bytes kept from an earlier read go back unchanged, so a content this class could not
        // build survives loading and saving.
        Put(file, carriedContent);
      }
      // Measured from the file position, so the content's own save must leave the file just behind
      // its last byte.
      e[kContent].length = Pos(file) - at;
    }
    if (Type == kOrvPictureDb || Type == kOrvPictureDb2)
      WriteRecordEntry(file, &e[kTableRecord], base, kTableRecordSize,
                       [this](Writer& w) { VisitTableRecord(w, *this); });
    if (Type == kOrvPictureProject)
      WriteRecordEntry(file, &e[kProjectRecord], base, kProjectRecordSize,
                       [this](Writer& w) { VisitProjectRecord(w, *this); });
    if (Type == kOrvPictureKind201) {
      // The text goes out before its record, because the record holds the text's offset, known
      // only after writing. It has no directory entry of its own.
      OrvBlockEntry text;
      OrvBlockWriteString(file, &text, &Kind201.text, base, 0);
      WriteRecordEntry(file, &e[kKind201Record], base, kKind201RecordSize, [&](Writer& w) {
        VisitKind201Record(w, *this);
        orv_le::PutU32(w.bytes + 64, static_cast<uint32_t>(text.length));
        orv_le::PutU32(w.bytes + 68, static_cast<uint32_t>(text.count));
        orv_le::PutU64(w.bytes + 72, static_cast<uint64_t>(text.offset));
      });
    }
    {
      const int64_t at = Pos(file);
      DispParams.Write(file);
      e[kDispParams].count = 1;
      e[kDispParams].offset = at - base;
      e[kDispParams].length = Pos(file) - at;
    }
    {
      uint8_t scale[ScaleDispControl::kSize];
      ScaleDisp.StoreTo(scale);
      OrvBlockWriteArray(file, &e[kScaleDisp], scale, ScaleDispControl::kSize, 1, base, 0);
    }
    OrvBlockWriteString(file, &e[kLinkedDb], &LinkedDbName, base, 0);
    // Stored for this kind only, since ReadCurrent takes the mere presence of this entry as the
    // sign of a palette slave.
    if (Type == kOrvPicturePaletteSlave) OrvBlockWriteString(file, &e[kMasterPalette], &MasterPaletteName, base, 0);
    WriteNamedTextsBlock(file, &e[kNamedTexts], base);
    WriteXmlObjectBlock(file, &e[kXmlObject], base);
    WriteParamsBlock(file, &e[kParams], base);

    const int64_t end = Pos(file);
    // Until this second write the directory in the file is all zeros, and a reader would find no
    // sub-blocks.
    for (int i = 0; i < kEntryCount; ++i) e[i].StoreTo(head.data() + kDirectoryAt + i * OrvBlockEntry::kSize);
    file->Seek(base, CFile::begin);
    Put(file, head);
    // Back behind the last sub-block, so that whoever embeds this block can go on writing or
    // measure its length by position.
    file->Seek(end, CFile::begin);
    OrvSetCode(error, 0);
    return 1;
  });
}

int OrvPicture::LoadBinary(CFile* file, int* error, QyProgress* progress) {
  return ReadBinary(file, error, progress, file ? file->GetFilePath() : std::u16string());
}

// Lets the caller name the path whose folder a stored path is resolved against, where LoadBinary
// uses the file's own.
int OrvPicture::ReadBinary(CFile* file, int* error, QyProgress* progress, const std::u16string& sourcePath) {
  return ReadCurrent(file, error, progress, sourcePath, false);
}

// Reads a current block without its content and leaves the stored path unresolved, as no source
// path is given.
int OrvPicture::ReadInfo(CFile* file) {
  SetParamInt(u"@ReadInfo", 1);
  return ReadCurrent(file, nullptr, nullptr, std::u16string(), true);
}

int OrvPicture::ReadCurrent(CFile* file, int* error, QyProgress* progress, const std::u16string& sourcePath,
                            bool infoOnly) {
  if (!file) return 0;
  return OrvReadEdge(error, [&]() -> int {
    const int64_t base = Pos(file);
    std::vector<uint8_t> head(kHeadSize);
    // The leading size tells the versions apart: 1268 is the current head, while 1140, 740 and 96
    // belong to the older readers.
    if (file->Read(head.data(), kHeadSize) != static_cast<unsigned>(kHeadSize) ||
        orv_le::GetI32(head.data()) != kHeadSize) {
      // An older head: the readers of the older versions take it.
      OrvSetCode(error, kOrvErrorNotProject);
      // The attempt above has moved the position, and the older reader looks for its own head at
      // the block's start.
      file->Seek(base, CFile::begin);
      if (infoOnly) return ReadBinary600(file, nullptr, nullptr, std::u16string());
      return ReadBinary600(file, error, progress, sourcePath);
    }
    // Only now, with the head accepted, is the old content dropped.
    ReleaseContent();
    carriedContent.clear();
    // Must come before the sub-blocks: Type decides below how the content is read.
    TakeHead(head.data());
    OrvBlockEntry e[kEntryCount];
    for (int i = 0; i < kEntryCount; ++i) e[i].LoadFrom(head.data() + kDirectoryAt + i * OrvBlockEntry::kSize);
    // A sub-block beyond the file's end: the block was cut short.
    for (const OrvBlockEntry& entry : e)
      if ((entry.offset != 0 || entry.length != 0) && !OrvIsEntryInside(entry, base, file->GetLength())) {
        OrvSetCode(error, kOrvErrorShortRead);
        return 0;
      }
    OrvBlockReadString(file, &e[kTitle], &m_title, base, 0);

    if (Present(e[kPath], false)) {
      std::u16string stored;
      OrvBlockReadString(file, &e[kPath], &stored, base, 0);
      if (!infoOnly && !sourcePath.empty()) {
        const QySplitPath parts(sourcePath);
        // Only the path is settled here; the file it names is not opened as content by this
        // method.
        stored = QyFindMemberPath(stored, parts.Drive() + parts.Folder(), 0);
      }
      OrvBase::SetPathName(stored.c_str());
    }
    const OrvBlockEntry& content = e[kContent];
    if (!infoOnly && Present(content, true)) {
      if (!OrvIsEntryInside(content, base, file->GetLength())) {
        OrvSetCode(error, kOrvErrorShortRead);
        return 0;
      }
      file->Seek(base + content.offset, CFile::begin);
      if (Type == kOrvPictureImage) {
        auto* image = new OrvImage();
        // The image is attached only after a full load, so a failed one never becomes the
        // picture's content.
        if (!image->LoadBinary(file, error, progress)) {
          delete image;
          return 0;
        }
        m_content = image;
      } else if (OwnsContentOfKind()) {
        // The length has passed the check against the file's end before it is used as a buffer
        // size.
        carriedContent.resize(static_cast<size_t>(content.length));
        if (file->Read(carriedContent.data(), static_cast<unsigned>(content.length)) !=
            static_cast<unsigned>(content.length)) {
          // A partly read buffer would otherwise count as content and be written out by the next
          // SaveBinary.
          carriedContent.clear();
          OrvSetCode(error, kOrvErrorShortRead);
          return 0;
        }
      }
    }
    // The result is ignored on purpose of the format: a missing record is normal and leaves the
    // fields at their present values.
    ReadRecordEntry(file, e[kTableRecord], base, kTableRecordSize, [this](Reader& r) { VisitTableRecord(r, *this); });
    ReadRecordEntry(file, e[kProjectRecord], base, kProjectRecordSize,
                    [this](Reader& r) { VisitProjectRecord(r, *this); });
    OrvBlockEntry kind201Text;
    if (ReadRecordEntry(file, e[kKind201Record], base, kKind201RecordSize, [&](Reader& r) {
          VisitKind201Record(r, *this);
          // These three offsets mirror the ones SaveBinary writes. The text itself is read after
          // the record, and only if the record was accepted.
          kind201Text.length = orv_le::GetI32(r.bytes + 64);
          kind201Text.count = orv_le::GetI32(r.bytes + 68);
          kind201Text.offset = orv_le::GetI64(r.bytes + 72);
        }))
      OrvBlockReadString(file, &kind201Text, &Kind201.text, base, 0);
    if (Present(e[kDispParams], false) && OrvIsEntryInside(e[kDispParams], base, file->GetLength())) {
      file->Seek(base + e[kDispParams].offset, CFile::begin);
      DispParams.Read(file, static_cast<uint64_t>(e[kDispParams].length));
    }
    if (Present(e[kScaleDisp], true)) {
      // Read into a local buffer first, so ScaleDisp changes only when the array read succeeds.
      uint8_t scale[ScaleDispControl::kSize];
      if (OrvBlockReadArray(file, &e[kScaleDisp], scale, ScaleDispControl::kSize, 1, base, 0))
        ScaleDisp.LoadFrom(scale);
    }
    OrvBlockReadString(file, &e[kLinkedDb], &LinkedDbName, base, 0);
    if (Present(e[kMasterPalette], true)) {
      OrvBlockReadString(file, &e[kMasterPalette], &MasterPaletteName, base, 0);
      // Set after the content step, which has gone by the head's Type, but before the final test,
      // which counts this kind as complete without content.
      Type = kOrvPicturePaletteSlave;
    }
    ReadNamedTextsBlock(file, &e[kNamedTexts], base);
    ReadXmlObjectBlock(file, &e[kXmlObject], base);
    ReadParamsBlock(file, &e[kParams], base);

    CoordBlock block;
    std::memcpy(&block, head.data() + kCoordAt, kCoordBlockSize);
    OrvObjectSetCoordBlock(*this, block);
    if (Type == kOrvPictureScaleBar || Type == kOrvPictureCompass || Type == kOrvPictureKind201) {
      // SetType runs after the values were read, so a copy carries them across whatever it does to
      // them.
      const OrvPictureKind201Values kept = Kind201;
      SetType(Type, kOrvPictureReleaseOld);
      Kind201 = kept;
    }
    // Leave the file after the block's last sub-block.
    int64_t end = base + kHeadSize;
    for (const OrvBlockEntry& entry : e)
      if (entry.offset > 0 && entry.length > 0) end = std::max(end, base + entry.offset + entry.length);
    file->Seek(end, CFile::begin);
    OrvSetCode(error, 0);
    if (infoOnly) return 1;
    const bool standsAlone = Type == kOrvPictureScaleBar || Type == kOrvPictureCompass ||
                             Type == kOrvPictureKind201 || Type == kOrvPictureDb2 || Type == kOrvPicturePaletteSlave;
    // A picture with no path, content or carried bytes answers 0 although the error code is
    // already 0, so callers must look at the return value too.
    if (OrvBase::GetStoredPathName().empty() && !m_content && carriedContent.empty() && !standsAlone) return 0;
    return 1;
  });
}
