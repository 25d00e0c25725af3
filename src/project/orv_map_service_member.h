// The project's map services (its WMS and WMTS sources) as the project sees
// them: objects of the web-map module that read and write themselves as the
// items of the project's WMS and WMTS sections, each item the client's XML
// text. The web-map module gives the maker and start-up installs it; without
// a maker the project carries the stored sections unchanged.
//
// A service read from a project file keeps the item it was read from and is
// written back with it while it stays unmodified; a modified service, or one
// made in the program, is written by WriteItem.
#pragma once
#include <cstdint>
#include <vector>

#include "core/orv_base.h"

class OrvMapServiceMember : public OrvBase {
 public:
  // section: the project section the service belongs to (WMS or WMTS).
  explicit OrvMapServiceMember(int32_t section) : m_section(section) {}
  int32_t GetSection() const { return m_section; }

  // Reads the client from a stored item; 1 when it was read.
  virtual int ReadItem(const std::vector<uint8_t>& bytes) = 0;
  // The client's item as it is now; 1 on success.
  virtual int WriteItem(std::vector<uint8_t>* bytes) const = 0;

  // Takes the item the service was read from, with its storage kind.
  void SetStoredItem(int32_t kind, std::vector<uint8_t> bytes);
  bool HasStoredItem() const { return m_hasStored; }
  int32_t GetStoredKind() const { return m_storedKind; }
  // The item to store: the one read while unmodified, else WriteItem's
  // (kept from then on as the stored item); empty when writing failed.
  const std::vector<uint8_t>& CurrentItem();

 private:
  int32_t m_section;
  bool m_hasStored = false;
  int32_t m_storedKind = 1;
  std::vector<uint8_t> m_stored;
};

using OrvMapServiceMaker = OrvMapServiceMember* (*)(int32_t section);
// Installs the maker of map services and answers the previous one.
OrvMapServiceMaker OrvSetMapServiceMaker(OrvMapServiceMaker maker);
// A new empty service of the section's kind, or null without a maker or for
// a section that holds no map services.
OrvMapServiceMember* OrvMakeMapServiceMember(int32_t section);
