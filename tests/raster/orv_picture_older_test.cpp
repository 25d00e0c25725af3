// The picture's older block heads (versions 600, 500 and 400), written byte
// by byte from their stored layouts and read through the picture's own
// reader, which hands each head on to the next older one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../attrdb/legacy_table_fixture.h"
#include "core/orv_le.h"
#include "foundation/qy_mem_file.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "raster_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, size_t at, int32_t v) { orv_le::PutU32(b.data() + at, static_cast<uint32_t>(v)); }

Bytes Wide(const std::u16string& text) {
  Bytes b(4 + 2 * text.size());
  Put32(b, 0, static_cast<int32_t>(text.size()));
  for (size_t i = 0; i < text.size(); ++i) b[4 + 2 * i] = static_cast<uint8_t>(text[i]), b[5 + 2 * i] = static_cast<uint8_t>(text[i] >> 8);
  return b;
}

int Read(OrvPicture& picture, const Bytes& bytes, int* error, const std::u16string& from = u"") {
  QyMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size(), 0, false);
  return picture.ReadBinary(&file, error, nullptr, from);
}

// The version-600 head: the fields, a plane coordinate block, and the
// 16-byte entries of the sub-blocks appended after it.
struct Head600 {
  Bytes out = Bytes(1140, 0);
  Head600(int32_t type, int32_t status) {
    Put32(out, 0, 1140);
    Put32(out, 4, type);
    Put32(out, 8, 3);   // Level
    Put32(out, 16, status);
    Put32(out, 20, 1);  // Transparent
    Put32(out, 32, 0x00FF00);
    orv_le::PutF64(out.data() + 40, 12.5);
    Put32(out, 56, 77);  // Alpha
    out[61] = 1;         // MemFixMode
  }
  void Add(int entry, const Bytes& bytes, int32_t count) {
    Put32(out, 756 + 16 * entry, static_cast<int32_t>(bytes.size()));
    Put32(out, 756 + 16 * entry + 4, count);
    orv_le::PutU32(out.data() + 756 + 16 * entry + 8, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
};

TEST(OrvPictureOlder, Version600TakesItsFieldsTitlePathTableRecordAndImage) {
  // A table picture by path with its record.
  Head600 table(kOrvPictureDb, 4);
  table.Add(0, Wide(u"旧表図"), 3);
  table.Add(1, Wide(u"table.ndv"), 9);
  Bytes record(204, 0);
  Put32(record, 0, 204);
  Put32(record, 108, 0x123456);
  record[136] = 1;  // FieldName
  table.Add(4, record, 1);
  OrvPicture picture;
  int error = -1;
  ASSERT_EQ(Read(picture, table.out, &error), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(picture.GetDataVersion(), 600);
  EXPECT_EQ(picture.GetTitle(), u"旧表図");
  EXPECT_EQ(picture.Type, kOrvPictureDb);
  EXPECT_EQ(picture.Level, 3);
  EXPECT_EQ(picture.Status, 4);
  EXPECT_EQ(picture.Rotation, 12.5);
  EXPECT_EQ(picture.Alpha, 77);
  EXPECT_EQ(picture.MemFixMode, 1);
  EXPECT_EQ(picture.TextColor, 0x123456u);
  EXPECT_EQ(picture.FieldName, 1);

  // An image inline, in its current block form.
  OrvImage image;
  image.SetDib(raster_test::SampleDib(4, 3, 24));
  QyMemFile imageFile;
  ASSERT_EQ(image.SaveBinary(&imageFile, &error, nullptr), 1);
  Bytes imageBytes(static_cast<size_t>(imageFile.GetLength()));
  imageFile.SeekToBegin();
  imageFile.Read(imageBytes.data(), static_cast<unsigned>(imageBytes.size()));
  Head600 inlined(kOrvPictureImage, 1);
  inlined.Add(0, Wide(u"画像"), 2);
  inlined.Add(2, imageBytes, kOrvPictureImage);
  OrvPicture withImage;
  ASSERT_EQ(Read(withImage, inlined.out, &error), 1) << error;
  ASSERT_NE(withImage.GetContent(), nullptr);
  EXPECT_EQ(static_cast<OrvImage*>(withImage.GetContent())->GetWidth(), 4);

  // An image by path whose file is missing: kept with its path, its
  // content left to load when asked for.
  Head600 byPath(kOrvPictureImage, 1);
  byPath.Add(0, Wide(u"写真"), 2);
  byPath.Add(1, Wide(u"missing.bmp"), 11);
  OrvPicture kept;
  ASSERT_EQ(Read(kept, byPath.out, &error), 1);
  EXPECT_NE(kept.GetStoredPathName().find(u"missing.bmp"), std::u16string::npos);
  EXPECT_EQ(kept.GetContent(), nullptr);

  // An image picture with neither content nor path is not a picture.
  Head600 empty(kOrvPictureImage, 1);
  OrvPicture none;
  EXPECT_EQ(Read(none, empty.out, &error), 0);
}

TEST(OrvPictureOlder, Version500TakesItsEightBitTextsAndWidensTheCoordinateBlock) {
  Bytes head(740, 0);
  Put32(head, 0, 740);
  Put32(head, 4, kOrvPictureImage);
  Put32(head, 16, 2);
  orv_le::PutF64(head.data() + 40, 30.0);
  // The older coordinate block: plane zone IX.
  Bytes legacyBlock(420, 0);
  Put32(legacyBlock, 0, 420);
  std::memcpy(head.data() + 64, legacyBlock.data(), 420);
  auto add = [&](int entry, const std::string& text) {
    Put32(head, 484 + 8 * entry, static_cast<int32_t>(text.size()));
    Put32(head, 484 + 8 * entry + 4, static_cast<int32_t>(head.size()));
    head.insert(head.end(), text.begin(), text.end());
  };
  add(0, legacy_fixture::Sjis(u"旧写真"));
  add(1, "photo.bmp");
  OrvPicture picture;
  int error = -1;
  ASSERT_EQ(Read(picture, head, &error), 1) << error;
  EXPECT_EQ(error, 0);
  EXPECT_EQ(picture.GetDataVersion(), 500);
  EXPECT_EQ(picture.GetTitle(), u"旧写真");
  EXPECT_EQ(picture.Status, 2);
  EXPECT_EQ(picture.Rotation, 30.0);
  EXPECT_NE(picture.GetStoredPathName().find(u"photo.bmp"), std::u16string::npos);
  EXPECT_EQ(picture.GetContent(), nullptr);
  // A path longer than the file ends with the file: no text, no picture.
  Bytes cut = head;
  Put32(cut, 484 + 8, 1 << 30);
  Put32(cut, 484, 1 << 30);
  OrvPicture short500;
  EXPECT_EQ(Read(short500, cut, &error), 0);
}

TEST(OrvPictureOlder, Version400MarksAndHeadsOfNoLayout) {
  Bytes head(96, 0);
  Put32(head, 0, 96);
  Put32(head, 4, kOrvPictureScaleBar);
  Put32(head, 12, 5);  // Status
  Bytes mark(932, 0);
  Put32(mark, 0, 420);
  const std::string title = legacy_fixture::Sjis(u"縮尺");
  std::memcpy(mark.data() + 420, title.data(), title.size());
  head.insert(head.end(), mark.begin(), mark.end());
  OrvPicture picture;
  int error = -1;
  ASSERT_EQ(Read(picture, head, &error), 1) << error;
  EXPECT_EQ(picture.GetDataVersion(), 400);
  EXPECT_EQ(picture.Type, kOrvPictureScaleBar);
  EXPECT_EQ(picture.Status, 5);
  EXPECT_EQ(picture.GetTitle(), u"縮尺");
  // The record cut short.
  head.resize(96 + 500);
  OrvPicture cut;
  EXPECT_EQ(Read(cut, head, &error), 0);
  // A head of none of the four sizes.
  Bytes other(2000, 0);
  Put32(other, 0, 500);
  OrvPicture none;
  EXPECT_EQ(Read(none, other, &error), 0);
  EXPECT_EQ(error, 1002);
}

// Every setting an older head keeps, at its offset in each version's head
// (-1 where the version has none): distinct values written where the
// layouts put them come back in their fields, and a setting a version lacks
// keeps the value the picture had.
struct OlderHeadField {
  const char* name;
  int at[3];  // in the heads of versions 600, 500 and 400
  int width;  // 1, 4 or 8 (a double)
  double (*get)(const OrvPicture&);
};

const OlderHeadField kOlderHeadFields[] = {
    {"Level", {8, 8, 8}, 4, [](const OrvPicture& p) { return double(p.Level); }},
    {"Status", {16, 16, 12}, 4, [](const OrvPicture& p) { return double(p.Status); }},
    {"Transparent", {20, 20, 16}, 4, [](const OrvPicture& p) { return double(p.Transparent); }},
    {"SuspendRotation", {24, 24, 32}, 4, [](const OrvPicture& p) { return double(p.SuspendRotation); }},
    {"ClearBackground", {28, 28, -1}, 4, [](const OrvPicture& p) { return double(p.ClearBackground); }},
    {"ImageColor", {32, 32, 20}, 4, [](const OrvPicture& p) { return double(p.ImageColor); }},
    {"TpColor", {36, 36, 24}, 4, [](const OrvPicture& p) { return double(p.TpColor); }},
    {"Rotation", {40, 40, -1}, 8, [](const OrvPicture& p) { return p.Rotation; }},
    {"BitMask", {48, 48, 28}, 4, [](const OrvPicture& p) { return double(p.DispParams.BitMask); }},
    {"AlphaFlag", {52, 52, -1}, 4, [](const OrvPicture& p) { return double(p.AlphaFlag); }},
    {"Alpha", {56, 56, -1}, 4, [](const OrvPicture& p) { return double(p.Alpha); }},
    {"NoGDIPlus", {60, -1, -1}, 1, [](const OrvPicture& p) { return double(p.NoGDIPlus); }},
    {"MemFixMode", {61, -1, -1}, 1, [](const OrvPicture& p) { return double(p.MemFixMode); }},
};

TEST(OrvPictureOlder, EveryVersionTakesTheSettingsItsHeadKeepsAndLeavesTheOthers) {
  const int sizes[3] = {1140, 740, 96};
  for (int version = 0; version < 3; ++version) {
    Bytes head(static_cast<size_t>(sizes[version]), 0);
    Put32(head, 0, sizes[version]);
    Put32(head, 4, version < 2 ? kOrvPictureDb : kOrvPictureScaleBar);
    int n = 0;
    for (const OlderHeadField& field : kOlderHeadFields) {
      ++n;
      const int at = field.at[version];
      if (at < 0) continue;
      if (field.width == 8) orv_le::PutF64(head.data() + at, 10.25 * n);
      else if (field.width == 1) head[static_cast<size_t>(at)] = static_cast<uint8_t>(n);
      else Put32(head, static_cast<size_t>(at), n);
    }
    if (version == 0) {
      const Bytes path = Wide(u"table.ndv");
      Put32(head, 756 + 16 * 1, static_cast<int32_t>(path.size()));
      Put32(head, 756 + 16 * 1 + 4, 9);
      Put32(head, 756 + 16 * 1 + 8, static_cast<int32_t>(head.size()));
      head.insert(head.end(), path.begin(), path.end());
    } else if (version == 1) {
      const std::string path = "table.ndv";
      Put32(head, 484 + 8 * 1, static_cast<int32_t>(path.size()));
      Put32(head, 484 + 8 * 1 + 4, static_cast<int32_t>(head.size()));
      head.insert(head.end(), path.begin(), path.end());
    } else {
      Bytes mark(932, 0);
      Put32(mark, 0, 420);
      head.insert(head.end(), mark.begin(), mark.end());
    }
    OrvPicture picture, untouched;
    int error = -1;
    ASSERT_EQ(Read(picture, head, &error), 1) << sizes[version];
    EXPECT_EQ(error, 0);
    EXPECT_EQ(picture.GetDataVersion(), 600 - 100 * version);
    EXPECT_EQ(picture.Type, version < 2 ? kOrvPictureDb : kOrvPictureScaleBar);
    n = 0;
    for (const OlderHeadField& field : kOlderHeadFields) {
      ++n;
      const int at = field.at[version];
      const double expected = at < 0 ? field.get(untouched) : field.width == 8 ? 10.25 * n : n;
      EXPECT_EQ(field.get(picture), expected) << field.name << " of the head of " << sizes[version];
    }
  }
}

}  // namespace
