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

// A string value as it stands: its escapes undone.
std::string Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      default: out += text[i]; break;
    }
  }
  return out;
}

// The words of an Exec value; false for an unterminated quote. A word made
// of field codes alone goes; a quoted empty word stays.
bool ExecWords(const std::string& line, std::vector<std::string>* words) {
  std::string word;
  bool inWord = false, kept = false, quoted = false;
  const auto end = [&] {
    if (inWord && kept) words->push_back(word);
    word.clear();
    inWord = kept = false;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < line.size() && std::string_view("\"`$\\").find(line[i + 1]) != std::string_view::npos) {
        word += line[++i];
      } else {
        word += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      end();
      continue;
    }
    inWord = true;
    if (c == '"') {
      quoted = kept = true;
    } else if (c == '%' && i + 1 < line.size()) {
      // "%%" is a percent sign; any other field code stands for nothing here.
      if (line[++i] == '%') word += '%', kept = true;
    } else {
      word += c;
      kept = true;
    }
  }
  if (quoted) return false;
  end();
  return true;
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
  if (!entry.workingFolder.empty()) out << "Path=" << Value(ToUtf8(entry.workingFolder)) << "\n";
  out << "Terminal=false\n";
  out.close();
  return !out.fail();
}

bool ReadDesktopEntry(const std::u16string& path, DesktopEntry* entry) {
  std::ifstream in(ToOsPath(path), std::ios::binary);
  if (!in) return false;
  DesktopEntry read;
  std::string line, exec;
  bool inGroup = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inGroup || equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::size_t from = equals + 1;
    while (from < line.size() && line[from] == ' ') ++from;
    const std::string value = Unescaped(std::string_view(line).substr(from));
    if (key == "Name") read.name = FromUtf8(value);
    else if (key == "Comment") read.comment = FromUtf8(value);
    else if (key == "Icon") read.icon = FromUtf8(value);
    else if (key == "Path") read.workingFolder = FromUtf8(value);
    else if (key == "Exec") exec = value;
  }
  std::vector<std::string> words;
  if (exec.empty() || !ExecWords(exec, &words) || words.empty()) return false;
  read.program = FromUtf8(words.front());
  for (std::size_t i = 1; i < words.size(); ++i) read.arguments.push_back(FromUtf8(words[i]));
  *entry = std::move(read);
  return true;
}

}  // namespace plat
