// The text of an object's own XML element, as the object writes it.
#pragma once
#include <string>

#include "core/orv_base.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_mem_file.h"

inline std::string ObjectXmlText(OrvBase& object) {
  QyMemFile file;
  OrvXmlWrite writer;
  writer.SetFile(&file);
  object.WriteXml(&writer, 0, 0);
  std::string text(static_cast<size_t>(file.GetLength()), '\0');
  file.SeekToBegin();
  if (!text.empty()) file.Read(text.data(), static_cast<unsigned>(text.size()));
  return text;
}
