// Stand-in for the system clipboard and for the OLE data source of drag and
// drop. Blocks are byte copies of global memory blocks, keyed by clipboard
// format. Without an installed backend the clipboard lives in this process;
// the GUI installs one that reaches the desktop clipboard.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

constexpr unsigned kCfText = 1;
constexpr unsigned kCfDib = 8;  // a packed bitmap: BITMAPINFOHEADER, colour table, pixels
constexpr unsigned kCfUnicodeText = 13;
// Formats registered by name take numbers from here on.
constexpr unsigned kCfFirstRegistered = 0xC000;

using ClipboardBlock = std::vector<uint8_t>;

class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool Empty() = 0;
  virtual bool SetData(unsigned format, ClipboardBlock block) = 0;
  virtual bool GetData(unsigned format, ClipboardBlock& block) = 0;
};

// Installs the backend (null: back to the in-process clipboard) and hands
// back the one installed before.
std::unique_ptr<ClipboardBackend> SetClipboardBackend(std::unique_ptr<ClipboardBackend> backend);

// The number of a format known by its name: the same name always answers
// the same number within the process; 0 for an empty name.
unsigned RegisterClipboardFormat(std::u16string_view name);
// The name of a registered format; empty for a predefined or unknown one.
std::u16string GetClipboardFormatName(unsigned format);
// The type a registered format travels under between programs, on the
// desktop's clipboard and in drags: "application/x-velunor-" and its name.
std::string ClipboardFormatMimeType(std::u16string_view name);

// OpenClipboard for no window: false while the clipboard is open already.
bool OpenClipboard();
void CloseClipboard();
bool EmptyClipboard();
bool SetClipboardData(unsigned format, ClipboardBlock block);
bool GetClipboardData(unsigned format, ClipboardBlock& block);

// The data source of a drag: blocks cached by format.
class OleDataSource {
 public:
  void CacheGlobalData(unsigned format, ClipboardBlock block) { cache_[format] = std::move(block); }
  const ClipboardBlock* CachedData(unsigned format) const {
    const auto it = cache_.find(format);
    return it == cache_.end() ? nullptr : &it->second;
  }

 private:
  std::map<unsigned, ClipboardBlock> cache_;
};

}  // namespace plat
