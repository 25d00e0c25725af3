/*
 * Turns a GeoJSON text into layer objects by walking a flat array of JSON tokens with one running
 * index, at_. ReadDocument loads the bytes and hands them to BuildLayer, which tokenizes them and
 * passes the root's members to their readers. A reader expects at_ on its own value, while its
 * caller works out separately where that value ends and resumes there. Positions are gathered into
 * nested lists by depth and given to the inherited Add methods with the feature's attributes.
 * Tokens hold offsets into the caller's text, so that text must stay alive until BuildLayer
 * returns.
 */
#include "exchange/geojson_token_import.h"

#include <cstdlib>
#include <new>
#include <string_view>

#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"
#include "shapes/json_value.h"

namespace {

constexpr int kUtf8 = 65001;
// Spare entries on top of the counted tokens. The limit check in BuildLayer subtracts the same
// number, so count and slack together still fit the 32-bit size given to the tokenizer.
constexpr uint32_t kTokenSlack = 256;
// 16 << 20 is 16777216 bytes. ReadDocument asks the progress object once per piece, so this also
// bounds how much is read between two chances to cancel.
constexpr unsigned kReadPiece = 16u << 20;

// The progress object of the build that runs.
QyProgress* g_buildProgress = nullptr;

std::u16string FromUtf8(std::string_view text) { return QyMultiByteToWideStr(text, kUtf8); }

// Keys and type names compared ignoring the case of ASCII letters.
bool Is(const char* text, const char* word) {
  // Callers pass TokenText results straight in, and those are null for objects and arrays; such a
  // token matches no word.
  if (text == nullptr) return false;
  for (; *text && *word; ++text, ++word) {
    const char a = (*text >= 'A' && *text <= 'Z') ? char(*text - 'A' + 'a') : *text;
    const char b = (*word >= 'A' && *word <= 'Z') ? char(*word - 'A' + 'a') : *word;
    if (a != b) return false;
  }
  // The loop also ends when one word runs out, so both must stand at their terminator here: "type"
  // against "types" is false.
  return *text == *word;
}

}  // namespace

// Without a registered object the answer is 0, the value that ReadDocument and ReadFeatures take
// as "go on".
int GeoJsonImportZZ::ReportProgress(uint64_t position, uint64_t total) {
  return g_buildProgress ? g_buildProgress->SetProgress(static_cast<int64_t>(position), static_cast<int64_t>(total))
                         : 0;
}

int GeoJsonImportZZ::ReadDocument(CFile* file, QyProgress* progress) {
  const uint64_t from = file->GetPosition();
  // Reading starts at the file's current position. A position at or past the end gives 0 instead
  // of wrapping round in the unsigned subtraction.
  const uint64_t length = file->GetLength() > from ? file->GetLength() - from : 0;
  std::string text;
  try {
    text.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  uint64_t done = 0;
  while (done < length) {
    const unsigned want = static_cast<unsigned>(std::min<uint64_t>(kReadPiece, length - done));
    const unsigned got = file->Read(text.data() + done, want);
    // A read that returns nothing ends the loop early; the resize below then cuts the text to the
    // bytes that really arrived.
    if (got == 0) break;
    done += got;
    if (progress && progress->SetProgress(static_cast<int64_t>(done), static_cast<int64_t>(length))) return 0;
  }
  text.resize(static_cast<size_t>(done));
  if (sourcePath_.empty()) sourcePath_ = file->GetFilePath();
  return BuildLayer(text.data(), done, 0, progress);
}

int GeoJsonImportZZ::BuildLayer(const char* text, uint64_t length, int flags, QyProgress* progress) {
  (void)flags;
  if (length > 0xFFFFFFFFull || !Layer()) return 0;
  // The destructor clears the process-wide pointer on every way out of BuildLayer, so
  // ReportProgress cannot reach a progress object after the call that lent it.
  struct Registered {
    explicit Registered(QyProgress* p) { g_buildProgress = p; }
    ~Registered() { g_buildProgress = nullptr; }
  } registered(progress);
  const uint32_t size = static_cast<uint32_t>(length);
  // The texts of the stages: the source's name in the text, its whole path
  // in the label.
  const std::u16string& path = sourcePath_;
  const size_t slash = path.find_last_of(u"/\\");
  const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  if (progress) progress->SetTextF(u"%s parsing...", name.c_str());
  JsonTokenParser parser;
  JsonTokenInit(&parser);
  // With no array given this pass yields just the number of tokens, which sizes the array for the
  // second pass.
  const int64_t needed = JsonTokenParse(&parser, text, size, nullptr, 0, ReportProgress);
  if (needed <= 0) {
    if (progress) progress->SetLabel1F(u"%s  parsing failed[%d}.", path.c_str(), static_cast<int>(needed));
    return 0;
  }
  if (progress) {
    progress->SetTextF(u"%s reading...", name.c_str());
    progress->SetLabel1F(u"%s reading  %I64d tokens...", path.c_str(), static_cast<long long>(needed));
  }
  // The largest count accepted is 4294967295 - 256 = 4294967039; above it the array's size would
  // no longer fit the uint32_t passed below.
  bool allocated = needed <= int64_t(0xFFFFFFFFu) - kTokenSlack;
  if (allocated) {
    try {
      tokens_.assign(static_cast<size_t>(needed) + kTokenSlack, JsonToken{});
      // Reserving the whole length here lets TokenText copy a token of any size without growing
      // the buffer, so a lack of memory shows up in this block and not during the walk.
      tokenText_.reserve(static_cast<size_t>(length) + 1);
    } catch (const std::bad_alloc&) {
      allocated = false;
    }
  }
  if (!allocated) {
    if (progress) progress->SetLabel1F(u"%s %I64d tokens malloc failed.", path.c_str(), static_cast<long long>(needed));
    return 0;
  }
  // The parser carries state from the counting pass and has to start again at the head of the
  // text.
  JsonTokenInit(&parser);
  count_ = JsonTokenParse(&parser, text, size, tokens_.data(), static_cast<uint32_t>(tokens_.size()), ReportProgress);
  if (count_ <= 0) return 0;
  if (progress) {
    progress->SetTextF(u"%s constructing...", name.c_str());
    progress->SetLabel1F(u"%s constructing  %I64d tokens...", path.c_str(), static_cast<long long>(count_));
  }
  text_ = text;

  // The root object's members: a key's value is read or passed over whole.
  int ok = 1;
  const JsonToken* root = Token(0);
  if (root && root->kind == kJsonObject) {
    at_ = 1;
    for (int32_t member = 0; member < root->size && ok && at_ < count_; ++member) {
      const char* key = TokenText(at_);
      const int64_t valueAt = at_ + 1;
      // Taken before the value is read, so the next member is found even when a reader returns
      // early and leaves at_ inside the value.
      const int64_t next = After(valueAt);
      at_ = valueAt;
      if (Is(key, "type")) {
        // Clearing ok also ends the member loop, so the members after a wrong type are not read.
        if (!Is(TokenText(valueAt), "FeatureCollection")) ok = 0;
      } else if (Is(key, "name")) {
        if (TokenText(valueAt)) Layer()->SetTitle(TokenValue(valueAt).c_str());
      } else if (Is(key, "features")) {
        const JsonToken* features = Token(valueAt);
        if (!features || features->kind != kJsonArray) ok = 0;
        else ReadFeatures(progress);
      } else if (Is(key, "crs")) {
        ReadCrs();
      }
      at_ = next;
    }
  }
  text_ = nullptr;
  std::vector<JsonToken>().swap(tokens_);
  count_ = 0;
  return ok;
}

// The pointer leads into tokenText_, which the next call overwrites. Compare the text at once or
// copy it, as ReadGeometry does with the type name.
const char* GeoJsonImportZZ::TokenText(int64_t index) {
  const JsonToken* token = Token(index);
  if (!token || (token->kind != kJsonString && token->kind != kJsonPrimitive)) return nullptr;
  tokenText_.assign(text_ + token->start, static_cast<size_t>(token->end - token->start));
  return tokenText_.c_str();
}

// Reads from text_ directly and leaves tokenText_ alone, so a pointer from TokenText survives this
// call.
std::u16string GeoJsonImportZZ::TokenValue(int64_t index) {
  const JsonToken* token = Token(index);
  if (!token || (token->kind != kJsonString && token->kind != kJsonPrimitive)) return {};
  const size_t length = static_cast<size_t>(token->end - token->start);
  const std::string_view bytes(text_ + token->start, length);
  // A string with its quotes is a JSON text of its own: the JSON reader
  // decodes its escapes. A string that reader refuses (the tokenizer lets
  // control bytes through) is kept as it stands.
  JsonValue value;
  if (token->kind == kJsonString && ParseJson(std::string_view(text_ + token->start - 1, length + 2), &value))
    return FromUtf8(value.text);
  return FromUtf8(bytes);
}

// Tokens lie in document order, so a container's contents are the following tokens that start
// before its end. In {"a":[1,2],"b":3} the array is token 2 with end 10; tokens 3 and 4 start at 6
// and 8, token 5 at 12, so After(2) is 5. An index past the last token gives count_, which stops
// the loops built on this method.
int64_t GeoJsonImportZZ::After(int64_t index) const {
  const JsonToken* token = Token(index);
  if (!token) return count_;
  int64_t next = index + 1;
  if (token->kind == kJsonObject || token->kind == kJsonArray)
    while (next < count_ && tokens_[next].start < token->end) ++next;
  return next;
}

void GeoJsonImportZZ::ReadFeatures(QyProgress* progress) {
  const JsonToken* features = Token(at_);
  const int32_t count = features->size;
  ++at_;
  for (int32_t i = 0; i < count && at_ < count_; ++i) {
    // Asked at features 1, 257, 513 and so on. A non-zero answer stops the reading, and the
    // features added so far stay in the layer.
    if (progress && i % 256 == 1 && progress->SetProgress(at_, count_)) return;
    const int64_t next = After(at_);
    if (Token(at_)->kind == kJsonObject) ReadFeature();
    at_ = next;
  }
}

// Attributes reach the objects in two ways. When "properties" comes first, the filled list goes
// along with the geometry; when "geometry" comes first, its objects are added with an empty list
// and the attributes are written afterwards.
void GeoJsonImportZZ::ReadFeature() {
  const int32_t members = Token(at_)->size;
  ++at_;
  GeoJsonPropList list;
  bool geometryRead = false, propertiesRead = false;
  for (int32_t m = 0; m < members && at_ < count_; ++m) {
    const char* key = TokenText(at_);
    const bool properties = Is(key, "properties");
    const bool geometry = !properties && Is(key, "geometry");
    ++at_;
    const int64_t next = After(at_);
    const JsonToken* value = Token(at_);
    if (properties && value && value->kind == kJsonObject) {
      const size_t before = list.size();
      ReadProperties(list);
      if (!propertiesRead && geometryRead) {
        // Just the records this "properties" member added, from the list's former size onward.
        const GeoJsonPropList late(list.begin() + static_cast<ptrdiff_t>(before), list.end());
        WriteLateAttributes(late);
      }
      propertiesRead = true;
    } else if (geometry && value && value->kind == kJsonObject) {
      ReadGeometry(list);
      geometryRead = true;
    }
    at_ = next;
  }
}

// Appends to the caller's list, which lets a nested object be flattened by recursion. at_ must
// stand on an object token.
void GeoJsonImportZZ::ReadProperties(GeoJsonPropList& list) {
  const int32_t members = Token(at_)->size;
  ++at_;
  for (int32_t m = 0; m < members && at_ < count_; ++m) {
    const std::u16string name = TokenValue(at_);
    ++at_;
    const int64_t next = After(at_);
    const JsonToken* value = Token(at_);
    if (!value) break;
    GeoJsonPropValue record;
    record.name = name;
    if (value->kind == kJsonObject) {
      // Its members join the list under their own names.
      ReadProperties(list);
      at_ = next;
      continue;
    }
    if (value->kind == kJsonArray) {
      record.kind = GeoJsonPropValue::kText;
      std::u16string joined;
      // After steps from element to element, and nested arrays or objects are left out:
      // [1,"a",[2]] becomes "1, a".
      for (int64_t e = at_ + 1; e < next; e = After(e)) {
        if (!TokenText(e)) continue;
        if (!joined.empty()) joined += u", ";
        joined += TokenValue(e);
      }
      record.text = std::move(joined);
    } else {
      const std::string text = TokenText(at_);
      record.kind = value->kind == kJsonString ? GeoJsonPropValue::kText : GeoJsonPropValue::kNumericText;
      record.text = TokenValue(at_);
      // Both conversions take the leading number and give 0 when there is none: 12.7 yields 12.7
      // and 12, true yields 0 and 0. The text as written is kept beside them.
      record.doubleValue = std::strtod(text.c_str(), nullptr);
      record.intValue = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
    }
    list.push_back(std::move(record));
    at_ = next;
  }
}

void GeoJsonImportZZ::ReadGeometry(const GeoJsonPropList& list) {
  const JsonToken* geometry = Token(at_);
  if (geometry->size < 2) return;
  // The type is the first member's value and the coordinates the second's.
  const char* typeText = TokenText(at_ + 1) ? TokenText(at_ + 2) : nullptr;
  if (!typeText) return;
  // Copied because reading the coordinates goes through TokenText again and would overwrite the
  // name.
  const std::string type = typeText;
  const int64_t coordinatesKey = After(at_ + 2);
  at_ = coordinatesKey + 1;
  const JsonToken* coordinates = Token(at_);
  if (!coordinates || coordinates->kind != kJsonArray) return;
  OrvLayer* layer = Layer();
  // Counts taken before anything is added; WriteLateAttributes finds the new objects as the
  // numbers above them.
  polygonsBefore_ = layer->GetCount(kOrvKindPolygon, 1);
  arcsBefore_ = layer->GetCount(kOrvKindArc, 1);
  pointsBefore_ = layer->GetCount(kOrvKindPoint, 1);
  const char* name = type.c_str();
  // The type fixes the nesting depth to read: four array levels for MultiPolygon, three for
  // Polygon and MultiLineString, two for LineString and MultiPoint, one for Point.
  if (Is(name, "MultiPolygon")) {
    std::vector<Rings> polygons;
    if (ReadPositions4(polygons) > 0) AddMultiPolygon(polygons, list);
  } else if (Is(name, "Polygon") || Is(name, "MultiLineString")) {
    Rings rings;
    if (ReadPositions3(rings) > 0) {
      if (Is(name, "Polygon")) AddPolygon(rings, list);
      else AddMultiLineString(rings, list);
    }
  } else if (Is(name, "LineString") || Is(name, "MultiPoint")) {
    Ring positions;
    if (ReadPositions2(positions) > 0) {
      if (Is(name, "LineString")) AddLineString(positions, list);
      else AddMultiPoint(positions, list);
    }
  } else if (Is(name, "Point")) {
    // A point does not pass through ReadPositions2, so the carried position is cleared here.
    working_ = _FPOINT();
    _FPOINT position;
    if (ReadPosition(position)) AddPoint(position, list);
  }
}

int GeoJsonImportZZ::ReadPositions4(std::vector<Rings>& out) {
  const int64_t end = After(at_);
  for (int64_t e = at_ + 1; e < end; e = After(e)) {
    if (tokens_[e].kind != kJsonArray) continue;
    // The inner reader starts from at_, while e alone drives this loop, so it does not matter
    // where the inner reader leaves at_.
    at_ = e;
    Rings rings;
    // A polygon in which no ring gave a position is dropped, not stored empty.
    if (ReadPositions3(rings) > 0) out.push_back(std::move(rings));
  }
  at_ = end;
  return static_cast<int>(out.size());
}

int GeoJsonImportZZ::ReadPositions3(Rings& out) {
  const int64_t end = After(at_);
  for (int64_t e = at_ + 1; e < end; e = After(e)) {
    if (tokens_[e].kind != kJsonArray) continue;
    at_ = e;
    Ring ring;
    if (ReadPositions2(ring) > 0) out.push_back(std::move(ring));
  }
  at_ = end;
  return static_cast<int>(out.size());
}

int GeoJsonImportZZ::ReadPositions2(Ring& out) {
  // Each list of positions starts from zero: a position without z takes
  // the z of the one before it in its own list, never another geometry's.
  working_ = _FPOINT();
  const int64_t end = After(at_);
  for (int64_t e = at_ + 1; e < end; e = After(e)) {
    at_ = e;
    _FPOINT position;
    // A position without x and y is left out; the others go on.
    if (ReadPosition(position)) out.push_back(position);
  }
  at_ = end;
  return static_cast<int>(out.size());
}

int GeoJsonImportZZ::ReadPosition(_FPOINT& position) {
  const JsonToken* array = Token(at_);
  const int64_t end = After(at_);
  if (!array || array->kind != kJsonArray) {
    at_ = end;
    return 0;
  }
  // Starts from the previous position, but x and y must both be given, so z alone can carry over:
  // [1,2,5] followed by [3,4] gives (3,4,5).
  double values[3] = {working_.x, working_.y, working_.z};
  int given = 0;
  for (int64_t e = at_ + 1; e < end; e = After(e)) {
    const char* text = TokenText(e);
    if (!text) break;
    if (given < 3) values[given] = std::strtod(text, nullptr);
    ++given;
  }
  at_ = end;
  if (given < 2) return 0;
  // Updated only for an accepted position; a refused one leaves the carried z as it was.
  working_ = _FPOINT(values[0], values[1], values[2]);
  position = working_;
  return 1;
}

void GeoJsonImportZZ::ReadCrs() {
  const JsonToken* crs = Token(at_);
  if (!crs || crs->kind != kJsonObject) return;
  const int64_t end = After(at_);
  // Keys and values alternate, so the step from one key to the next is the index after the key's
  // value. at_ is not moved; BuildLayer does that.
  for (int64_t key = at_ + 1; key < end; key = After(key + 1)) {
    if (!Is(TokenText(key), "properties")) continue;
    const int64_t propertiesEnd = After(key + 1);
    if (Token(key + 1)->kind != kJsonObject) return;
    for (int64_t inner = key + 2; inner < propertiesEnd; inner = After(inner + 1)) {
      if (!Is(TokenText(inner), "name")) continue;
      if (TokenText(inner + 1)) TakeCrsName(plat::ToUtf8(TokenValue(inner + 1)));
      return;
    }
    return;
  }
}

void GeoJsonImportZZ::WriteLateAttributes(const GeoJsonPropList& list) {
  OrvLayer* layer = Layer();
  const int polygons = layer->GetCount(kOrvKindPolygon, 1);
  // Object numbers start at 1. With 4 polygons before and 6 now, numbers 5 and 6 get the
  // attributes.
  for (int n = polygonsBefore_ + 1; n <= polygons; ++n)
    if (layer->GetPolygon(n, 0)) WriteAttributes(layer->GetKindDb(kOrvKindPolygon), n, list);
  // Arcs take the attributes only if the geometry added no polygon; otherwise the polygons carry
  // them.
  if (polygons == polygonsBefore_) {
    const int arcs = layer->GetCount(kOrvKindArc, 1);
    for (int n = arcsBefore_ + 1; n <= arcs; ++n)
      if (layer->GetArc(n, 0)) WriteAttributes(layer->GetKindDb(kOrvKindArc), n, list);
  }
  const int points = layer->GetCount(kOrvKindPoint, 1);
  for (int n = pointsBefore_ + 1; n <= points; ++n)
    if (layer->GetPoint(n, 0)) WriteAttributes(layer->GetKindDb(kOrvKindPoint), n, list);
}
