// Field-mapping schemas: small XML files that rename, create, retype and
// delete attribute fields and set their display, link and calculation
// properties. An ImportSchema changes a layer's tables or one table in
// place; an ExportSchema changes a working copy of a layer, so that a writer
// emits the mapped fields while the user's layer stays untouched.
//
// A schema that is not well-formed XML fails its load (0), whatever it had
// applied before the fault was met.
#pragma once
#include <map>
#include <memory>
#include <string>

class CFile;
class OrvDb;
class OrvDbField;
class OrvLayer;
class QyXmlReader;

class IOSchema {
 public:
  IOSchema();
  virtual ~IOSchema();
  IOSchema(const IOSchema&) = delete;
  IOSchema& operator=(const IOSchema&) = delete;

  // Fills the type-name table and makes the reader; 0 without a reader.
  int InitFieldTypeNames();

 protected:
  // What a load works on: the layer of a layer import or an export's working
  // copy (with the kind of the export), or one table.
  struct Target {
    OrvLayer* layer = nullptr;
    OrvDb* table = nullptr;
    int exportKind = 0;
  };
  // Reads the whole document through the dispatcher of the mode; 1 when the
  // document was read to its end.
  int ReadAll(const std::u16string& path, Target& target);

  int mode_ = -1;

 private:
  int Dispatch(const std::u16string& name, Target& target);
  int ReadRestrict(const std::u16string& title);
  int ReadFieldDef(OrvDb* table);
  int ReadDbLink(OrvDbField* field);
  int ReadLayerTitle(OrvLayer* layer, bool importForm);
  int ReadTableTitle(OrvDb* table, bool importForm);
  int SkipToEnd(const std::u16string& name);
  int SkipToStartNamed(const char16_t* name);
  std::u16string ReadValue();
  int ReadIntValue();
  int ReadTypeValue();
  uint32_t ReadColorValue();

  std::map<std::u16string, int> typeNames_;
  std::unique_ptr<QyXmlReader> reader_;
  std::map<std::u16string, std::u16string> renames_;
};

class ImportSchema : public IOSchema {
 public:
  ImportSchema();
  int LoadForLayer(const std::u16string& path, OrvLayer* layer);
  int LoadForDb(const std::u16string& path, OrvDb* table);
  // Copies the rest of the open file into a temporary file and applies it.
  int LoadForDbFromFile(CFile* file, OrvDb* table);
};

class ExportSchema : public IOSchema {
 public:
  explicit ExportSchema(OrvLayer* source);
  ~ExportSchema() override;
  // Makes the working copy and applies the schema to its table of the kind
  // (1 arcs, 3 polygons, 4 points).
  int Load(const std::u16string& path, int kind);
  OrvDb* GetDb() const { return table_; }
  OrvLayer* GetLayer() const { return copy_.get(); }

 private:
  OrvLayer* source_;
  std::unique_ptr<OrvLayer> copy_;
  OrvDb* table_ = nullptr;
};
