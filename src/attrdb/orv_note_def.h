// OrvNoteDef: how the note (annotation) of a record is drawn: the field that
// gives the note's text and, for ten further properties, whether the value
// comes from a field of the record or from the definition itself.
#pragma once
#include <cstdint>
#include <string>

#include "core/orv_block_data.h"
#include "core/orv_scale_disp_control.h"

class COXParserElement;
class OrvDb;
class OrvXmlWrite;

// Note properties by binding number.
enum : int {
  kOrvNoteText = 0,
  kOrvNoteFont = 1,
  kOrvNoteColor = 2,
  kOrvNoteSize = 3,
  kOrvNoteAlign = 4,
  kOrvNoteRotation = 5,
  kOrvNoteMask = 6,
  kOrvNoteScale = 7,
  kOrvNoteBox = 8,
  kOrvNoteCondition = 9,
  kOrvNoteValue10 = 10,
  kOrvNoteBindings = 11,
};

// Binding values other than a field index.
constexpr int32_t kOrvNoteUnbound = -1;
constexpr int32_t kOrvNoteOwnValue = -2;
constexpr int32_t kOrvNoteMissingField = -3;

class OrvNoteDef : public OrvBlockData {
 public:
  static constexpr int kRecordSize = 992;
  static constexpr int kOldRecordSize = 864;

  OrvNoteDef() { Reset(); }
  ~OrvNoteDef() override = default;
  OrvNoteDef(const OrvNoteDef&) = delete;
  OrvNoteDef& operator=(const OrvNoteDef&) = delete;

  void Reset();
  // Re-resolves the bindings against the table's fields; answers HasField
  // (0 without a table).
  int ResolveFields(const OrvDb* table);
  int HasField() const { return Index[kOrvNoteText] >= 0; }

  int Read(CFile* file, uint64_t length) override;
  void Write(CFile* file) const override;
  // The earlier 864-byte form.
  int ReadOld(CFile* file);

  // The <NoteDef> element.
  int ReadXml(const COXParserElement* element);
  void WriteXml(OrvXmlWrite* writer, int level) const;

  int32_t Index[kOrvNoteBindings];
  std::u16string Name[kOrvNoteBindings];
  uint8_t NoteFontFace[108];
  uint32_t NoteTextColor;  // red in the low byte
  uint8_t NoteFontSize[40];
  double NoteRot;
  int32_t NoteTextAlign;
  int32_t NoteTextMask;
  uint8_t NoteScaleCtrl[12];
  uint8_t NoteTextBox[104];
  int32_t NoteDispHide;
  double NoteValue10;  // not stored: 1.1 after every read
};
