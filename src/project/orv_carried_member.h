// OrvCarriedMember: a stored project member that the program does not read
// into its class: one whose class is not modelled yet or whose maker is not
// installed (the wide-area line set; map services, web-tile backgrounds,
// shapes and print settings without their module's maker), and one whose
// stored image did not load (an image, a mesh manager, a display mode, the
// system environment, a background that does not read). The project keeps
// the member's stored image exactly as it was read and writes it back
// unchanged, so that a project file round trips without losing what it held.
//
// A carried member is either a whole section of a binary project image (an
// object, a block record, a member record or a folder-tree section), whose
// bytes are position independent, or one item of an item-list section, kept
// with its storage kind. Item images never hold offsets from the project
// image's base (inline object images count from their own header, background
// project records from their own start), so they can move freely.
#pragma once
#include <cstdint>
#include <vector>

#include "core/orv_base.h"

class OrvCarriedMember : public OrvBase {
 public:
  static const OrvRuntimeClass kRuntimeClass;

  // section: the section code of the project image; count: the section's
  // directory count (an item count, a form number or 1); item: whether the
  // member is one item of an item list (kind then holds its storage kind).
  OrvCarriedMember(int32_t section, int32_t count, bool item, int32_t kind,
                   std::vector<uint8_t> bytes);
  ~OrvCarriedMember() override;

  const OrvRuntimeClass* GetRuntimeClass() const override;

  // Reads nothing: a carried member knows its length only from the entry
  // that located it (see ReadFrom).
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  // Writes the stored image at the file's position; 1 on success, 0 with 111
  // when the write fails.
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;

  // Reads length bytes at base + offset into a new carried member; null when
  // the file ends first or the length is negative or beyond what the file
  // holds.
  static OrvCarriedMember* ReadFrom(CFile* file, int64_t base, int64_t offset, int64_t length,
                                    int32_t section, int32_t count, bool item, int32_t kind);

  int32_t GetSection() const { return m_section; }
  int32_t GetCount() const { return m_count; }
  int32_t GetKind() const { return m_kind; }
  bool IsItem() const { return m_item; }
  const std::vector<uint8_t>& GetBytes() const { return m_bytes; }

 private:
  int32_t m_section;
  int32_t m_count;
  bool m_item;
  int32_t m_kind;
  std::vector<uint8_t> m_bytes;
};
