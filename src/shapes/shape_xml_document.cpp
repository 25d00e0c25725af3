#include "shapes/shape_xml_document.h"

#include "core/orv_xml_write.h"
#include "platform/plat_file.h"

int ShapeWriteXmlDocument(OrvBase& object, CFile* file, const std::function<int(OrvXmlWrite*)>& body) {
  if (!file) return 0;
  OrvXmlWrite writer;
  writer.SetEncoding(2);
  writer.SetPath(file->GetFilePath());
  writer.SetFile(file);
  int ok = 1;
  try {
    writer.WriteDeclaration();
    ok = body(&writer);
    writer.WriteGeneratedComment();
  } catch (const CFileException&) {
    ok = 0;
  }
  writer.SetFile(nullptr);
  if (ok) object.ClearModified();
  return ok;
}

int ShapeReadXmlDocument(OrvBase& object, CFile* file) {
  if (!file) return 0;
  const uint64_t length = file->GetLength(), at = file->GetPosition();
  const int result = object.ReadXmlFile(file, static_cast<uint32_t>(at < length ? length - at : 0), 0, nullptr);
  object.ClearModified();
  return result;
}
