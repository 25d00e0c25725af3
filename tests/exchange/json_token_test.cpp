// The JSON tokenizer: token kinds, sizes and byte ranges, the counting and
// filling passes, errors of both passes, NUL ends, a full array and the
// progress callback with its cancel.
#include "exchange/json_token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int64_t Count(const std::string& text) {
  JsonTokenParser parser;
  JsonTokenInit(&parser);
  return JsonTokenParse(&parser, text.data(), static_cast<uint32_t>(text.size()), nullptr, 0, nullptr);
}

int64_t Fill(const std::string& text, std::vector<JsonToken>& tokens, uint32_t capacity = 64) {
  JsonTokenParser parser;
  JsonTokenInit(&parser);
  tokens.assign(capacity, JsonToken{});
  return JsonTokenParse(&parser, text.data(), static_cast<uint32_t>(text.size()), tokens.data(), capacity, nullptr);
}

TEST(JsonToken, ResultsOfBothPasses) {
  struct Case {
    std::string text;
    int64_t counted, filled;
  } cases[] = {
      {"", 0, 0},
      {" \t\r\n", 0, 0},
      {"{}", 1, 1},
      {R"({"a":1})", 3, 3},
      {"[1,2", 3, kJsonPartial},
      {"]", 0, kJsonInvalid},
      {"[}", 1, kJsonInvalid},
      {R"(["\q"])", kJsonInvalid, kJsonInvalid},
      {R"(["\u12G4"])", kJsonInvalid, kJsonInvalid},
      {R"(["\u00e3\n\"\\\/"])", 2, 2},
      {R"(["open)", kJsonPartial, kJsonPartial},
      {"[tr\xE3]", kJsonInvalid, kJsonInvalid},
      {"[\"\xE3\x81\x82\x01\"]", 2, 2},
      {"true", 1, 1},
      {"[tru, 1.2.3, abc]", 4, 4},
      {std::string("[1,2]\0[", 7), 3, 3},
      {"[\"a\\", kJsonPartial, kJsonPartial},
  };
  for (const Case& c : cases) {
    std::vector<JsonToken> tokens;
    EXPECT_EQ(Count(c.text), c.counted) << c.text;
    EXPECT_EQ(Fill(c.text, tokens), c.filled) << c.text;
  }
}

TEST(JsonToken, KindsSizesAndRanges) {
  std::vector<JsonToken> tokens;
  ASSERT_EQ(Fill(R"({"a":1})", tokens), 3);
  const JsonToken expected[3] = {{kJsonObject, 1, 0, 7}, {kJsonString, 1, 2, 3}, {kJsonPrimitive, 0, 5, 6}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tokens[i].kind, expected[i].kind) << i;
    EXPECT_EQ(tokens[i].size, expected[i].size) << i;
    EXPECT_EQ(tokens[i].start, expected[i].start) << i;
    EXPECT_EQ(tokens[i].end, expected[i].end) << i;
  }
  ASSERT_EQ(Fill("{}", tokens), 1);
  EXPECT_EQ(tokens[0].size, 0);
  EXPECT_EQ(tokens[0].end, 2);
  ASSERT_EQ(Fill("true", tokens), 1);
  EXPECT_EQ(tokens[0].kind, kJsonPrimitive);
  EXPECT_EQ(tokens[0].start, 0);
  EXPECT_EQ(tokens[0].end, 4);

  // Nesting: the members of an object, the elements of an array and the
  // keys after a comma go to the right parents.
  const std::string text = R"({"k":[1,{"x":"y"},[]],"m":null})";
  ASSERT_EQ(Fill(text, tokens), 10);
  const int32_t sizes[10] = {2, 1, 3, 0, 1, 1, 0, 0, 1, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(tokens[i].size, sizes[i]) << i;
  EXPECT_EQ(text.substr(tokens[8].start, tokens[8].end - tokens[8].start), "m");
  EXPECT_EQ(text.substr(tokens[9].start, tokens[9].end - tokens[9].start), "null");
  EXPECT_EQ(tokens[2].end, static_cast<int64_t>(text.find("],") + 1));
}

TEST(JsonToken, AFullArrayAnswersNoMemory) {
  const std::string text = R"({"a":[1,2,3],"b":"c"})";
  const int64_t need = Count(text);
  ASSERT_EQ(need, 8);
  std::vector<JsonToken> tokens;
  EXPECT_EQ(Fill(text, tokens, static_cast<uint32_t>(need - 1)), kJsonNoMemory);
  EXPECT_EQ(Fill(text, tokens, static_cast<uint32_t>(need)), need);
}

std::vector<uint64_t> calls;
int cancelAt = 0;
int Record(uint64_t position, uint64_t length) {
  EXPECT_GT(length, 0u);
  calls.push_back(position);
  return cancelAt != 0 && static_cast<int>(calls.size()) == cancelAt ? 1 : 0;
}

TEST(JsonToken, ProgressOncePerMebibyteAtObjectStartsAndCancel) {
  // 3 MiB whose objects start at every 100 KiB, the first at offset 0.
  constexpr size_t kStep = 100 * 1024;
  std::string text(3u << 20, ' ');
  text[0] = '[';
  for (size_t at = kStep; at + 2 < text.size(); at += kStep) {
    text[at] = '{';
    text[at + 1] = '}';
    text[at + 2] = ',';
  }
  text[text.size() - 3] = '{';
  text[text.size() - 2] = '}';
  text.back() = ']';
  for (uint32_t capacity : {0u, 64u}) {
    calls.clear();
    cancelAt = 0;
    JsonTokenParser parser;
    JsonTokenInit(&parser);
    std::vector<JsonToken> tokens(capacity);
    EXPECT_GT(JsonTokenParse(&parser, text.data(), static_cast<uint32_t>(text.size()),
                             capacity ? tokens.data() : nullptr, capacity, Record),
              0);
    const std::vector<uint64_t> expected = {kStep, 11 * kStep, 21 * kStep};
    EXPECT_EQ(calls, expected) << capacity;
  }
  calls.clear();
  cancelAt = 2;
  JsonTokenParser parser;
  JsonTokenInit(&parser);
  EXPECT_EQ(JsonTokenParse(&parser, text.data(), static_cast<uint32_t>(text.size()), nullptr, 0, Record),
            kJsonCancelled);
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace

namespace {

// Closing brackets and commas find their container on the stack of open
// ones: in a long array of nested objects every container's range ends at
// its own bracket and every size counts its own children, however many
// siblings came before.
TEST(JsonToken, ManySiblingsNestDeeply) {
  std::string text = "[";
  constexpr int kFeatures = 2000;
  for (int i = 0; i < kFeatures; ++i) text += std::string(i ? "," : "") + R"({"a":[1,[2,3],{"b":"x"}],"c":4})";
  text += "]";
  // Per element: object, "a", array, 1, array, 2, 3, object, "b", "x", "c", 4.
  constexpr int kPerElement = 12;
  const int64_t needed = Count(text);
  ASSERT_EQ(needed, 1 + kFeatures * kPerElement);
  std::vector<JsonToken> tokens;
  ASSERT_EQ(Fill(text, tokens, static_cast<uint32_t>(needed)), needed);
  EXPECT_EQ(tokens[0].size, kFeatures);
  EXPECT_EQ(tokens[0].end, static_cast<int64_t>(text.size()));
  const int32_t sizes[kPerElement] = {2, 1, 3, 0, 2, 0, 0, 1, 1, 0, 1, 0};
  for (int i = 0; i < kFeatures; ++i) {
    for (int k = 0; k < kPerElement; ++k) {
      const JsonToken& t = tokens[1 + i * kPerElement + k];
      ASSERT_EQ(t.size, sizes[k]) << i << " " << k;
      if (t.kind == kJsonObject || t.kind == kJsonArray) {
        ASSERT_EQ(text[t.start], t.kind == kJsonObject ? '{' : '[');
        ASSERT_EQ(text[t.end - 1], t.kind == kJsonObject ? '}' : ']');
      }
    }
    // The element's object ends just before the next element's starts.
    const JsonToken& element = tokens[1 + i * kPerElement];
    if (i + 1 < kFeatures) EXPECT_EQ(tokens[1 + (i + 1) * kPerElement].start, element.end + 1);
  }
}

}  // namespace
