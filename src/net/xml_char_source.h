// Inputs of the XML readers: byte readers (memory, files) and the decoders
// that turn their bytes into UTF-16 units piece by piece, so that a large
// document is never held as one wide text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CFile;

class XmlByteReader {
 public:
  virtual ~XmlByteReader() = default;
  // Up to n bytes into dst; 0 at the end or on failure.
  virtual size_t Read(void* dst, size_t n) = 0;
};

class XmlMemoryBytes : public XmlByteReader {
 public:
  XmlMemoryBytes(const void* data, size_t size)
      : data_(static_cast<const unsigned char*>(data)), left_(size) {}
  size_t Read(void* dst, size_t n) override;

 private:
  const unsigned char* data_;
  size_t left_;
};

// A file opened read-only by path (UTF-16 path, UTF-8 at the system call).
class XmlPathBytes : public XmlByteReader {
 public:
  ~XmlPathBytes() override;
  bool Open(const std::u16string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  uint64_t Size() const;
  uint64_t Position() const { return position_; }
  bool Rewind();
  size_t Read(void* dst, size_t n) override;

 private:
  int fd_ = -1;
  uint64_t position_ = 0;
};

// Source of UTF-16 units for the scanner; line ends are normalised by the
// scanner, not here.
class XmlCharSource {
 public:
  virtual ~XmlCharSource() = default;
  // Up to cap units into dst; 0 at the end of the input.
  virtual size_t Fill(char16_t* dst, size_t cap) = 0;
};

// A zero-terminated UTF-16 text in memory.
class XmlWideTextSource : public XmlCharSource {
 public:
  explicit XmlWideTextSource(const char16_t* text) : text_(text) {}
  size_t Fill(char16_t* dst, size_t cap) override;

 private:
  const char16_t* text_;
};

// Byte encodings the decoder reads. SingleByte is a code page of one byte a
// character (ISO-8859-1, windows-1252, ...) named to the decoder.
enum class XmlByteEncoding { Utf8, Utf16Le, Utf16Be, ShiftJis, EucJp, SingleByte };

// Bytes of a code page (932 Shift_JIS, 20932 EUC-JP with both of its
// character squares, or a single-byte page) holding whole characters to
// UTF-16, through the code-page conversions of the foundation; returns the
// units written.
size_t XmlConvertMultiByte(unsigned code_page, const unsigned char* bytes, size_t count, char16_t* out,
                           size_t capacity);

// Decodes bytes of one encoding into UTF-16 units. A zero byte (a zero unit
// for UTF-16) ends the input. Invalid UTF-8 bytes become U+FFFD; four-byte
// UTF-8 sequences become surrogate pairs; a leading UTF-8 byte-order mark is
// dropped.
class XmlDecodingSource : public XmlCharSource {
 public:
  // code_page names the page of SingleByte input.
  XmlDecodingSource(XmlByteReader* reader, XmlByteEncoding encoding, unsigned code_page = 0);
  size_t Fill(char16_t* dst, size_t cap) override;
  // Bytes taken from the reader and decoded so far.
  uint64_t BytesDecoded() const { return decoded_; }
  // Called after every refill of the byte buffer with the bytes read so far.
  void SetRefillCallback(void (*callback)(void* user, uint64_t bytes_read), void* user) {
    refill_callback_ = callback;
    refill_user_ = user;
  }

 private:
  bool RefillBytes();
  size_t DecodeUtf8(char16_t* dst, size_t cap);
  size_t DecodeUtf16(char16_t* dst, size_t cap, bool big_endian);
  size_t DecodeMultiByte(char16_t* dst, size_t cap);

  static constexpr size_t kBufferSize = 65536;
  XmlByteReader* reader_;
  XmlByteEncoding encoding_;
  unsigned code_page_;
  std::unique_ptr<unsigned char[]> bytes_;
  size_t pos_ = 0;
  size_t fill_ = 0;
  bool reader_done_ = false;
  bool ended_ = false;  // a zero byte was met
  bool first_ = true;
  uint64_t read_ = 0;
  uint64_t decoded_ = 0;
  std::unique_ptr<char16_t[]> wide_;  // conversion buffer of double-byte input
  void (*refill_callback_)(void*, uint64_t) = nullptr;
  void* refill_user_ = nullptr;
};
