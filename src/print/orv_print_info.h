// OrvPrintInfo: one print setting of a project: its title, the flags
// PrintView and CurType, and its map, image and auxiliary print records.
// The project keeps a current one, a folder of named ones and bookmarks may
// carry their own; it stores them in its block form, its XML form, and reads
// the fixed-size record of older project files.
#pragma once
#include <cstdint>

#include "print/image_print_info.h"
#include "print/win_print_info.h"
#include "project/orv_print_info_member.h"

struct OrvRuntimeClass;

class OrvPrintInfo : public OrvPrintInfoMember {
 public:
  static const OrvRuntimeClass kRuntimeClass;
  static constexpr int kHeadSize = 420;
  static constexpr int kOldHeadSize = 208;
  static constexpr int kOldRecordSize = 30784;
  static constexpr int kKindMap = 1, kKindImage = 2, kKindAux = 3;

  int32_t PrintView = 0;
  int32_t CurType = 0;
  WinPrintInfo Map;
  ImagePrintInfo Image;
  AuxPrintInfo Aux;

  OrvPrintInfo();
  ~OrvPrintInfo() override;
  static OrvBase* CreateObject();

  const OrvRuntimeClass* GetRuntimeClass() const override;
  void SetModified(int modified) override;
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  void OnXmlChildElement(COXParserElement* element, OrvBaseParser* parser) override;
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlChildBegin(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlReadEnd(OrvBaseParser* parser) override;
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;

  void Copy(const OrvPrintInfo& other);
  void CopyFrom(const OrvPrintInfoMember& other) override;
  // The paper of the current kind; 0 and the outputs untouched for none.
  int GetPaperSize(double* width, double* height) const;
  // The print area of the current kind; null for none.
  QyRotRect* GetPrintArea();
  // Reads the older project block at the file's position (head 208, record
  // 30784); error 102 for a wrong head.
  int ReadOldBlock(CFile* file, int* error) override;
};

// The print setting of the given object id, or null.
OrvPrintInfo* OrvFindPrintInfo(int id);

// A project's new print setting as an OrvPrintInfo (the project's
// OrvPrintInfoMaker).
OrvPrintInfoMember* OrvMakePrintInfo();
