// The "features" array of a GeoJSON document read from its file piece by
// piece: one pass finds where the root object's last "features" member
// lies and how many elements it holds, the rest of the document is handed
// over as a small text with that array left empty, and the elements are
// then handed over one at a time. So the whole text is never in memory, and
// neither is a parsed tree of it. Private to the exchange module.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class CFile;

class GeoJsonFeatureStream {
 public:
  // The document is the file's bytes from start to its end.
  GeoJsonFeatureStream(CFile* file, uint64_t start);

  // Told the bytes read so far and the document's length at the end of
  // each piece read; false stops the reading.
  using PieceHook = std::function<bool(uint64_t done, uint64_t total)>;

  // Reads the document once, piece by piece. False when it could not be
  // read or the hook stopped it; a stop leaves the document at the bytes
  // read so far (Stopped).
  bool Scan(const PieceHook& hook);
  bool Stopped() const { return stopped_; }
  // Whether the root object's last "features" member is an array.
  bool HasFeatures() const { return featuresFound_; }
  // The array's object and array elements (progress counts them).
  int64_t FeatureCount() const { return featureCount_; }
  // The document with the features array written as "[]" (the whole
  // document without such an array). False when it cannot be read.
  bool ReadSkeleton(std::string& text);
  // Hands over every object or array element of the features array, in
  // order, as its own text; stops when the sink answers false. False when
  // the file could not be read or the sink stopped.
  bool ForEachFeature(const std::function<bool(std::string& element)>& sink);

 private:
  bool ReadRange(uint64_t from, uint64_t to, std::string& out);

  CFile* file_;
  uint64_t start_;
  uint64_t end_ = 0;
  bool stopped_ = false;
  bool featuresFound_ = false;
  uint64_t featuresBegin_ = 0;  // the '[' of the array
  uint64_t featuresEnd_ = 0;    // one past its ']'
  int64_t featureCount_ = 0;
};
