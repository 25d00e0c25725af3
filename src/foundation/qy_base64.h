// Base64 of RFC 4648: the standard alphabet, "=" padding, no line breaks;
// the text form of enciphered bytes.
#pragma once
#include <cstddef>
#include <string>

std::u16string QyBase64Encode(const void* bytes, std::size_t length);

// Decodes base64 text, skipping every character outside the alphabet (padding,
// white space, anything else; each looked up by its low seven bits) and
// emitting a byte whenever 8 bits are pending. With a null out it only counts
// the bytes; otherwise it writes at most capacity bytes. Returns the count of
// bytes decoded (written, when out is given). A null text gives 0.
std::size_t QyBase64Decode(const char16_t* text, void* out, std::size_t capacity);
