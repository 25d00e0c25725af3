// The document information and XMP values of a PDF (see pdf_import_info.h).
#include "raster/pdf_import_info.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "foundation/qy_codepage.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "raster/pdf_registration.h"
#include "raster/pdf_xref.h"

namespace {

constexpr int kDetectCodePage = -1;
// Each key after the first is looked for from this far before the end of
// the value read last.
constexpr size_t kKeyLookBehind = 4096;
constexpr const char* kInfoKeys[kInfoValueCount] = {"/Title", "/Author", "/Creator", "/Producer", "/CreationDate", "/ModDate"};

bool IsWhite(uint8_t c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0; }

// The places of the information dictionary's keys, found in one pass over
// the data (the slashes, then the names after them). Beyond a ceiling of
// places a key's further places are looked for in the data itself.
class KeyPlaces {
 public:
  KeyPlaces(const uint8_t* data, size_t length) : data_(data), length_(length) {
    size_t total = 0;
    for (const uint8_t* at = data; at < data + length && total < kMaxPlaces;) {
      const void* slash = std::memchr(at, '/', static_cast<size_t>(data + length - at));
      if (slash == nullptr) break;
      const auto* p = static_cast<const uint8_t*>(slash);
      const size_t rest = static_cast<size_t>(data + length - p);
      for (int k = 0; k < kInfoValueCount; ++k) {
        const size_t n = std::strlen(kInfoKeys[k]);
        if (rest >= n && std::memcmp(p, kInfoKeys[k], n) == 0) {
          places_[k].push_back(static_cast<size_t>(p - data));
          ++total;
        }
      }
      at = p + 1;
      scanned_ = static_cast<size_t>(at - data);
    }
    if (total < kMaxPlaces) scanned_ = length;
  }
  // The first place of key k at or after `from`, or kPdfNotFound.
  size_t Find(int k, size_t from) const {
    const std::vector<size_t>& list = places_[k];
    const auto it = std::lower_bound(list.begin(), list.end(), from);
    if (it != list.end()) return *it;
    return PdfFind(data_, length_, std::max(from, scanned_), kInfoKeys[k]);
  }

 private:
  static constexpr size_t kMaxPlaces = 1 << 16;
  const uint8_t* data_;
  size_t length_;
  size_t scanned_ = 0;  // the places before this are all in the lists
  std::vector<size_t> places_[kInfoValueCount];
};

// UTF-16 from byte pairs (big- or little-endian) up to a zero pair.
std::u16string Utf16(const uint8_t* bytes, size_t length, bool bigEndian) {
  std::u16string text;
  for (size_t i = 0; i + 1 < length; i += 2) {
    const char16_t unit = bigEndian ? static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1])
                                    : static_cast<char16_t>(bytes[i + 1] << 8 | bytes[i]);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

std::u16string TextOfBytes(const std::string& bytes) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) return Utf16(b + 2, bytes.size() - 2, true);
  if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) return Utf16(b + 2, bytes.size() - 2, false);
  return QyMultiByteToWideStr(std::string_view(bytes), kDetectCodePage);
}

// The end of the literal string whose inside starts at `from` (the position
// of its closing parenthesis), balancing nested parentheses and skipping
// escaped ones; kPdfNotFound when it does not close inside the data.
size_t LiteralEnd(const uint8_t* data, size_t length, size_t from) {
  int depth = 0;
  for (size_t i = from; i < length; ++i) {
    const uint8_t c = data[i];
    if (c == '\\') {
      ++i;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) return i;
      --depth;
    }
  }
  return kPdfNotFound;
}

// The value of the key that ends at `from`: a literal or hex string, which
// may follow the key after blanks. The value's text and the position after
// it; false when no string follows.
bool StringValue(const uint8_t* data, size_t length, size_t from, std::u16string* value, size_t* end) {
  size_t i = from;
  while (i < length && IsWhite(data[i])) ++i;
  if (i >= length) return false;
  if (data[i] == '(') {
    const size_t close = LiteralEnd(data, length, i + 1);
    if (close == kPdfNotFound) return false;
    *value = PdfDecodeLiteralString(data + i + 1, close - i - 1);
    *end = close + 1;
    return true;
  }
  if (data[i] == '<' && i + 1 < length && data[i + 1] != '<') {
    const void* close = std::memchr(data + i + 1, '>', length - i - 1);
    if (close == nullptr) return false;
    const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(close) - data);
    *value = PdfDecodeHexString(data + i + 1, at - i - 1);
    *end = at + 1;
    return true;
  }
  return false;
}

// The name of an element, "" for other nodes.
std::u16string_view NameOf(const COXParserObject* node) {
  return node && node->IsElement() ? std::u16string_view(node->GetText()) : std::u16string_view();
}

std::u16string ElementText(const COXParserElement* element) { return QyXmlUnescape(QyXmlElementText(element).c_str()); }

// PdfReadXmpAltText: the last rdf:li in document order.
void AltText(const COXParserElement* element, std::u16string* text, int depth) {
  if (depth > 64) return;
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* child = element->GetObject(i);
    if (child && child->IsElement()) AltText(static_cast<const COXParserElement*>(child), text, depth + 1);
  }
  if (NameOf(element) == u"rdf:li") *text = ElementText(element);
}

void ReadDescription(PDFImportInfo* info, const COXParserElement* description) {
  static constexpr struct {
    const char16_t* name;
    int value;
    bool alternatives;
  } kNames[] = {{u"xmp:ModifyDate", kXmpModifyDate, false}, {u"xmp:CreateDate", kXmpCreateDate, false},
                {u"xmp:MetadataDate", kXmpMetadataDate, false}, {u"xmp:CreatorTool", kXmpCreatorTool, false},
                {u"pdf:Producer", kXmpProducer, false},       {u"pdfx:Company", kXmpCompany, false},
                {u"dc:title", kXmpTitle, true},                {u"dc:rights", kXmpRights, true}};
  for (int i = 0; i < description->NumObjects(); ++i) {
    const COXParserObject* child = description->GetObject(i);
    const std::u16string_view name = NameOf(child);
    if (name.empty()) continue;
    const auto* element = static_cast<const COXParserElement*>(child);
    for (const auto& entry : kNames) {
      if (name != entry.name) continue;
      if (entry.alternatives) AltText(element, &info->xmp[entry.value], 0);
      else info->xmp[entry.value] = ElementText(element);
    }
  }
}

// PdfWalkXmp: down through the root, x:xmpmeta and rdf:RDF to the
// descriptions.
void WalkXmp(PDFImportInfo* info, const COXParserElement* element, int depth) {
  const std::u16string_view name = NameOf(element);
  if (name == u"rdf:Description") {
    ReadDescription(info, element);
    return;
  }
  if (depth > 8 || (name != u"[Root]" && name != u"x:xmpmeta" && name != u"rdf:RDF")) return;
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* child = element->GetObject(i);
    if (child && child->IsElement()) WalkXmp(info, static_cast<const COXParserElement*>(child), depth + 1);
  }
}

}  // namespace

std::u16string PDFImportInfo::GetTitle() const {
  return xmp[kXmpTitle].empty() ? information[kInfoTitle] : xmp[kXmpTitle];
}
std::u16string PDFImportInfo::GetCreator() const {
  return xmp[kXmpCreatorTool].empty() ? information[kInfoCreator] : xmp[kXmpCreatorTool];
}
std::u16string PDFImportInfo::GetProducer() const {
  return xmp[kXmpProducer].empty() ? information[kInfoProducer] : xmp[kXmpProducer];
}

std::u16string PdfDecodeLiteralString(const uint8_t* bytes, size_t length) {
  std::string raw;
  raw.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const uint8_t c = bytes[i];
    if (c != '\\') {
      // An end of line inside a string is a line feed whatever its bytes.
      if (c == '\r') {
        raw.push_back('\n');
        if (i + 1 < length && bytes[i + 1] == '\n') ++i;
      } else {
        raw.push_back(static_cast<char>(c));
      }
      continue;
    }
    if (++i >= length) break;
    const uint8_t e = bytes[i];
    switch (e) {
      case 'n': raw.push_back('\n'); break;
      case 'r': raw.push_back('\r'); break;
      case 't': raw.push_back('\t'); break;
      case 'b': raw.push_back('\b'); break;
      case 'f': raw.push_back('\f'); break;
      case '\r':  // a line continued: the end of line is not part of the string
        if (i + 1 < length && bytes[i + 1] == '\n') ++i;
        break;
      case '\n': break;
      default:
        if (e >= '0' && e <= '7') {
          int value = e - '0';
          for (int n = 1; n < 3 && i + 1 < length && bytes[i + 1] >= '0' && bytes[i + 1] <= '7'; ++n)
            value = value * 8 + (bytes[++i] - '0');
          raw.push_back(static_cast<char>(value & 0xFF));
        } else {
          raw.push_back(static_cast<char>(e));  // \( \) \\ and any other character as itself
        }
    }
  }
  return TextOfBytes(raw);
}

std::u16string PdfDecodeHexString(const uint8_t* digits, size_t length) {
  std::string raw;
  int pending = -1;
  for (size_t i = 0; i < length; ++i) {
    const int c = std::tolower(digits[i]);
    int value;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else continue;  // blanks between the digits
    if (pending < 0) {
      pending = value;
    } else {
      raw.push_back(static_cast<char>(pending << 4 | value));
      pending = -1;
    }
  }
  // An odd last digit stands for its high half.
  if (pending >= 0) raw.push_back(static_cast<char>(pending << 4));
  return TextOfBytes(raw);
}

bool PdfParseXmp(PDFImportInfo* info, const std::u16string& packet) {
  QyXmlParser parser;
  if (!parser.ParseText(packet.c_str()) || parser.GetRoot() == nullptr) return false;
  WalkXmp(info, parser.GetRoot(), 0);
  return true;
}

int PdfReadInfoBytes(PDFImportInfo* info, const uint8_t* data, size_t length, int parts) {
  int found = 0;
  if (parts & kPdfInfoRegistration) {
    const int kind = PdfReadGeoRegistration(data, length, info->corners, &info->zone, &info->datum, &info->points,
                                            &info->parameters);
    info->kind = kind == kPdfRegLambert || kind == kPdfRegTransverseMercator ? kind : kind > 0 ? kPdfRegPlain : 0;
    found |= kPdfInfoRegistration;
  }
  if (parts & kPdfInfoDictionary) {
    // Every key's places in one pass over the data; the searches below then
    // look them up instead of scanning the data once per key.
    KeyPlaces places(data, length);
    size_t from = 0;
    for (int k = 0; k < kInfoValueCount; ++k) {
      const size_t keyLength = std::strlen(kInfoKeys[k]);
      for (size_t at = places.Find(k, from); at != kPdfNotFound; at = places.Find(k, at + 1)) {
        // "/Title" inside "/TitleX" is another key.
        const size_t after = at + keyLength;
        if (after < length && (std::isalnum(data[after]) || data[after] == '_')) continue;
        std::u16string value;
        size_t end = 0;
        if (!StringValue(data, length, after, &value, &end)) break;
        info->information[k] = value;
        from = end > kKeyLookBehind ? end - kKeyLookBehind : 0;
        found |= kPdfInfoDictionary;
        break;
      }
    }
  }
  if (parts & kPdfInfoXmp) {
    const size_t begin = PdfFind(data, length, 0, "<x:xmpmeta");
    const size_t close = begin == kPdfNotFound ? kPdfNotFound : PdfFind(data, length, begin, "</x:xmpmeta>");
    if (close != kPdfNotFound) {
      const size_t end = close + std::strlen("</x:xmpmeta>");
      info->xmpPacket = QyMultiByteToWideStr(
          std::string_view(reinterpret_cast<const char*>(data) + begin, end - begin), kDetectCodePage);
      PdfParseXmp(info, info->xmpPacket);
      found |= kPdfInfoXmp;
    }
  }
  return found;
}

int PdfReadInfoObjects(PDFImportInfo* info, const PdfXrefObjects& objects, int parts) {
  const auto over = [info](const std::string& text, int part) {
    return PdfReadInfoBytes(info, reinterpret_cast<const uint8_t*>(text.data()), text.size(), part);
  };
  int found = 0;
  if (parts & kPdfInfoRegistration) found |= over(objects.registration, kPdfInfoRegistration);
  if (parts & kPdfInfoDictionary) found |= over(objects.information, kPdfInfoDictionary);
  if (parts & kPdfInfoXmp) found |= over(objects.xmp, kPdfInfoXmp);
  return found;
}

int PdfReadInfo(PDFImportInfo* info, const std::u16string& path, int parts) {
  // The objects the cross-reference names first; the whole file scanned
  // when it has none that can be used.
  const std::unique_ptr<PdfByteSource> source = PdfOpenFileSource(path);
  if (!source) return 0;
  PdfXrefObjects objects;
  if (PdfReadObjectsThroughXref(*source, &objects)) return PdfReadInfoObjects(info, objects, parts);
  std::vector<uint8_t> bytes;
  size_t length = 0;
  if (!PdfLoadFileBytes(path, &bytes, &length)) return 0;
  return PdfReadInfoBytes(info, bytes.data(), length, parts);
}
