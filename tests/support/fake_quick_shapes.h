// A project's quick-shape object of the shapes module as the project keeps
// it: a title and a text standing for its shapes, through the project's
// quick-shape codec (section 28) and as an <OrvQShape> element of its XML
// form, for the project's tests without the shapes module.
#pragma once
#include "fake_member_record.h"
#include "foundation/qy_mem_file.h"
#include "project/orv_sketch_codec.h"

class FakeQuickShapes : public OrvBase {
 public:
  std::u16string Shapes;  // empty: the object holds nothing to store

  // The codec of OrvSetQuickShapeCodec.
  static OrvSketchCodec Codec() { return {&Make, &Read, &Write}; }

  int WriteXml(OrvXmlWrite* writer, int level, int) override {
    FakeMemberRecord{{}, Shapes}.WriteXml(writer, level, u"OrvQShape");
    return 1;
  }
  int ReadXml(COXParserElement* element, OrvBaseParser*) override {
    FakeMemberRecord record;
    if (!record.ReadXml(element)) return 0;
    Shapes = record.text;
    return 1;
  }

 private:
  static OrvBase* Make() { return new FakeQuickShapes(); }
  static int Read(OrvBase* object, int32_t, const std::vector<uint8_t>& bytes) {
    auto* shapes = dynamic_cast<FakeQuickShapes*>(object);
    if (shapes == nullptr) return 0;
    QyMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size(), 0, false);
    FakeMemberRecord record;
    if (!record.Load(&file)) return 0;
    shapes->Shapes = record.text;
    return 1;
  }
  static int Write(const OrvBase* object, std::vector<uint8_t>* bytes) {
    const auto* shapes = dynamic_cast<const FakeQuickShapes*>(object);
    bytes->clear();
    if (shapes == nullptr) return 0;
    if (shapes->Shapes.empty()) return 1;
    QyMemFile file;
    FakeMemberRecord{{}, shapes->Shapes}.Save(&file);
    bytes->resize(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes->data(), static_cast<unsigned>(bytes->size()));
    return 1;
  }
};
