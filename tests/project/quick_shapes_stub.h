// Quick shapes as the project tests keep them: a text, stored as a record of
// the fakes' form, inline after the project section's 64-byte record or as
// a file of their own, through a codec the tests install.
#pragma once
#include <string>
#include <vector>

#include "../support/fake_member_record.h"
#include "foundation/qy_mem_file.h"
#include "project/orv_sketch_codec.h"

class StubQuickShapes : public OrvBase {
 public:
  std::u16string Shapes;
  int fetchedFromServer = 0;
  int LoadBinary(CFile* file, int*, QyProgress*) override {
    FakeMemberRecord record;
    if (!record.Load(file)) return 0;
    Shapes = record.text;
    return 1;
  }
  int SaveBinary(CFile* file, int*, QyProgress*) override {
    FakeMemberRecord{{}, Shapes}.Save(file);
    return 1;
  }
  // The stored form of quick shapes holding the text.
  static std::vector<uint8_t> Bytes(const std::u16string& text) {
    QyMemFile file;
    FakeMemberRecord{{}, text}.Save(&file);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
  }
  static OrvSketchCodec Codec() { return {&Make, &Read, &Write, &MarkFetched}; }

 private:
  static OrvBase* Make() { return new StubQuickShapes(); }
  static void MarkFetched(OrvBase* object) { static_cast<StubQuickShapes*>(object)->fetchedFromServer = 1; }
  // The section's image: the 64-byte record, then the stored form.
  static int Read(OrvBase* object, int32_t, const std::vector<uint8_t>& image) {
    if (image.size() < 64) return 0;
    QyMemFile file(const_cast<uint8_t*>(image.data()) + 64, image.size() - 64, 0, false);
    return object->LoadBinary(&file, nullptr, nullptr);
  }
  static int Write(const OrvBase*, std::vector<uint8_t>* bytes) {
    bytes->clear();
    return 1;
  }
};
