// The cross-reference reader of the PDF registration and information (see
// pdf_xref.h).
#include "raster/pdf_xref.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "raster/pdf_registration.h"

// The helpers keep a namespace of their own, apart from those of the other
// PDF readers that share a unity build with them.
namespace pdf_xref {
namespace {

constexpr uint64_t kMiB = 1048576;
// The end of the file looked at for "startxref".
constexpr size_t kTailLength = 2048;
// Sections of one chain, and entries over all of them.
constexpr int kMaxSections = 256;
constexpr uint64_t kMaxEntries = 2u << 20;
// An object's text is read in a first window, grown up to a ceiling.
constexpr size_t kFirstWindow = 4096;
constexpr size_t kMaxObjectText = 1 * kMiB;
// Stream data read, and inflated, at most: each stream, and all together
// with the objects' texts.
constexpr size_t kMaxStreamData = 64 * kMiB;
constexpr size_t kMaxInflated = 16 * kMiB;
constexpr uint64_t kMaxTotal = 128 * kMiB;
// Objects in an object stream, objects taken into the registration text,
// levels of the page tree and of nested values.
constexpr uint64_t kMaxStreamObjects = 1u << 20;
constexpr int kMaxNamedObjects = 128;
constexpr int kMaxTreeDepth = 32;
constexpr int kMaxNesting = 64;

bool IsWhite(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0; }
bool IsDelimiter(char c) { return std::strchr("()<>[]{}/%", c) != nullptr && c != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipWhite(std::string_view text, size_t i) {
  while (i < text.size()) {
    if (IsWhite(text[i])) {
      ++i;
    } else if (text[i] == '%') {
      while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    } else {
      break;
    }
  }
  return i;
}

// The end of the plain token (number, keyword) or name that starts at i.
size_t TokenEnd(std::string_view text, size_t i) {
  if (i < text.size() && text[i] == '/') ++i;
  while (i < text.size() && !IsWhite(text[i]) && !IsDelimiter(text[i])) ++i;
  return i;
}

// The end of the value that starts at i (after its blanks), a reference
// "N G R" not taken together; npos when it does not end inside the text.
size_t ValueEnd(std::string_view text, size_t i, int depth) {
  if (i >= text.size() || depth > kMaxNesting) return std::string_view::npos;
  const char c = text[i];
  if (c == '(') {
    int open = 0;
    for (size_t j = i + 1; j < text.size(); ++j) {
      if (text[j] == '\\') ++j;
      else if (text[j] == '(') ++open;
      else if (text[j] == ')' && open-- == 0) return j + 1;
    }
    return std::string_view::npos;
  }
  const bool dictionary = c == '<' && i + 1 < text.size() && text[i + 1] == '<';
  if (c == '<' && !dictionary) {
    const size_t close = text.find('>', i + 1);
    return close == std::string_view::npos ? close : close + 1;
  }
  if (dictionary || c == '[') {
    const std::string_view close = dictionary ? ">>" : "]";
    size_t j = i + close.size();
    for (;;) {
      j = SkipWhite(text, j);
      if (j >= text.size()) return std::string_view::npos;
      if (text.compare(j, close.size(), close) == 0) return j + close.size();
      if (text[j] == ')' || text[j] == '>' || text[j] == ']' || text[j] == '}') {
        ++j;  // a stray closer inside: passed over
        continue;
      }
      const size_t end = ValueEnd(text, j, depth + 1);
      if (end == std::string_view::npos || end <= j) return std::string_view::npos;
      j = end;
    }
  }
  if (c == '{' || c == '}' || c == ')' || c == '>' || c == ']') return i + 1;
  const size_t end = TokenEnd(text, i);
  return end > i ? end : i + 1;
}

bool IsInteger(std::string_view token) {
  return !token.empty() && token.size() <= 19 && std::all_of(token.begin(), token.end(), IsDigit);
}
uint64_t IntegerOf(std::string_view token) {
  uint64_t value = 0;
  for (char c : token) value = value * 10 + static_cast<uint64_t>(c - '0');
  return value;
}

// The value at i with a following "G R" taken into it; its end.
size_t ValueOrReferenceEnd(std::string_view text, size_t i) {
  const size_t end = ValueEnd(text, i, 0);
  if (end == std::string_view::npos || !IsInteger(text.substr(i, end - i))) return end;
  const size_t g = SkipWhite(text, end);
  const size_t gEnd = TokenEnd(text, g);
  if (gEnd == g || !IsInteger(text.substr(g, gEnd - g))) return end;
  const size_t r = SkipWhite(text, gEnd);
  if (r < text.size() && text[r] == 'R' && TokenEnd(text, r) == r + 1) return r + 1;
  return end;
}

// The value of the key in the dictionary text ("<< ... >>"), or nothing.
std::optional<std::string_view> DictionaryValue(std::string_view dictionary, std::string_view key) {
  size_t i = SkipWhite(dictionary, 0);
  if (dictionary.compare(i, 2, "<<") != 0) return std::nullopt;
  i += 2;
  for (;;) {
    i = SkipWhite(dictionary, i);
    if (i >= dictionary.size() || dictionary.compare(i, 2, ">>") == 0 || dictionary[i] != '/') return std::nullopt;
    const size_t nameEnd = TokenEnd(dictionary, i);
    const std::string_view name = dictionary.substr(i, nameEnd - i);
    const size_t value = SkipWhite(dictionary, nameEnd);
    const size_t end = ValueOrReferenceEnd(dictionary, value);
    if (end == std::string_view::npos || end <= value) return std::nullopt;
    if (name == key) return dictionary.substr(value, end - value);
    i = end;
  }
}

// "N G R": the object number.
std::optional<uint32_t> ReferenceOf(std::string_view value) {
  const size_t end = TokenEnd(value, 0);
  if (!IsInteger(value.substr(0, end)) || ValueOrReferenceEnd(value, 0) == end) return std::nullopt;
  const uint64_t number = IntegerOf(value.substr(0, end));
  if (number > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(number);
}

std::optional<uint64_t> IntegerValue(std::string_view value) {
  if (!IsInteger(value)) return std::nullopt;
  return IntegerOf(value);
}

// The items of an array text, references taken whole.
std::vector<std::string_view> ArrayItems(std::string_view array) {
  std::vector<std::string_view> items;
  size_t i = SkipWhite(array, 0);
  if (i >= array.size() || array[i] != '[') return items;
  ++i;
  for (;;) {
    i = SkipWhite(array, i);
    if (i >= array.size() || array[i] == ']') return items;
    const size_t end = ValueOrReferenceEnd(array, i);
    if (end == std::string_view::npos || end <= i) return items;
    items.push_back(array.substr(i, end - i));
    i = end;
  }
}

// Every object number the text names by reference.
std::vector<uint32_t> ReferencesIn(std::string_view text) {
  std::vector<uint32_t> numbers;
  std::string_view previous[2];
  size_t i = 0;
  for (;;) {
    i = SkipWhite(text, i);
    if (i >= text.size()) return numbers;
    const char c = text[i];
    size_t end;
    if (c == '(' || (c == '<' && (i + 1 >= text.size() || text[i + 1] != '<'))) {
      end = ValueEnd(text, i, 0);
      if (end == std::string_view::npos) return numbers;
    } else if (IsDelimiter(c) && c != '/') {
      end = i + (c == '<' || c == '>' ? 2 : 1);
      end = std::min(end, text.size());
    } else {
      end = TokenEnd(text, i);
      if (end == i) end = i + 1;
    }
    const std::string_view token = text.substr(i, end - i);
    if (token == "R" && IsInteger(previous[0]) && IsInteger(previous[1]) && IntegerOf(previous[0]) <= UINT32_MAX)
      numbers.push_back(static_cast<uint32_t>(IntegerOf(previous[0])));
    previous[0] = previous[1], previous[1] = token;
    i = end;
  }
}

// zlib data inflated up to a ceiling; what came before any damage.
std::string Inflate(std::string_view data, size_t ceiling) {
  std::string out;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return out;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(std::min<size_t>(data.size(), UINT32_MAX));
  char window[65536];
  while (out.size() < ceiling) {
    stream.next_out = reinterpret_cast<Bytef*>(window);
    stream.avail_out = sizeof(window);
    const int result = inflate(&stream, Z_NO_FLUSH);
    const size_t filled = sizeof(window) - stream.avail_out;
    out.append(window, std::min(filled, ceiling - out.size()));
    if (result != Z_OK || filled == 0) break;
  }
  inflateEnd(&stream);
  return out;
}

// PNG row predictors (the /Predictor 10..15 of a cross-reference stream):
// rows of a tag byte and `columns` bytes.
bool Unpredict(std::string* data, size_t columns, size_t pixelBytes) {
  if (columns == 0 || columns > kMaxInflated) return false;
  const size_t row = columns + 1;
  std::string out;
  out.reserve(data->size() / row * columns);
  std::vector<uint8_t> previous(columns, 0), current(columns);
  for (size_t at = 0; at + row <= data->size(); at += row) {
    const auto* in = reinterpret_cast<const uint8_t*>(data->data() + at + 1);
    const uint8_t tag = static_cast<uint8_t>((*data)[at]);
    for (size_t x = 0; x < columns; ++x) {
      const int left = x >= pixelBytes ? current[x - pixelBytes] : 0, up = previous[x];
      const int corner = x >= pixelBytes ? previous[x - pixelBytes] : 0;
      int predicted = 0;
      switch (tag) {
        case 0: break;
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        case 3: predicted = (left + up) / 2; break;
        case 4: {
          const int p = left + up - corner, pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - corner);
          predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
          break;
        }
        default: return false;
      }
      current[x] = static_cast<uint8_t>(in[x] + predicted);
    }
    out.append(reinterpret_cast<const char*>(current.data()), columns);
    previous.swap(current);
  }
  data->swap(out);
  return true;
}

struct Entry {
  uint8_t type = 0;  // 0 free, 1 at an offset, 2 in an object stream
  uint64_t where = 0;  // the offset, or the object stream's number
  uint64_t index = 0;  // the generation, or the place in the object stream
};

// An object read at an offset: its value's text and, for a stream, where
// its data start and the declared length (npos when none can be had).
struct RawObject {
  std::string text;
  bool stream = false;
  uint64_t dataStart = 0;
  uint64_t dataLength = 0;
};

class XrefReader {
 public:
  explicit XrefReader(const PdfByteSource& source) : source_(source), length_(source.Length()) {}

  bool ReadChain() {
    std::string tail;
    const uint64_t from = length_ > kTailLength ? length_ - kTailLength : 0;
    if (!source_.ReadAt(from, kTailLength, &tail)) return false;
    const size_t keyword = tail.rfind("startxref");
    if (keyword == std::string::npos) return false;
    const size_t at = SkipWhite(tail, keyword + 9);
    const size_t end = TokenEnd(tail, at);
    const auto offset = IntegerValue(std::string_view(tail).substr(at, end - at));
    if (!offset) return false;
    std::set<uint64_t> seen;
    uint64_t section = *offset;
    for (int n = 0;; ++n) {
      if (n >= kMaxSections || section >= length_ || !seen.insert(section).second) return false;
      std::string trailer;
      bool classic = false;
      if (!ReadSection(section, &trailer, &classic)) return false;
      for (auto [key, slot] : {std::pair{"/Root", &root_}, std::pair{"/Info", &info_}}) {
        const auto value = DictionaryValue(trailer, key);
        const auto number = value ? ReferenceOf(*value) : std::nullopt;
        if (number && !*slot) *slot = number;
      }
      if (classic) {
        // A hybrid file's stream of the objects the table leaves out.
        const auto stream = DictionaryValue(trailer, "/XRefStm");
        const auto streamAt = stream ? IntegerValue(*stream) : std::nullopt;
        if (streamAt && *streamAt < length_ && seen.insert(*streamAt).second) {
          std::string ignored;
          if (!ReadXrefStream(*streamAt, &ignored)) return false;
        }
      }
      const auto previous = DictionaryValue(trailer, "/Prev");
      if (!previous) break;
      const auto next = IntegerValue(*previous);
      if (!next) return false;
      section = *next;
    }
    return root_.has_value() && !damaged_;
  }

  // The object's text (a stream's dictionary without its data); nothing for
  // a free or missing object and for one not where its entry says (the
  // reader then counts as damaged).
  std::optional<std::string> Object(uint32_t number) {
    const auto cached = texts_.find(number);
    if (cached != texts_.end()) return cached->second;
    std::optional<std::string> text;
    const auto found = entries_.find(number);
    if (found != entries_.end() && found->second.type == 1) {
      RawObject raw;
      if (ReadObjectAt(found->second.where, number, &raw)) text = std::move(raw.text);
      else damaged_ = true;
    } else if (found != entries_.end() && found->second.type == 2) {
      text = FromObjectStream(found->second.where, found->second.index, number);
    }
    texts_[number] = text;
    return text;
  }

  // The data of stream object `number`, decoded (no filter or FlateDecode);
  // nothing otherwise.
  std::optional<std::string> StreamData(uint32_t number) {
    const auto found = entries_.find(number);
    if (found == entries_.end() || found->second.type != 1) return std::nullopt;
    RawObject raw;
    if (!ReadObjectAt(found->second.where, number, &raw)) {
      damaged_ = true;
      return std::nullopt;
    }
    if (!raw.stream) return std::nullopt;
    return Decoded(raw);
  }

  // The value itself, or the text of the object it refers to.
  std::optional<std::string> Resolve(std::string_view value) {
    const auto number = ReferenceOf(value);
    if (!number) return std::string(value);
    return Object(*number);
  }

  std::optional<uint32_t> root_, info_;
  bool damaged_ = false;

 private:
  bool Read(uint64_t offset, size_t count, std::string* out) const {
    out->clear();
    if (offset >= length_) return false;
    count = static_cast<size_t>(std::min<uint64_t>(count, length_ - offset));
    return source_.ReadAt(offset, count, out);
  }

  // Counts bytes taken into memory against the ceiling of the whole read.
  bool Spend(uint64_t bytes) {
    spent_ += bytes;
    return spent_ <= kMaxTotal;
  }

  void Define(uint64_t number, const Entry& entry) {
    if (number > UINT32_MAX) return;
    if (entries_.size() >= kMaxEntries) {
      damaged_ = true;  // more objects than are kept: the scan answers instead
      return;
    }
    entries_.emplace(static_cast<uint32_t>(number), entry);  // an older section does not replace a newer one
  }

  bool ReadSection(uint64_t offset, std::string* trailer, bool* classic) {
    std::string head;
    if (!Read(offset, 64, &head)) return false;
    const size_t at = SkipWhite(head, 0);
    if (head.compare(at, 4, "xref") == 0) {
      *classic = true;
      return ReadTable(offset + at + 4, trailer);
    }
    return ReadXrefStream(offset, trailer);
  }

  // A classic table: subsections "first count" of 20-byte entries, then
  // "trailer" and its dictionary.
  bool ReadTable(uint64_t offset, std::string* trailer) {
    std::string text;
    size_t i = 0;
    // The table's text is read in pieces, each ending at a line end.
    auto need = [&](size_t bytes) {
      if (i + bytes <= text.size()) return true;
      const uint64_t at = offset + i;
      if (at >= length_) return false;
      std::string more;
      if (!Read(at, std::max<size_t>(bytes, 65536), &more)) return false;
      offset = at;
      text = std::move(more);
      i = 0;
      return i + bytes <= text.size() || offset + text.size() >= length_;
    };
    auto skip = [&] {
      for (;;) {
        if (!need(1) || i >= text.size()) return;
        if (!IsWhite(text[i])) return;
        ++i;
      }
    };
    // (A copy: the next token may read another piece over the text.)
    auto token = [&](std::string* out) {
      skip();
      if (!need(32)) return false;
      const size_t end = TokenEnd(text, i);
      out->assign(text, i, end - i);
      i = end;
      return !out->empty();
    };
    for (;;) {
      skip();
      if (!need(7)) return false;
      if (text.compare(i, 7, "trailer") == 0) {
        i += 7;
        break;
      }
      std::string a, b;
      if (!token(&a) || !token(&b)) return false;
      const auto first = IntegerValue(a), count = IntegerValue(b);
      if (!first || !count || *count > (length_ - std::min(length_, offset + i)) / 18) return false;
      for (uint64_t k = 0; k < *count; ++k) {
        std::string where, generation, kind;
        if (!token(&where) || !token(&generation) || !token(&kind)) return false;
        const auto w = IntegerValue(where), g = IntegerValue(generation);
        if (!w || !g || (kind != "n" && kind != "f")) return false;
        Entry entry;
        entry.type = kind == "n" ? 1 : 0;
        entry.where = *w, entry.index = *g;
        Define(*first + k, entry);
      }
    }
    std::string rest;
    if (!Read(offset + i, kFirstWindow, &rest)) return false;
    for (size_t window = kFirstWindow;; window *= 2) {
      const size_t start = SkipWhite(rest, 0);
      const size_t end = ValueEnd(rest, start, 0);
      if (end != std::string_view::npos) {
        *trailer = rest.substr(start, end - start);
        return true;
      }
      if (window >= kMaxObjectText || offset + i + rest.size() >= length_) return false;
      if (!Read(offset + i, window * 2, &rest)) return false;
    }
  }

  bool ReadXrefStream(uint64_t offset, std::string* trailer) {
    RawObject raw;
    if (!ReadObjectAt(offset, std::nullopt, &raw) || !raw.stream) return false;
    const auto type = DictionaryValue(raw.text, "/Type");
    if (!type || *type != "/XRef") return false;
    const auto w = DictionaryValue(raw.text, "/W");
    if (!w) return false;
    const std::vector<std::string_view> widths = ArrayItems(*w);
    if (widths.size() != 3) return false;
    size_t width[3];
    for (int k = 0; k < 3; ++k) {
      const auto value = IntegerValue(widths[k]);
      if (!value || *value > 8) return false;
      width[k] = static_cast<size_t>(*value);
    }
    const size_t row = width[0] + width[1] + width[2];
    if (row == 0) return false;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    const auto size = DictionaryValue(raw.text, "/Size");
    if (const auto index = DictionaryValue(raw.text, "/Index")) {
      const std::vector<std::string_view> items = ArrayItems(*index);
      for (size_t k = 0; k + 1 < items.size(); k += 2) {
        const auto first = IntegerValue(items[k]), count = IntegerValue(items[k + 1]);
        if (!first || !count) return false;
        ranges.emplace_back(*first, *count);
      }
    } else {
      const auto count = size ? IntegerValue(*size) : std::nullopt;
      if (!count) return false;
      ranges.emplace_back(0, *count);
    }
    const std::optional<std::string> data = Decoded(raw);
    if (!data) return false;
    size_t at = 0;
    for (const auto& [first, count] : ranges) {
      for (uint64_t k = 0; k < count && at + row <= data->size(); ++k, at += row) {
        uint64_t field[3] = {1, 0, 0};  // a type field of no width means type 1
        size_t p = at;
        for (int f = 0; f < 3; ++f) {
          if (width[f] == 0) continue;
          uint64_t value = 0;
          for (size_t b = 0; b < width[f]; ++b) value = value << 8 | static_cast<uint8_t>((*data)[p++]);
          field[f] = value;
        }
        if (field[0] > 2) continue;  // types beyond 2 are to be read as null
        Entry entry;
        entry.type = static_cast<uint8_t>(field[0]);
        entry.where = field[1], entry.index = field[2];
        Define(first + k, entry);
      }
    }
    *trailer = raw.text;
    return true;
  }

  // The object "N G obj" at the offset (N checked when given).
  bool ReadObjectAt(uint64_t offset, std::optional<uint32_t> number, RawObject* raw) {
    std::string text;
    for (size_t window = kFirstWindow;; window *= 2) {
      if (!Read(offset, window, &text)) return false;
      size_t i = SkipWhite(text, 0);
      size_t end = TokenEnd(text, i);
      const auto n = IntegerValue(std::string_view(text).substr(i, end - i));
      if (!n || (number && *n != *number)) return false;
      i = SkipWhite(text, end);
      end = TokenEnd(text, i);
      if (!IntegerValue(std::string_view(text).substr(i, end - i))) return false;
      i = SkipWhite(text, end);
      if (text.compare(i, 3, "obj") != 0) return false;
      i = SkipWhite(text, i + 3);
      const size_t valueEnd = ValueEnd(text, i, 0);
      const bool whole = offset + text.size() >= length_;
      if (valueEnd == std::string_view::npos || valueEnd + 16 > text.size()) {
        if (!whole && window < kMaxObjectText) continue;
        if (valueEnd == std::string_view::npos) return false;
      }
      const size_t valueStart = i;
      if (!Spend(valueEnd - valueStart)) return false;
      raw->text = text.substr(valueStart, valueEnd - valueStart);
      size_t k = SkipWhite(text, valueEnd);
      if (text.compare(k, 6, "stream") != 0) return true;
      k += 6;
      if (k < text.size() && text[k] == '\r') ++k;
      if (k < text.size() && text[k] == '\n') ++k;
      raw->stream = true;
      raw->dataStart = offset + k;
      raw->dataLength = std::string::npos;
      if (const auto declared = DictionaryValue(raw->text, "/Length")) {
        std::optional<uint64_t> value = IntegerValue(*declared);
        if (!value) {
          const auto target = ReferenceOf(*declared);
          if (target && depth_ < 2) {
            ++depth_;
            const auto object = Object(*target);
            --depth_;
            if (object) value = IntegerValue(std::string_view(*object).substr(0, TokenEnd(*object, 0)));
          }
        }
        if (value) raw->dataLength = std::min<uint64_t>(*value, length_ - std::min(length_, raw->dataStart));
      }
      return true;
    }
  }

  // A stream's data, read and decoded; nothing for filters other than
  // FlateDecode and for data whose length cannot be had.
  std::optional<std::string> Decoded(const RawObject& raw) {
    uint64_t length = raw.dataLength;
    std::string data;
    if (length == std::string::npos) {
      // No usable length: the data run up to "endstream".
      for (size_t window = kFirstWindow;; window *= 4) {
        if (!Read(raw.dataStart, window, &data) && raw.dataStart < length_) return std::nullopt;
        const size_t end = data.find("endstream");
        if (end != std::string::npos) {
          data.resize(end);
          break;
        }
        if (window >= kMaxStreamData || raw.dataStart + data.size() >= length_) return std::nullopt;
      }
      if (!Spend(data.size())) return std::nullopt;
    } else {
      if (length > kMaxStreamData || !Spend(length)) return std::nullopt;
      if (length > 0 && !Read(raw.dataStart, static_cast<size_t>(length), &data)) return std::nullopt;
    }
    const auto filter = DictionaryValue(raw.text, "/Filter");
    if (!filter) return data;
    std::vector<std::string_view> names = ArrayItems(*filter);
    if (names.empty()) names.push_back(*filter);
    if (names.size() != 1 || names[0] != "/FlateDecode") return std::nullopt;
    data = Inflate(data, kMaxInflated);
    if (!Spend(data.size())) return std::nullopt;
    std::optional<std::string> parameters;
    if (const auto value = DictionaryValue(raw.text, "/DecodeParms")) {
      std::vector<std::string_view> items = ArrayItems(*value);
      parameters = Resolve(items.empty() ? *value : items[0]);
    }
    if (parameters) {
      const auto predictor = DictionaryValue(*parameters, "/Predictor");
      const uint64_t kind = predictor ? IntegerValue(*predictor).value_or(0) : 1;
      if (kind >= 10) {
        const auto columns = DictionaryValue(*parameters, "/Columns");
        const auto colors = DictionaryValue(*parameters, "/Colors");
        const auto bits = DictionaryValue(*parameters, "/BitsPerComponent");
        const uint64_t c = columns ? IntegerValue(*columns).value_or(0) : 1;
        const uint64_t pixel = std::max<uint64_t>(
            1, (colors ? IntegerValue(*colors).value_or(1) : 1) * (bits ? IntegerValue(*bits).value_or(8) : 8) / 8);
        if (c == 0 || c > kMaxInflated || pixel > 32) return std::nullopt;
        const uint64_t bytes = (c * (bits ? IntegerValue(*bits).value_or(8) : 8) *
                                    (colors ? IntegerValue(*colors).value_or(1) : 1) + 7) / 8;
        if (bytes == 0 || bytes > kMaxInflated || !Unpredict(&data, static_cast<size_t>(bytes), pixel))
          return std::nullopt;
      } else if (kind != 1) {
        return std::nullopt;
      }
    }
    return data;
  }

  // Object `number`, the place-th of object stream `stream`.
  std::optional<std::string> FromObjectStream(uint64_t stream, uint64_t place, uint32_t number) {
    if (stream > UINT32_MAX) return std::nullopt;
    auto found = objectStreams_.find(static_cast<uint32_t>(stream));
    if (found == objectStreams_.end()) {
      ObjectStream decoded;
      if (depth_ < 2) {
        ++depth_;
        const auto data = StreamData(static_cast<uint32_t>(stream));
        const auto dictionary = Object(static_cast<uint32_t>(stream));
        --depth_;
        if (data && dictionary) {
          const auto n = DictionaryValue(*dictionary, "/N"), first = DictionaryValue(*dictionary, "/First");
          const uint64_t count = n ? IntegerValue(*n).value_or(0) : 0, start = first ? IntegerValue(*first).value_or(0) : 0;
          if (count <= kMaxStreamObjects && start <= data->size()) {
            size_t i = 0;
            const std::string_view header = std::string_view(*data).substr(0, start);
            for (uint64_t k = 0; k < count; ++k) {
              i = SkipWhite(header, i);
              size_t end = TokenEnd(header, i);
              const auto objectNumber = IntegerValue(header.substr(i, end - i));
              i = SkipWhite(header, end);
              end = TokenEnd(header, i);
              const auto objectOffset = IntegerValue(header.substr(i, end - i));
              i = end;
              if (!objectNumber || !objectOffset) break;
              decoded.places.emplace_back(*objectNumber, start + std::min<uint64_t>(*objectOffset, data->size() - start));
            }
            decoded.data = *data;
          }
        }
      }
      found = objectStreams_.emplace(static_cast<uint32_t>(stream), std::move(decoded)).first;
    }
    const ObjectStream& decoded = found->second;
    if (place >= decoded.places.size() || decoded.places[place].first != number) return std::nullopt;
    const std::string_view text = std::string_view(decoded.data).substr(decoded.places[place].second);
    const size_t start = SkipWhite(text, 0);
    const size_t end = ValueOrReferenceEnd(text, start);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(text.substr(start, end - start));
  }

  struct ObjectStream {
    std::string data;
    std::vector<std::pair<uint64_t, uint64_t>> places;  // object number, offset in data
  };

  const PdfByteSource& source_;
  uint64_t length_;
  int depth_ = 0;
  uint64_t spent_ = 0;
  std::unordered_map<uint32_t, Entry> entries_;
  std::unordered_map<uint32_t, std::optional<std::string>> texts_;
  std::map<uint32_t, ObjectStream> objectStreams_;
};

// The value and every object it names, directly or through others, into
// the text (each once, at most kMaxNamedObjects of them).
void AppendWithNamedObjects(XrefReader* reader, std::string_view value, std::set<uint32_t>* taken, std::string* out) {
  std::vector<std::string> queue{std::string(value)};
  for (size_t k = 0; k < queue.size(); ++k) {
    if (out->size() > 4 * kMaxObjectText) return;
    out->append(queue[k]);
    out->append("\n");
    for (uint32_t number : ReferencesIn(queue[k])) {
      if (taken->size() >= kMaxNamedObjects || !taken->insert(number).second) continue;
      if (auto text = reader->Object(number)) queue.push_back(std::move(*text));
    }
  }
}

// The four numbers of a box array (resolved), or false.
bool BoxNumbers(XrefReader* reader, std::string_view value, double box[4]) {
  const std::optional<std::string> text = reader->Resolve(value);
  if (!text) return false;
  const std::vector<std::string_view> items = ArrayItems(*text);
  if (items.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    const std::string number(items[static_cast<size_t>(i)]);
    char* end = nullptr;
    box[i] = std::strtod(number.c_str(), &end);
    if (end == number.c_str() || !std::isfinite(box[i])) return false;
  }
  return true;
}

// The area two boxes share (each given by two opposite corners).
double SharedArea(const double a[4], const double b[4]) {
  const double x1 = std::max(std::min(a[0], a[2]), std::min(b[0], b[2]));
  const double x2 = std::min(std::max(a[0], a[2]), std::max(b[0], b[2]));
  const double y1 = std::max(std::min(a[1], a[3]), std::min(b[1], b[3]));
  const double y2 = std::min(std::max(a[1], a[3]), std::max(b[1], b[3]));
  return x2 > x1 && y2 > y1 ? (x2 - x1) * (y2 - y1) : 0.0;
}

// The page's viewport array reduced to its map: of several viewports (a map
// and its insets, in any order), the one whose BBox covers most of the page
// (most of its own area when no page box is known). A single viewport, or
// an array whose boxes do not read, stays as it is.
std::string MapViewport(XrefReader* reader, std::string_view value, const double* page) {
  const std::optional<std::string> list = reader->Resolve(value);
  if (!list) return std::string(value);
  const std::vector<std::string_view> items = ArrayItems(*list);
  if (items.size() < 2) return std::string(value);
  double best = -1;
  std::string chosen;
  for (std::string_view item : items) {
    const std::optional<std::string> viewport = reader->Resolve(item);
    if (!viewport) continue;
    const auto bbox = DictionaryValue(*viewport, "/BBox");
    double box[4];
    if (!bbox || !BoxNumbers(reader, *bbox, box)) continue;
    const double area = page ? SharedArea(box, page) : SharedArea(box, box);
    if (area > best) best = area, chosen = *viewport;
  }
  return chosen.empty() ? std::string(value) : "[" + chosen + "]";
}

}  // namespace
}  // namespace pdf_xref

bool PdfMemorySource::ReadAt(uint64_t offset, size_t count, std::string* out) const {
  out->clear();
  if (offset > length_) return false;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(count, length_ - offset));
  out->assign(reinterpret_cast<const char*>(bytes_) + offset, n);
  return true;
}

namespace pdf_xref {
namespace {

class PdfFileSource : public PdfByteSource {
 public:
  explicit PdfFileSource(QyFile* file) : file_(file), length_(file->GetLength()) {}
  uint64_t Length() const override { return length_; }
  bool ReadAt(uint64_t offset, size_t count, std::string* out) const override {
    out->clear();
    if (offset > length_) return false;
    count = static_cast<size_t>(std::min<uint64_t>(count, length_ - offset));
    if (file_->Seek(static_cast<int64_t>(offset), CFile::begin) != offset) return false;
    out->resize(count);
    size_t done = 0;
    while (done < count) {
      const unsigned got = file_->Read(out->data() + done, static_cast<unsigned>(std::min<size_t>(count - done, 1u << 30)));
      if (got == 0) break;
      done += got;
    }
    out->resize(done);
    return done == count;
  }

 private:
  std::unique_ptr<QyFile> file_;
  uint64_t length_;
};

}  // namespace
}  // namespace pdf_xref

std::unique_ptr<PdfByteSource> PdfOpenFileSource(const std::u16string& path) {
  std::unique_ptr<QyFile> file(QyOpenFile(path, 0));
  if (!file) return nullptr;
  const int maxMb = QyGetProfileInt(kPdfImportSection, kPdfConvMaxMbKey, kPdfConvMaxMbDefault);
  if (maxMb <= 0 || file->GetLength() >= static_cast<uint64_t>(maxMb) * pdf_xref::kMiB) return nullptr;
  return std::make_unique<pdf_xref::PdfFileSource>(file.release());
}

bool PdfReadObjectsThroughXref(const PdfByteSource& source, PdfXrefObjects* objects) {
  using namespace pdf_xref;
  XrefReader reader(source);
  if (!reader.ReadChain()) return false;
  const std::optional<std::string> catalog = reader.Object(*reader.root_);
  if (!catalog || !DictionaryValue(*catalog, "/Pages")) return false;
  PdfXrefObjects found;
  if (reader.info_)
    if (auto info = reader.Object(*reader.info_)) found.information = std::move(*info);
  if (const auto metadata = DictionaryValue(*catalog, "/Metadata")) {
    const auto number = ReferenceOf(*metadata);
    if (number)
      if (auto data = reader.StreamData(*number)) found.xmp = std::move(*data);
  }
  // The first page: down the first kids of the page tree.
  std::optional<std::string> node = reader.Resolve(*DictionaryValue(*catalog, "/Pages"));
  std::set<uint32_t> taken{*reader.root_};
  for (int depth = 0; node && depth < kMaxTreeDepth; ++depth) {
    const auto kids = DictionaryValue(*node, "/Kids");
    if (!kids) break;
    const std::optional<std::string> list = reader.Resolve(*kids);
    const std::vector<std::string_view> items = list ? ArrayItems(*list) : std::vector<std::string_view>();
    node = items.empty() ? std::nullopt : reader.Resolve(items[0]);
  }
  double page[4];
  const auto pageBox = node ? DictionaryValue(*node, "/MediaBox") : std::nullopt;
  const bool pageKnown = pageBox && BoxNumbers(&reader, *pageBox, page);
  const std::string* dictionaries[] = {node ? &*node : nullptr, &*catalog};
  for (const std::string* dictionary : dictionaries) {
    if (dictionary == nullptr) continue;
    if (const auto value = DictionaryValue(*dictionary, "/VP"))
      AppendWithNamedObjects(&reader, MapViewport(&reader, *value, pageKnown ? page : nullptr), &taken,
                             &found.registration);
    if (const auto value = DictionaryValue(*dictionary, "/LGIDict"))
      AppendWithNamedObjects(&reader, *value, &taken, &found.registration);
  }
  // The page's size, which the registration's page points are fractions of.
  if (node)
    if (const auto media = DictionaryValue(*node, "/MediaBox"))
      if (const auto box = reader.Resolve(*media)) found.registration.append("/MediaBox " + *box + "\n");
  if (reader.damaged_) return false;
  *objects = std::move(found);
  return true;
}
