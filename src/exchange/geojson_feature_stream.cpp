/*
 * Reads a GeoJSON document in pieces and splits it at its "features" array. Scan must run first:
 * it follows strings, comments and nesting byte by byte and notes where the array begins and ends.
 * ReadSkeleton and ForEachFeature then go back to those positions, one for what lies outside the
 * array, the other for what lies inside. All of them move the same file's position, so a sink must
 * leave the file alone while features are handed over.
 */
#include "exchange/geojson_feature_stream.h"

#include <algorithm>
#include <vector>

#include "platform/plat_file.h"

namespace {

// Also the step of the hook calls. The importer reports at multiples of 16 MiB, four of these
// pieces, and would miss them if this size did not divide that one.
constexpr unsigned kPieceBytes = 4u << 20;

// Tells code bytes from the bytes of strings and of "//" and "/* */"
// comments, one byte at a time, across piece boundaries.
class JsonLexer {
 public:
  // True when the byte is code: outside strings and comments, or the quote
  // that opens a string.
  bool Code(char c) {
    switch (state_) {
      case kString:
        if (c == '\\') state_ = kEscape;
        else if (c == '"') state_ = kCode;
        return false;
      case kEscape:
        state_ = kString;
        return false;
      case kLineComment:
        if (c == '\n') state_ = kCode;
        return false;
      case kBlockComment:
        if (c == '*') state_ = kBlockStar;
        return false;
      case kBlockStar:
        state_ = c == '/' ? kCode : c == '*' ? kBlockStar : kBlockComment;
        return false;
      case kSlash:
        if (c == '/') {
          state_ = kLineComment;
          return false;
        }
        if (c == '*') {
          state_ = kBlockComment;
          return false;
        }
        // The slash opened no comment, so the byte after it is judged afresh as code. The state is
        // already kCode, which limits the recursion to one step.
        state_ = kCode;
        return Code(c);
      case kCode:
        break;
    }
    if (c == '"') {
      state_ = kString;
      return true;
    }
    if (c == '/') {
      state_ = kSlash;
      return false;
    }
    return true;
  }
  bool InString() const { return state_ == kString || state_ == kEscape; }

 private:
  enum State { kCode, kString, kEscape, kSlash, kLineComment, kBlockComment, kBlockStar };
  State state_ = kCode;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads the file from a position to an end in pieces and hands every byte
// with its position to the visitor; false when reading failed early.
template <typename Visit>
bool ReadBytes(CFile* file, uint64_t from, uint64_t to, Visit&& visit) {
  // Sized to what is to be read, so that a small file costs little.
  std::vector<char> piece(static_cast<size_t>(std::min<uint64_t>(kPieceBytes, to > from ? to - from : 0)));
  file->Seek(static_cast<int64_t>(from), 0);
  for (uint64_t at = from; at < to;) {
    const unsigned want = static_cast<unsigned>(std::min<uint64_t>(kPieceBytes, to - at));
    const unsigned got = file->Read(piece.data(), want);
    if (got == 0) return false;
    // A stop by the visitor is no read failure and gives true; callers keep their own flag for it.
    for (unsigned i = 0; i < got; ++i)
      if (!visit(piece[i], at + i)) return true;
    at += got;
  }
  return true;
}

}  // namespace

GeoJsonFeatureStream::GeoJsonFeatureStream(CFile* file, uint64_t start) : file_(file), start_(start) {}

bool GeoJsonFeatureStream::Scan(const PieceHook& hook) {
  end_ = file_->GetLength();
  if (end_ < start_) return false;
  JsonLexer lexer;
  int depth = 0;
  bool keyExpected = false, inKey = false, afterColon = false, inFeatures = false, valueExpected = false;
  stopped_ = false;
  std::string key;
  const auto take = [&](char c, uint64_t at) {
    if (inKey) {
      // The closing quote is not code and leaves the string state, which ends the key. The key
      // keeps its bytes as written, escapes undecoded.
      if (lexer.Code(c) || !lexer.InString()) {
        inKey = false;
      } else {
        key += c;
      }
      return true;
    }
    if (!lexer.Code(c) || IsBlank(c)) return true;
    // depth is still the one before this byte, so the array's own '[' is met at depth 1 and its
    // elements at depth 2. In {"features":[{},7,[]]} the count becomes 2, as 7 is neither object
    // nor array.
    if (depth == 1) {
      if (c == '"' && keyExpected) {
        key.clear();
        inKey = true;
        keyExpected = false;
        return true;
      }
      if (c == ':') {
        afterColon = true;
        return true;
      }
      if (afterColon) {
        afterColon = false;
        // A "features" key given twice: its last value holds.
        if (key == "features") {
          featuresFound_ = false;
          featureCount_ = 0;
          if (c == '[') {
            featuresFound_ = true;
            featuresBegin_ = at;
            inFeatures = true;
            valueExpected = true;
          }
        }
      }
      if (c == ',') keyExpected = true;
    } else if (depth == 2 && inFeatures) {
      if (c == ',') {
        valueExpected = true;
      } else if (c != ']' && valueExpected) {
        valueExpected = false;
        if (c == '{' || c == '[') ++featureCount_;
      }
    }
    if (c == '{' || c == '[') {
      ++depth;
      if (depth == 1) keyExpected = c == '{';
    } else if (c == '}' || c == ']') {
      --depth;
      if (depth == 1 && inFeatures) {
        inFeatures = false;
        featuresEnd_ = at + 1;
      }
    }
    return true;
  };
  const uint64_t length = end_ - start_;
  const bool read = ReadBytes(file_, start_, end_, [&](char c, uint64_t at) {
    take(c, at);
    // The end of each piece read, and of the document, is reported; a stop
    // keeps what was read as the document.
    const uint64_t done = at + 1 - start_;
    if (hook && (done % kPieceBytes == 0 || at + 1 == end_) && !hook(done, length)) {
      stopped_ = true;
      end_ = at + 1;
      return false;
    }
    return true;
  });
  return read && !stopped_;
}

bool GeoJsonFeatureStream::ReadRange(uint64_t from, uint64_t to, std::string& out) {
  file_->Seek(static_cast<int64_t>(from), 0);
  for (uint64_t at = from; at < to;) {
    const size_t used = out.size();
    const unsigned want = static_cast<unsigned>(std::min<uint64_t>(kPieceBytes, to - at));
    out.resize(used + want);
    const unsigned got = file_->Read(out.data() + used, want);
    // Cuts the text back to the bytes that came, as a read may give fewer than asked for.
    out.resize(used + got);
    if (got == 0) return false;
    at += got;
  }
  return true;
}

bool GeoJsonFeatureStream::ReadSkeleton(std::string& text) {
  text.clear();
  // The second test also catches an array whose ']' was not met: featuresEnd_ is then still 0 or
  // belongs to an earlier array, and lies before featuresBegin_.
  if (!featuresFound_ || featuresEnd_ <= featuresBegin_) {
    text.reserve(static_cast<size_t>(end_ - start_));
    return ReadRange(start_, end_, text);
  }
  text.reserve(static_cast<size_t>((featuresBegin_ - start_) + (end_ - featuresEnd_) + 2));
  if (!ReadRange(start_, featuresBegin_, text)) return false;
  text += "[]";
  return ReadRange(featuresEnd_, end_, text);
}

bool GeoJsonFeatureStream::ForEachFeature(const std::function<bool(std::string& element)>& sink) {
  // Two bytes are the brackets alone, with nothing to hand over.
  if (!featuresFound_ || featuresEnd_ <= featuresBegin_ + 2) return true;
  JsonLexer lexer;
  int depth = 0;
  bool stopped = false;
  std::string element;
  const bool read = ReadBytes(file_, featuresBegin_ + 1, featuresEnd_ - 1, [&](char c, uint64_t) {
    const bool code = lexer.Code(c);
    if (depth == 0) {
      // Commas, blanks, comments and plain values between elements are passed over. A brace inside
      // a string is not code and starts nothing.
      if (!code || (c != '{' && c != '[')) return true;
      element.clear();
    }
    element += c;
    if (code && (c == '{' || c == '[')) {
      ++depth;
    } else if (code && (c == '}' || c == ']') && --depth == 0) {
      // The sink may change the text, since it is cleared when the next element starts.
      if (!sink(element)) {
        stopped = true;
        return false;
      }
    }
    return true;
  });
  return read && !stopped;
}
