// NtxgmlImport: reads one file of the GSI basic map (a GML document, or one
// shapefile part of the same data set) into one new vector layer dressed as
// its feature class: title, folder, fields, code-list tables and display
// settings. The document is streamed node by node; no tree is built.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/qy_point.h"

class OrvDb;
class OrvLayer;
class OrvMgr;
class QyProgress;
class QyXmlReader;
struct NtxgmlClassRow;
struct NtxgmlField;

// How the last import ended.
enum NtxgmlReadResult : int {
  kNtxgmlReadComplete = 0,   // read to its end
  kNtxgmlReadNoFile = 1,     // the file does not exist
  kNtxgmlReadNotOpened = 2,  // no reader, or the file could not be opened
  kNtxgmlReadBroken = 3,     // the document is malformed or ends early; what came before it is kept
  kNtxgmlReadCancelled = 4,
  kNtxgmlReadNoShapefile = 5,  // the shapefile part could not be read
};

class NtxgmlImport {
 public:
  static constexpr int kCodeLists = 11;

  NtxgmlImport();
  virtual ~NtxgmlImport();
  NtxgmlImport(const NtxgmlImport&) = delete;
  NtxgmlImport& operator=(const NtxgmlImport&) = delete;

  // A new project holding the finished layer and every code-list table;
  // null when there is no layer or it holds no valid arc and no valid
  // point. The arguments are not used.
  virtual OrvMgr* BuildProject(int first, int second);
  virtual OrvMgr* BuildProjectEx(int zero, int first, int second);

  // 1 when the file was read to its end; 0 when it is missing, cannot be
  // opened, is malformed or was cancelled (GetReadResult tells which). A
  // malformed document keeps the features read before the fault.
  int Import(const std::u16string& path, QyProgress* progress);
  int ImportPath(const std::u16string& path, QyProgress* progress);
  // The finished layer, owned by the caller from then on; null when there
  // is none or it holds neither a valid arc nor a valid point.
  OrvLayer* DetachLayer();

  int GetReadResult() const { return readResult_; }
  // Features of another class than the one that set the layer up: they are
  // not read into the layer, since its fields are the first class's.
  int GetRefusedCount() const { return refused_; }
  // A line for the user about the last import (empty after a complete read
  // with nothing refused).
  std::u16string GetReport() const;

  // ---- Class set-up (ntxgml_setup.cpp).
  void BuildElementMap();
  int SetupFeatureClass(int ftCode, int kind);
  // The code-list table of a slot (1 to 11), still owned by the importer.
  OrvDb* GetCodeTable(int slot) const;
  // The code of a text in code map 1 to 11; 0 when absent.
  int LookupCode(int list, const std::u16string& text) const;
  // The packed column value of a class element name, -1 when unmapped.
  int LookupClassAttribute(const std::u16string& element) const;
  int Is3d() const { return is3d_; }
  OrvLayer* GetLayer() const { return layer_; }

  // ---- Reading (ntxgml_read.cpp).
  void InitAttributeNames();
  void InitPlaceNameAttributeNames();
  int ParsePosList(const std::u16string& text, std::vector<_FPOINT>& list);
  int ParsePos(const std::u16string& text, _FPOINT& position);
  std::set<std::u16string>& SrsNames() { return srsNames_; }

  // ---- Finishing (ntxgml_finish.cpp).
  int FinishLayer(OrvLayer* layer);
  int ZoneFromSrsName(int* zone) const;
  int IsJgd2011() const;

  // ---- Shapefile parts (ntxgml_shapefile.cpp).
  int ImportShapefile(const std::u16string& path, QyProgress* progress);
  // Dresses a layer read from a shapefile part as the class whose element
  // name the text holds; the class's code-list tables are appended to the
  // list, owned by the caller. 1 when a class matched.
  int ApplyClassToLayer(OrvLayer* layer, const std::u16string& text, std::vector<OrvDb*>& tables);
  // What follows the reading of a part: the title of the first class whose
  // element name the layer's title holds, the class dressing, the display
  // switches of the parts and of the elevation meshes; the layer becomes
  // the importer's.
  int DressShapefileLayer(OrvLayer* layer, const std::u16string& fileTitle);

 private:
  friend class NtxgmlFeatureReader;
  struct Setup;

  int HandleElement();
  void ReportProgress();
  int HasValidObjects(OrvLayer* layer) const;
  void AddCommonFields(OrvDb* table, int kind, std::initializer_list<NtxgmlField> classFields);
  void AddPlaceNameFields(OrvDb* table, std::initializer_list<NtxgmlField> classFields);
  OrvDb* DefineFields(const char16_t* title, const char16_t* keyField, const char16_t* textField,
                      const std::map<std::u16string, int>& codes) const;
  void DeleteCodeTables();

  std::u16string path_;
  std::unique_ptr<QyXmlReader> reader_;
  QyProgress* progress_ = nullptr;
  int cancelled_ = 0;
  double progressDenominator_ = 1.0;
  OrvLayer* layer_ = nullptr;
  int layerFtCode_ = 0;  // the class that set the layer up
  OrvDb* codeTables_[kCodeLists + 1] = {};
  std::map<std::u16string, const NtxgmlClassRow*> elementMap_;
  std::map<std::u16string, int> commonAttributes_;
  int placeNameMode_ = 0;
  std::map<std::u16string, int> classAttributes_;
  std::map<std::u16string, int> codeMaps_[kCodeLists + 1];
  int is3d_ = 0;
  std::set<std::u16string> srsNames_;
  int readResult_ = kNtxgmlReadComplete;
  int refused_ = 0;
};
