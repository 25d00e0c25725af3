// The extended print frame's block form: a 528-byte head, the image items
// and text items located through tables of 64-bit offsets, and four
// one-record sections.
#include "print/print_frame_ex.h"

#include <algorithm>

#include "core/orv_le.h"
#include "core/orv_logfont_bytes.h"
#include "foundation/qy_ui_font.h"
#include "platform/plat_file.h"
#include "platform/plat_logfont.h"
#include "print/print_block.h"
#include "raster/orv_image.h"

namespace {

constexpr size_t kImagesEntry = 16, kTextsEntry = 32, kSettings1Entry = 48, kSettings2Entry = 64,
                 kSettings3Entry = 80, kSpaceEntry = 96;

void WriteChars(CFile* file, const std::u16string& text) {
  std::vector<uint8_t> bytes(2 * (text.size() + 1), 0);
  orv_le::PutUtf16(bytes.data(), text.data(), text.size());
  file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
}

// T + 1 characters, the last one the terminator; false on a short read.
bool ReadChars(CFile* file, int64_t count, uint64_t room, std::u16string* text) {
  const uint64_t bytes = 2 * (static_cast<uint64_t>(count) + 1);
  if (count < 0 || bytes > room) return false;
  std::vector<uint8_t> buffer(static_cast<size_t>(bytes));
  if (file->Read(buffer.data(), static_cast<unsigned>(bytes)) != bytes) return false;
  text->assign(static_cast<size_t>(count), u'\0');
  orv_le::GetUtf16(buffer.data(), text->data(), static_cast<size_t>(count));
  return true;
}

}  // namespace

void PrintFrameEx::ImageDeleter::operator()(OrvImage* image) const { delete image; }

PrintFrameEx::TextItem::TextItem() {
  QyGetUiFont(Font.get());
  Font->lfHeight *= 2;
  Font->lfWidth = 0;
}

PrintFrameEx::PrintFrameEx(const PrintFrameEx& other) : OrvBlockData(other) { Copy(other); }

PrintFrameEx& PrintFrameEx::operator=(const PrintFrameEx& other) {
  Copy(other);
  return *this;
}

PrintFrameEx::~PrintFrameEx() = default;

void PrintFrameEx::Clear() {
  ImageItems.clear();
  TextItems.clear();
  A1 = 0;
  B1 = 0;
  C1 = 0;
}

void PrintFrameEx::Copy(const PrintFrameEx& other) {
  if (&other == this) return;
  Clear();
  for (const ImageItem& item : other.ImageItems) {
    ImageItem copy;
    copy.Kind = item.Kind;
    copy.Value = item.Value;
    copy.Text = item.Text;
    copy.Rect = item.Rect;
    if (item.Image) copy.Image.reset(item.Image->Duplicate(1));
    ImageItems.push_back(std::move(copy));
  }
  TextItems = other.TextItems;
  A1 = other.A1, A2 = other.A2, A3 = other.A3, A4 = other.A4, A5 = other.A5, A6 = other.A6;
  ARect = other.ARect;
  B1 = other.B1, B2 = other.B2, B3 = other.B3, B4 = other.B4;
  C1 = other.C1, C2 = other.C2;
  CRect = other.CRect;
  Space = other.Space;
}

void PrintFrameEx::Write(CFile* file) const {
  if (file == nullptr) return;
  PrintHeadWriter head(file, kHeadSize);
  // A list section: a table of N offsets, then each item, the table written
  // again once the offsets are known.
  auto list = [&](size_t at, size_t count, auto writeItem) {
    if (count == 0) return;
    const int64_t start = head.Position();
    std::vector<uint8_t> table(8 * count, 0);
    file->Write(table.data(), static_cast<unsigned>(table.size()));
    for (size_t i = 0; i < count; ++i) {
      orv_le::PutI64(table.data() + 8 * i, head.Position() - head.Base());
      writeItem(i);
    }
    const int64_t end = head.Position();
    file->Seek(start, CFile::begin);
    file->Write(table.data(), static_cast<unsigned>(table.size()));
    file->Seek(end, CFile::begin);
    OrvBlockEntry16 entry;
    entry.length = static_cast<int32_t>(end - start);
    entry.count = static_cast<int32_t>(count);
    entry.offset = start - head.Base();
    head.SetEntry(at, entry);
  };
  list(kImagesEntry, ImageItems.size(), [&](size_t i) {
    const ImageItem& item = ImageItems[i];
    const int64_t recordAt = head.Position();
    uint8_t record[kImageItemSize] = {};
    orv_le::PutI32(record, kImageItemSize);
    orv_le::PutI32(record + 8, item.Kind);
    orv_le::PutI32(record + 12, item.Value);
    orv_le::PutI32(record + 20, static_cast<int32_t>(item.Text.size()));
    OrvFieldStore io(record);
    DRectField(io, 24, item.Rect);
    file->Write(record, sizeof record);
    if (item.Image) {
      const int64_t pictureAt = head.Position();
      int error = 0;
      item.Image->SaveBinary(file, &error, nullptr);
      const int64_t end = head.Position();
      orv_le::PutI32(record + 16, static_cast<int32_t>(end - pictureAt));
      file->Seek(recordAt, CFile::begin);
      file->Write(record, sizeof record);
      file->Seek(end, CFile::begin);
    }
    if (!item.Text.empty()) WriteChars(file, item.Text);
  });
  list(kTextsEntry, TextItems.size(), [&](size_t i) {
    const TextItem& item = TextItems[i];
    uint8_t record[kTextItemSize] = {};
    orv_le::PutI32(record, kTextItemSize);
    orv_le::PutI32(record + 8, static_cast<int32_t>(item.Text.size()));
    OrvStoreLogFont(record + 16, item.Font);
    orv_le::PutI32(record + 108, item.T1);
    orv_le::PutI32(record + 112, item.T2);
    orv_le::PutU32(record + 116, item.T3);
    orv_le::PutI32(record + 124, item.T4);
    orv_le::PutI32(record + 128, item.T5);
    OrvFieldStore io(record);
    DRectField(io, 144, item.Rect);
    file->Write(record, sizeof record);
    WriteChars(file, item.Text);
  });

  uint8_t s1[kSettings1Size] = {}, s2[kSettings2Size] = {}, s3[kSettings3Size] = {}, sp[kSpaceSize] = {};
  OrvFieldStore io1(s1), io2(s2), io3(s3), io4(sp);
  io1.I32(0, kSettings1Size);
  io1.I32(8, A2), io1.I32(12, A1), io1.I32(16, A4), io1.I32(20, A5), io1.I32(24, A6), io1.I32(28, A3);
  DRectField(io1, 32, ARect);
  io2.I32(0, kSettings2Size);
  io2.I32(8, B1), io2.I32(12, B3), io2.I32(16, B2), io2.F32(20, B4);
  io3.I32(0, kSettings3Size);
  io3.I32(8, C2), io3.I32(12, C1);
  DRectField(io3, 16, CRect);
  io4.I32(0, kSpaceSize);
  DRectField(io4, 8, Space);
  head.Array(kSettings1Entry, s1, kSettings1Size, 1);
  head.Array(kSettings2Entry, s2, kSettings2Size, 1);
  head.Array(kSettings3Entry, s3, kSettings3Size, 1);
  head.Array(kSpaceEntry, sp, kSpaceSize, 1);
  head.Finish();
}

int PrintFrameEx::Read(CFile* file, uint64_t length) {
  if (file == nullptr) return 0;
  PrintHeadReader head(file, kHeadSize, length);
  if (!head.Ok()) return 0;
  Clear();
  const uint64_t fileEnd = file->GetLength();
  auto room = [&]() -> uint64_t {
    const uint64_t at = file->GetPosition();
    return at < fileEnd ? fileEnd - at : 0;
  };
  // The table of a list section, checked against the section's length
  // before anything is allocated.
  auto table = [&](size_t at, std::vector<int64_t>* offsets) -> bool {
    const OrvBlockEntry16 entry = head.Entry(at);
    if (entry.count <= 0) return true;
    if (!head.Present(entry) || static_cast<uint64_t>(entry.count) > static_cast<uint64_t>(entry.length) / 8 ||
        !head.SeekTo(entry.offset))
      return false;
    std::vector<uint8_t> bytes(8 * static_cast<size_t>(entry.count));
    if (file->Read(bytes.data(), static_cast<unsigned>(bytes.size())) != bytes.size()) return false;
    for (int i = 0; i < entry.count; ++i) offsets->push_back(orv_le::GetI64(bytes.data() + 8 * i));
    return true;
  };

  std::vector<int64_t> images;
  if (!table(kImagesEntry, &images)) return 0;
  for (int64_t offset : images) {
    uint8_t record[kImageItemSize];
    if (!head.SeekTo(offset) || file->Read(record, sizeof record) != sizeof record) return 0;
    if (orv_le::GetI32(record) != kImageItemSize) continue;
    ImageItem item;
    item.Kind = orv_le::GetI32(record + 8);
    item.Value = orv_le::GetI32(record + 12);
    const int32_t pictureLength = orv_le::GetI32(record + 16);
    const int32_t textLength = orv_le::GetI32(record + 20);
    OrvFieldLoad io(record);
    DRectField(io, 24, item.Rect);
    if (item.Kind == 0) {
      if (pictureLength <= 0) continue;
      std::unique_ptr<OrvImage, ImageDeleter> image(new OrvImage());
      int error = 0;
      if (static_cast<uint64_t>(pictureLength) > room() || !image->LoadBinary(file, &error, nullptr)) continue;
      item.Image = std::move(image);
      ImageItems.push_back(std::move(item));
    } else if (item.Kind == 1) {
      if (textLength > 0 && !ReadChars(file, textLength, room(), &item.Text)) item.Text.clear();
      ImageItems.push_back(std::move(item));
    }
  }

  std::vector<int64_t> texts;
  if (table(kTextsEntry, &texts)) {
    for (int64_t offset : texts) {
      uint8_t record[kTextItemSize];
      if (!head.SeekTo(offset) || file->Read(record, sizeof record) != sizeof record) break;
      if (orv_le::GetI32(record) != kTextItemSize) continue;
      TextItem item;
      const int32_t count = orv_le::GetI32(record + 8);
      OrvLoadLogFont(record + 16, item.Font.get());
      item.T1 = orv_le::GetI32(record + 108);
      item.T2 = orv_le::GetI32(record + 112);
      item.T3 = orv_le::GetU32(record + 116);
      item.T4 = orv_le::GetI32(record + 124);
      item.T5 = orv_le::GetI32(record + 128);
      OrvFieldLoad io(record);
      DRectField(io, 144, item.Rect);
      if (!ReadChars(file, count, room(), &item.Text)) continue;
      TextItems.push_back(std::move(item));
    }
  }

  // The one-record sections; the first word is not tested.
  auto section = [&](size_t at, uint8_t* bytes, size_t size) -> int {
    const OrvBlockEntry16 entry = head.Entry(at);
    if (entry.count <= 0) return 1;
    if (!head.SeekTo(entry.offset)) return 0;
    std::fill(bytes, bytes + size, 0);
    return file->Read(bytes, static_cast<unsigned>(size)) == size ? 2 : 0;
  };
  uint8_t s1[kSettings1Size], s2[kSettings2Size], s3[kSettings3Size], sp[kSpaceSize];
  int got = section(kSettings1Entry, s1, sizeof s1);
  if (got == 0) return 0;
  if (got == 2) {
    OrvFieldLoad io(s1);
    io.I32(8, A2), io.I32(12, A1), io.I32(16, A4), io.I32(20, A5), io.I32(24, A6), io.I32(28, A3);
    DRectField(io, 32, ARect);
  }
  if ((got = section(kSettings2Entry, s2, sizeof s2)) == 0) return 0;
  if (got == 2) {
    OrvFieldLoad io(s2);
    io.I32(8, B1), io.I32(12, B3), io.I32(16, B2), io.F32(20, B4);
  }
  if ((got = section(kSettings3Entry, s3, sizeof s3)) == 0) return 0;
  if (got == 2) {
    OrvFieldLoad io(s3);
    io.I32(8, C2), io.I32(12, C1);
    DRectField(io, 16, CRect);
  }
  if ((got = section(kSpaceEntry, sp, sizeof sp)) == 0) return 0;
  if (got == 2) {
    OrvFieldLoad io(sp);
    DRectField(io, 8, Space);
  }
  return 1;
}
