// A print setting of the printing module as a project keeps it: its title and
// two flags, in the project's sections and its XML form (an <OrvPrintInfo>
// element), for the project's tests without the printing module.
#pragma once
#include "fake_member_record.h"
#include "project/orv_print_info_member.h"

class FakePrintInfo : public OrvPrintInfoMember {
 public:
  int32_t PrintView = 0;
  int32_t CurType = 0;

  // Each setting has an object id of its own, as the printing module's do:
  // a folder takes no second item of an id it holds.
  FakePrintInfo() {
    static int lastId = 0;
    OrvBase::SetObjectId(++lastId);
  }

  static OrvPrintInfoMember* Make() { return new FakePrintInfo(); }

  void CopyFrom(const OrvPrintInfoMember& other) override {
    OrvBase::SetTitle(other.GetTitle().c_str());
    if (const auto* fake = dynamic_cast<const FakePrintInfo*>(&other)) {
      PrintView = fake->PrintView;
      CurType = fake->CurType;
    }
  }
  int SaveBinary(CFile* file, int*, QyProgress*) override {
    Record().Save(file);
    return 1;
  }
  int LoadBinary(CFile* file, int*, QyProgress*) override {
    FakeMemberRecord record = Record();
    if (!record.Load(file)) return 0;
    Take(record);
    return 1;
  }
  // The legacy layout's block: the same record here.
  int ReadOldBlock(CFile* file, int* error) override { return LoadBinary(file, error, nullptr); }
  int WriteXml(OrvXmlWrite* writer, int level, int) override {
    Record().WriteXml(writer, level, u"OrvPrintInfo");
    return 1;
  }
  int ReadXml(COXParserElement* element, OrvBaseParser*) override {
    FakeMemberRecord record = Record();
    if (!record.ReadXml(element)) return 0;
    Take(record);
    return 1;
  }

 private:
  FakeMemberRecord Record() const { return {{PrintView, CurType}, GetTitle()}; }
  void Take(const FakeMemberRecord& record) {
    PrintView = record.values[0];
    CurType = record.values[1];
    OrvBase::SetTitle(record.text.c_str());
  }
};
