#include "net/qy_http_form.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_hex_scramble.h"
#include "foundation/qy_profile_values.h"
#include "net/qy_url_encode.h"

namespace {

constexpr int kWorkBuffer = 8192;

std::uint32_t SteadyTicks() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

QyFormTickSource g_ticks = &SteadyTicks;


std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Appends "name=" and the encoded value; false when the encoded value does
// not fit the work buffer.
bool AppendField(std::u16string& out, const char16_t* name, const std::u16string& value) {
  const std::string encoded = QyUrlEncode(value);
  if (static_cast<int>(encoded.size()) > kQyFormValueLimit) return false;
  if (!out.empty()) out += u'&';
  out += name;
  out += Widen(encoded);
  return true;
}

bool AppendScrambled(std::u16string& out, const char16_t* name, const std::u16string& value) {
  if (value.empty()) return true;
  std::u16string scrambled;
  return QyScrambleFormValue(scrambled, value) && AppendField(out, name, scrambled);
}

void AppendFlag(std::u16string& out, const char16_t* field) {
  if (!out.empty()) out += u'&';
  out += field;
}

}  // namespace

QyFormTickSource QySetFormTickSource(QyFormTickSource source) {
  QyFormTickSource previous = g_ticks;
  g_ticks = source != nullptr ? source : &SteadyTicks;
  return previous;
}

bool QyScrambleFormValue(std::u16string& out, const std::u16string& value) {
  out.clear();
  const int needed = QyWideToAnsi(value.c_str(), static_cast<int>(value.size()), nullptr, 0);
  if (needed > kQyFormScrambleLimit) return false;
  std::vector<char> narrow(kWorkBuffer, '\0');
  QyWideToAnsiBuf(value.c_str(), narrow.data(), kWorkBuffer);
  std::vector<char> scrambled(kWorkBuffer, '\0');
  QyHexScrambleText(scrambled.data(), narrow.data(), QyGetFormScrambleKey());
  QyAnsiToCString(out, scrambled.data());
  return true;
}

bool QyBuildFileRequestForm(std::u16string& out, const std::u16string& agentName, const std::u16string& user,
                            const std::u16string& password, const std::u16string& filePath,
                            const std::u16string& refPath, const std::u16string& comment, std::uint32_t flags) {
  out.clear();
  flags &= 0xFFFFFF;  // only the low 24 bits take part in the form
  bool fits = AppendScrambled(out, u"SpecialAgentName=", agentName) && AppendScrambled(out, u"User=", user) &&
              AppendScrambled(out, u"Passwd=", password);
  if (fits && !filePath.empty())
    fits = AppendField(out, (flags & kQyHttpForeground) != 0 ? u"FilePathFG=" : u"FilePath=", filePath);
  if (fits && !refPath.empty()) fits = AppendField(out, u"RefPath=", refPath);
  if (fits && !comment.empty()) fits = AppendField(out, u"Comment=", comment);
  if (!fits) {
    out.clear();
    return false;
  }
  const bool compress = (flags & kQyHttpCompress) != 0;
  const bool compressEx = (flags & kQyHttpCompressEx) != 0;
  if (compress && compressEx) AppendFlag(out, u"Compress=17");
  else if (compressEx) AppendFlag(out, u"Compress=16");
  else if (compress) AppendFlag(out, u"Compress=1");
  struct Field {
    std::uint32_t flag;
    const char16_t* text;
  };
  static constexpr Field kFields[] = {
      {kQyHttpCryptEx, u"CryptEx=1"},          {kQyHttpQueryFileInfo, u"QueryFileInfo=1"},
      {kQyHttpQueryDefaultFile, u"QueryDefaultFile=1"}, {kQyHttpLogin, u"Login=1"},
      {kQyHttpOrvType, u"ORVTYPE=ORV"},        {kQyHttpForeground, u"ForeGround=1"},
      {kQyHttpLockFile, u"LockFile=1"},        {kQyHttpUnlockFile, u"UnlockFile=1"},
  };
  for (const Field& field : kFields)
    if ((flags & field.flag) != 0) AppendFlag(out, field.text);
  if ((flags & kQyHttpTickStamp) != 0) {
    char tick[24];
    std::snprintf(tick, sizeof tick, "TT=%u", g_ticks());
    AppendFlag(out, Widen(tick).c_str());
  }
  return true;
}
