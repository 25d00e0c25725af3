// GeoJsonImportZZ: a GeoJSON reader over the JSON tokenizer. The whole
// text is read, tokenized twice (counted, then filled into an array of
// that size) and the token array walked in document order: the root's
// "name", "crs" and "features", each feature's "properties" and "geometry"
// in whichever order they come. Layer creation, tile mode, coordinate
// system and extent are the GeoJsonImport reader's. One reader builds one
// document at a time in the process (its progress goes through a
// process-wide pointer, as the tokenizer's callback takes no context).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/geojson_import.h"
#include "exchange/json_token.h"

class GeoJsonImportZZ : public GeoJsonImport {
 public:
  GeoJsonImportZZ() = default;
  ~GeoJsonImportZZ() override = default;

  // Tokenizes the text and builds the layer; 1 when the walk ran (the
  // objects are counted afterwards), 0 when the text does not tokenize or
  // is no feature collection. The flags are not used.
  virtual int BuildLayer(const char* text, uint64_t length, int flags, QyProgress* progress);

  // The tokenizer's callback: the registered progress object's answer.
  static int ReportProgress(uint64_t position, uint64_t total);

  // The source the progress texts name ("<name> parsing...", and the whole
  // path in the labels); the file's path when read from a file.
  void SetSourcePath(const std::u16string& path) { sourcePath_ = path; }

 protected:
  int ReadDocument(CFile* file, QyProgress* progress) override;

 private:
  // The bytes of a string or primitive token; null for any other token.
  const char* TokenText(int64_t index);
  // The value of a string token (its escapes decoded) or a primitive one;
  // empty for any other token.
  std::u16string TokenValue(int64_t index);
  const JsonToken* Token(int64_t index) const { return index < count_ ? &tokens_[index] : nullptr; }
  std::u16string sourcePath_;
  // The index after the token and everything inside it.
  int64_t After(int64_t index) const;

  void ReadFeatures(QyProgress* progress);
  void ReadFeature();
  void ReadGeometry(const GeoJsonPropList& list);
  void ReadProperties(GeoJsonPropList& list);
  int ReadPositions4(std::vector<Rings>& out);
  int ReadPositions3(Rings& out);
  int ReadPositions2(Ring& out);
  // 1 when the position gave x and y; any further element is passed over.
  int ReadPosition(_FPOINT& position);
  void ReadCrs();
  void WriteLateAttributes(const GeoJsonPropList& list);

  std::vector<JsonToken> tokens_;
  int64_t count_ = 0;
  int64_t at_ = 0;  // the running token index
  const char* text_ = nullptr;
  std::string tokenText_;
  // The position record shared by the positions of one list.
  _FPOINT working_;
  // The object counts before the geometry last added.
  int polygonsBefore_ = 0, arcsBefore_ = 0, pointsBefore_ = 0;
};
