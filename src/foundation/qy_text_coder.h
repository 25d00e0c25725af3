// QyTextCoder: turns bytes into text of the letters A to P and back, after
// optional deflating and keyed scrambling. Also the scrambled form of a text.
#pragma once
#include <cstdint>
#include <string>

class CFile;

class QyTextCoder {
 public:
  QyTextCoder() = default;
  ~QyTextCoder();
  QyTextCoder(const QyTextCoder&) = delete;
  QyTextCoder& operator=(const QyTextCoder&) = delete;

  // A non-empty key is stored (the wide form in the ANSI code page) and
  // keyed becomes 1; an empty or null key frees the stored key.
  void SetKey(const char16_t* key);
  void SetKey(const char* key);

  // Deflates (when compress is set), scrambles in place (when keyed) and
  // letter-codes the bytes with the line width. Null data or a count of 0 or
  // less gives an empty text; so does a failing deflate. The text is new and
  // the caller's (free()).
  char16_t* Encode(const uint8_t* bytes, int count, int line_width) const;
  // The narrow twin: the same letters as bytes.
  char* EncodeA(const uint8_t* bytes, int count, int line_width) const;

  // Letter-decodes, unscrambles (when keyed) and inflates (when compress).
  // Null or empty text, or a stream that does not inflate, gives null and a
  // count of 0. The buffer is new and the caller's (free()).
  uint8_t* Decode(const char16_t* text, int* count) const;

  // Encodes and writes the text to the file (wide form: its UTF-16LE units;
  // narrow form: its bytes), without a terminator. 1 when something was
  // written, 0 when the text was empty.
  int EncodeToFile(const uint8_t* bytes, int count, CFile& file, int line_width) const;
  int EncodeToFileA(const uint8_t* bytes, int count, CFile& file, int line_width) const;
  // The same into a text object.
  int EncodeToString(const uint8_t* bytes, int count, std::u16string& text, int line_width) const;

  int32_t compress = 0;  // set by the owner before use
  int32_t keyed = 0;     // 1 while a key is set
  char* key = nullptr;   // the key text in the ANSI code page, or null

 private:
  // The bytes after the deflate and scramble steps; false when deflating failed.
  bool Prepare(const uint8_t* bytes, int count, std::basic_string<uint8_t>& out) const;
};

// Scrambles the UTF-16LE bytes of the text (two per character, no
// terminator) with the key and letter-codes them without line breaks. A null
// argument gives an empty text.
std::u16string QyEncodeScrambledText(const char16_t* text, const char* key);
// The reverse; a null argument, or no letter pairs, gives an empty text.
std::u16string QyDecodeScrambledText(const char16_t* letters, const char* key);
