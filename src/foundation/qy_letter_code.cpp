#include "foundation/qy_letter_code.h"

namespace {

int EncodedSize(int count, int line_width) {
  if (count <= 0) return 1;
  const long long letters = 2LL * count;
  long long size = letters + 1;
  if (line_width > 0) size += 2 * ((letters + line_width - 1) / line_width);
  return static_cast<int>(size);
}

template <typename Char>
int EncodeInto(const unsigned char* bytes, int count, Char* output, int line_width) {
  if (!output) return EncodedSize(count, line_width);
  Char* out = output;
  int on_line = 0;
  auto put_letter = [&](unsigned nibble) {
    *out++ = static_cast<Char>('A' + nibble);
    if (line_width > 0 && ++on_line >= line_width) {
      *out++ = '\r';
      *out++ = '\n';
      on_line = 0;
    }
  };
  for (int i = 0; bytes && i < count; ++i) {
    put_letter(bytes[i] >> 4);
    put_letter(bytes[i] & 0x0F);
  }
  if (on_line > 0) {
    *out++ = '\r';
    *out++ = '\n';
  }
  *out = 0;
  return static_cast<int>(out - output) + 1;
}

}  // namespace

int QyEncodeLetters(const unsigned char* bytes, int count, char16_t* output, int line_width) {
  return EncodeInto(bytes, count, output, line_width);
}

int QyEncodeLettersA(const unsigned char* bytes, int count, char* output, int line_width) {
  return EncodeInto(bytes, count, output, line_width);
}

int QyEncodeLettersStr(const unsigned char* bytes, int count, std::u16string& output,
                       int line_width) {
  const int size = EncodedSize(count, line_width);
  output.assign(static_cast<size_t>(size), u'\0');
  const int written = EncodeInto(bytes, count, output.data(), line_width);
  output.resize(static_cast<size_t>(written - 1));
  return size;
}

int QyDecodeLetters(const char16_t* text, unsigned char* output) {
  if (!text) return 0;
  int count = 0;
  int high = -1;
  for (const char16_t* p = text; *p; ++p) {
    if (*p < u'A' || *p > u'P') continue;
    const int nibble = *p - u'A';
    if (high < 0) {
      high = nibble;
      continue;
    }
    if (output) output[count] = static_cast<unsigned char>((high << 4) | nibble);
    ++count;
    high = -1;
  }
  return count;
}
