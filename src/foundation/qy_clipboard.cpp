#include "foundation/qy_clipboard.h"

#include "foundation/qy_char16.h"
#include "foundation/qy_codepage.h"
#include "platform/plat_clipboard.h"

namespace {

// The UTF-16LE bytes of a text and its terminator.
plat::ClipboardBlock UnicodeBlock(const char16_t* text) {
  const int length = qy_text::Length(text) + 1;
  plat::ClipboardBlock block(static_cast<size_t>(length) * 2);
  for (int i = 0; i < length; ++i) {
    block[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(text[i] & 0xFF);
    block[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(text[i] >> 8);
  }
  return block;
}

}  // namespace

int QySetClipboardText(const char16_t* text) {
  if (!text) return 0;
  if (!plat::OpenClipboard()) return 0;
  plat::EmptyClipboard();
  const bool taken = plat::SetClipboardData(plat::kCfUnicodeText, UnicodeBlock(text));
  plat::CloseClipboard();
  return taken ? 1 : 0;
}

int QyGetClipboardText(std::u16string& text) {
  if (!plat::OpenClipboard()) return 0;
  plat::ClipboardBlock block;
  const bool found = plat::GetClipboardData(plat::kCfUnicodeText, block);
  plat::CloseClipboard();
  if (!found) return 0;
  std::u16string read;
  for (size_t i = 0; i + 1 < block.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(block[i] | (block[i + 1] << 8));
    if (!c) break;
    read.push_back(c);
  }
  text = read;
  return 1;
}

int QySetDataSourceText(plat::OleDataSource* source, const char16_t* text) {
  if (!source || !text) return 0;
  source->CacheGlobalData(plat::kCfUnicodeText, UnicodeBlock(text));
  const std::string ansi = QyWideToMultiByteStr(text, 0);
  plat::ClipboardBlock block(ansi.begin(), ansi.end());
  block.push_back(0);
  source->CacheGlobalData(plat::kCfText, std::move(block));
  return 1;
}
