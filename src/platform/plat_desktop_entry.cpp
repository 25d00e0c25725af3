#include "platform/plat_desktop_entry.h"

#include <fstream>
#include <string_view>

#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace plat {

namespace {

// A word of the Exec key: quoted in double quotes when it holds a reserved
// character, with '"', '`', '$' and '\' escaped inside the quotes.
std::string ExecWord(const std::string& word) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string out;
  const bool quote = word.empty() || word.find_first_of(kReserved) != std::string::npos;
  if (quote) out += '"';
  for (const char c : word) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
    if (c == '%') out += '%';
  }
  if (quote) out += '"';
  return out;
}

// A string value: backslashes and line breaks escaped.
std::string Value(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string DesktopExecLine(const std::u16string& program, const std::vector<std::u16string>& arguments) {
  std::string line = ExecWord(ToUtf8(program));
  for (const std::u16string& argument : arguments) line += " " + ExecWord(ToUtf8(argument));
  return line;
}

bool WriteDesktopEntry(const std::u16string& path, const DesktopEntry& entry) {
  std::ofstream out(ToOsPath(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Version=1.0\n"
      << "Name=" << Value(ToUtf8(entry.name)) << "\n";
  if (!entry.comment.empty()) out << "Comment=" << Value(ToUtf8(entry.comment)) << "\n";
  out << "Exec=" << Value(DesktopExecLine(entry.program, entry.arguments)) << "\n";
  if (!entry.icon.empty()) out << "Icon=" << Value(ToUtf8(entry.icon)) << "\n";
  out << "Terminal=false\n";
  out.close();
  return !out.fail();
}

}  // namespace plat
