// JsonTokenParse: splits a JSON text into a flat array of tokens (objects,
// arrays, strings, bare primitives) with their child counts and byte ranges,
// without building values, in one linear pass. Run once without a token
// array to count (which needs no memory beyond the state record), then with
// an array of that many tokens to fill (the state record then also holds
// the stack of the objects and arrays still open).
#pragma once
#include <cstdint>
#include <vector>

enum JsonTokenKind : int32_t {
  kJsonObject = 1,
  kJsonArray = 2,
  kJsonString = 4,
  kJsonPrimitive = 8,
};

// Results below 0.
enum JsonTokenError : int64_t {
  kJsonNoMemory = -1,   // the token array is full
  kJsonInvalid = -2,    // a bad escape, a bad byte in a primitive, a wrong or unmatched bracket
  kJsonPartial = -3,    // a string without its closing quote, an unclosed object or array
  kJsonCancelled = -9,  // the callback asked to stop
};

struct JsonToken {
  int32_t kind;
  int32_t size;   // direct children; 1 for a key whose value was seen
  int64_t start;  // first byte (after the quote of a string); -1 unset
  int64_t end;    // one past the last byte (the closing quote of a string); -1 while open
};

struct JsonTokenParser {
  uint64_t position = 0;
  int64_t nextToken = 0;
  int64_t parent = -1;
  // The objects and arrays still open, innermost last (filling pass only):
  // a closing bracket or a comma finds its container here instead of
  // searching back through the tokens, so the scan stays linear.
  std::vector<int64_t> openTokens;
};

// Told the position and the text length at object and array starts, at most
// once per progress step; non-zero cancels.
using JsonTokenCallback = int (*)(uint64_t position, uint64_t length);

void JsonTokenInit(JsonTokenParser* parser);
// The number of tokens found (added to those the parser held), or an error.
int64_t JsonTokenParse(JsonTokenParser* parser, const char* text, uint32_t length, JsonToken* tokens,
                       uint32_t capacity, JsonTokenCallback callback);

