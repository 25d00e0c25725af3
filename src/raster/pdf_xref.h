// The few objects of a PDF that its registration, document information and
// XMP packet are read from, found through the file's trailer and
// cross-reference instead of a scan of every byte: classic "xref" tables and
// cross-reference streams, their /Prev chains and /XRefStm, so that after
// incremental updates the newest definition of an object wins; objects held
// in object streams are taken out of them. Only the pieces needed are read,
// by offset. Every offset, count and length comes from the file and is taken
// as hostile: each is checked against the file's length, the chains and
// walks are bounded and what is read or inflated has a ceiling.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Where the reader takes its bytes from.
class PdfByteSource {
 public:
  virtual ~PdfByteSource() = default;
  virtual uint64_t Length() const = 0;
  // Up to `count` bytes at `offset` (fewer at the end of the data) into *out.
  virtual bool ReadAt(uint64_t offset, size_t count, std::string* out) const = 0;
};

// Bytes held in memory (not copied: they outlive the source).
class PdfMemorySource : public PdfByteSource {
 public:
  PdfMemorySource(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}
  uint64_t Length() const override { return length_; }
  bool ReadAt(uint64_t offset, size_t count, std::string* out) const override;

 private:
  const uint8_t* bytes_;
  size_t length_;
};

// A file read piece by piece; null when it does not open or is PdfConvMaxMB
// MiB or larger (the ceiling of every PDF read).
std::unique_ptr<PdfByteSource> PdfOpenFileSource(const std::u16string& path);

// The texts the scans of the registration and information run over.
struct PdfXrefObjects {
  std::string information;   // the trailer's /Info dictionary
  std::string registration;  // the first page's /VP and /LGIDict values, the objects they name and its /MediaBox
  std::string xmp;           // the catalog's /Metadata stream, decoded
};

// False when the file has no usable cross-reference: no "startxref", a
// section that does not parse, an object not where its entry says, or no
// catalog; the caller then scans the whole file.
bool PdfReadObjectsThroughXref(const PdfByteSource& source, PdfXrefObjects* objects);
