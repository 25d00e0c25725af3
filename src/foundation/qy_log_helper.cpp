#include "foundation/qy_log_helper.h"

#include <cstdarg>
#include <string>

#include "foundation/qy_codepage.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_exception.h"
#include "platform/plat_wformat.h"

namespace {

constexpr unsigned kOemCodePage = 1;

}  // namespace

QyLogHelper::QyLogHelper() : bytes_(std::make_unique<QyMemFile>()) {}

QyLogHelper::~QyLogHelper() = default;

void QyLogHelper::Printf(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = plat::FormatV(format, args);
  va_end(args);
  std::string bytes = QyWideToMultiByteStr(text, kOemCodePage);
  if (bytes.empty()) return;
  std::lock_guard<std::mutex> guard(lock_);
  try {
    bytes_->SeekToEnd();
    bytes_->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  } catch (CException&) {
    // Out of memory: the line is dropped, the collected text stays.
  }
}

std::u16string QyLogHelper::GetText() {
  std::lock_guard<std::mutex> guard(lock_);
  uint64_t length = bytes_->GetLength();
  if (length == 0) return {};
  std::string bytes(static_cast<size_t>(length), '\0');
  bytes_->SeekToBegin();
  unsigned got = bytes_->Read(bytes.data(), static_cast<unsigned>(length));
  bytes.resize(got);
  return QyMultiByteToWideStr(std::string_view(bytes), static_cast<int>(kOemCodePage));
}

bool QyLogHelper::IsEmpty() {
  std::lock_guard<std::mutex> guard(lock_);
  return bytes_->GetLength() == 0;
}
