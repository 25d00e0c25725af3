/*
 * Scans a JSON text byte by byte and records its objects, arrays, strings and primitives in the
 * caller's array, or merely counts them when no array is given. JsonTokenParse dispatches on the
 * current byte and hands strings and primitives to two helpers, which leave the position on the
 * last byte they used, since the main loop steps past it. The parser record carries position, next
 * free token, parent and open containers from call to call, so JsonTokenInit must run between a
 * counting pass and a filling pass.
 */
#include "exchange/json_token.h"

#include <new>

namespace {

constexpr uint64_t kMinProgressStep = 1u << 20;

JsonToken* JsonTokenAlloc(JsonTokenParser* parser, JsonToken* tokens, uint32_t capacity) {
  // Tokens are handed out in the order in which they are met, so a container's index is below
  // those of its contents.
  if (parser->nextToken >= static_cast<int64_t>(capacity)) return nullptr;
  JsonToken* token = &tokens[parser->nextToken++];
  token->start = token->end = -1;
  token->size = 0;
  return token;
}

void JsonTokenFill(JsonToken* token, int32_t kind, int64_t start, int64_t end) {
  token->kind = kind;
  token->start = start;
  token->end = end;
  token->size = 0;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Ends at a delimiter, a zero byte or the end of the text. For "12," at position 0 the token spans
// 0 to 2 and the position steps back to 1, so that the main loop's increment lands on the comma. A
// failure puts the position back on the first byte.
int64_t JsonTokenParsePrimitive(JsonTokenParser* parser, const char* text, uint32_t length, JsonToken* tokens,
                                uint32_t capacity) {
  const uint64_t start = parser->position;
  for (; parser->position < length && text[parser->position] != '\0'; ++parser->position) {
    const unsigned char c = static_cast<unsigned char>(text[parser->position]);
    if (c == '\t' || c == '\r' || c == '\n' || c == ' ' || c == ',' || c == ':' || c == ']' || c == '}') break;
    if (c < 0x20 || c >= 0x7F) {
      parser->position = start;
      return kJsonInvalid;
    }
  }
  if (tokens != nullptr) {
    JsonToken* token = JsonTokenAlloc(parser, tokens, capacity);
    if (token == nullptr) {
      parser->position = start;
      return kJsonNoMemory;
    }
    JsonTokenFill(token, kJsonPrimitive, static_cast<int64_t>(start), static_cast<int64_t>(parser->position));
  }
  --parser->position;
  return 0;
}

int64_t JsonTokenParseString(JsonTokenParser* parser, const char* text, uint32_t length, JsonToken* tokens,
                             uint32_t capacity) {
  const uint64_t start = parser->position;
  ++parser->position;
  for (; parser->position < length && text[parser->position] != '\0'; ++parser->position) {
    const char c = text[parser->position];
    if (c == '"') {
      if (tokens == nullptr) return 0;
      JsonToken* token = JsonTokenAlloc(parser, tokens, capacity);
      if (token == nullptr) {
        parser->position = start;
        return kJsonNoMemory;
      }
      JsonTokenFill(token, kJsonString, static_cast<int64_t>(start + 1), static_cast<int64_t>(parser->position));
      return 0;
    }
    if (c == '\\' && parser->position + 1 < length) {
      ++parser->position;
      switch (text[parser->position]) {
        case '"': case '/': case '\\': case 'b': case 'f': case 'r': case 'n': case 't':
          break;
        case 'u':
          ++parser->position;
          // Up to four hex digits are read; a text that ends among them leaves both loops and
          // yields kJsonPartial, not kJsonInvalid. The step back afterwards offsets the outer
          // loop's increment.
          for (int i = 0; i < 4 && parser->position < length && text[parser->position] != '\0'; ++i) {
            if (!IsHexDigit(text[parser->position])) {
              parser->position = start;
              return kJsonInvalid;
            }
            ++parser->position;
          }
          --parser->position;
          break;
        default:
          parser->position = start;
          return kJsonInvalid;
      }
    }
  }
  parser->position = start;
  return kJsonPartial;
}

// The innermost open object or array; -1 when none.
int64_t InnermostOpen(const JsonTokenParser* parser) {
  return parser->openTokens.empty() ? -1 : parser->openTokens.back();
}

}  // namespace

void JsonTokenInit(JsonTokenParser* parser) {
  parser->position = 0;
  parser->nextToken = 0;
  parser->parent = -1;
  parser->openTokens.clear();
}

int64_t JsonTokenParse(JsonTokenParser* parser, const char* text, uint32_t length, JsonToken* tokens,
                       uint32_t capacity, JsonTokenCallback callback) {
  int64_t count = parser->nextToken;
  uint64_t mark = 0;
  uint64_t step = length / 1024;
  // length / 1024 exceeds this floor of 1048576 only for texts longer than 1 GiB, so shorter ones
  // share the same step.
  if (step < kMinProgressStep) step = kMinProgressStep;

  for (; parser->position < length && text[parser->position] != '\0'; ++parser->position) {
    const char c = text[parser->position];
    switch (c) {
      case '\t': case '\r': case '\n': case ' ':
        break;
      case '{':
      case '[': {
        ++count;
        if (callback != nullptr && parser->position > mark) {
          mark += step;
          if (callback(parser->position, length) != 0) return kJsonCancelled;
        }
        if (tokens == nullptr) break;
        JsonToken* token = JsonTokenAlloc(parser, tokens, capacity);
        if (token == nullptr) return kJsonNoMemory;
        if (parser->parent != -1) ++tokens[parser->parent].size;
        token->kind = c == '{' ? kJsonObject : kJsonArray;
        token->start = static_cast<int64_t>(parser->position);
        parser->parent = parser->nextToken - 1;
        try {
          parser->openTokens.push_back(parser->parent);
        } catch (const std::bad_alloc&) {
          return kJsonNoMemory;
        }
        break;
      }
      case '}':
      case ']': {
        // The counting pass does not match brackets, so a wrong or unclosed one shows only in the
        // filling pass.
        if (tokens == nullptr) break;
        const int32_t kind = c == '}' ? kJsonObject : kJsonArray;
        const int64_t open = InnermostOpen(parser);
        if (open == -1 || tokens[open].kind != kind) return kJsonInvalid;
        tokens[open].end = static_cast<int64_t>(parser->position) + 1;
        parser->openTokens.pop_back();
        parser->parent = InnermostOpen(parser);
        break;
      }
      case '"': {
        const int64_t result = JsonTokenParseString(parser, text, length, tokens, capacity);
        if (result < 0) return result;
        ++count;
        if (parser->parent != -1 && tokens != nullptr) ++tokens[parser->parent].size;
        break;
      }
      case ':':
        // The key just read becomes the parent, so that its value is counted under it until the
        // comma restores the container. In {"a":1,"b":2} the object is token 0 with size 2, and
        // the keys, tokens 1 and 3, each end with size 1.
        parser->parent = parser->nextToken - 1;
        break;
      case ',':
        if (tokens != nullptr && parser->parent != -1 && tokens[parser->parent].kind != kJsonArray &&
            tokens[parser->parent].kind != kJsonObject)
          parser->parent = InnermostOpen(parser);
        break;
      default: {
        const int64_t result = JsonTokenParsePrimitive(parser, text, length, tokens, capacity);
        if (result < 0) return result;
        ++count;
        if (parser->parent != -1 && tokens != nullptr) ++tokens[parser->parent].size;
        break;
      }
    }
  }
  if (tokens != nullptr && !parser->openTokens.empty()) return kJsonPartial;
  return count;
}
