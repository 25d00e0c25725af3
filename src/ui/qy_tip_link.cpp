#include "ui/qy_tip_link.h"

#include <cstdio>
#include <string_view>

#include "foundation/qy_path_inside.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace {

bool HasPrefixNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && plat::EqualIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The kinds of file a tip may open: pictures, PDF, office documents (not
// those that carry macros) and plain texts, by their extension.
bool IsViewableKind(const std::u16string& path) {
  static const char16_t* const kViewable[] = {
      u".png", u".jpg", u".jpeg", u".jpe", u".gif", u".bmp", u".tif", u".tiff", u".webp",
      u".pdf",
      u".doc", u".docx", u".xls", u".xlsx", u".ppt", u".pptx", u".odt", u".ods", u".odp", u".odg",
      u".txt", u".csv"};
  for (const char16_t* ext : kViewable) {
    const std::u16string_view suffix(ext);
    if (path.size() > suffix.size() &&
        plat::EqualIgnoreCase(std::u16string_view(path).substr(path.size() - suffix.size()), suffix))
      return true;
  }
  return false;
}

// The field name of a mail address's query part, in lower case (escapes
// kept as written: an escaped name is none of the plain ones).
std::u16string QueryKey(std::u16string_view pair) {
  std::u16string key;
  for (size_t i = 0; i < pair.size() && pair[i] != u'='; ++i) {
    const char16_t c = pair[i];
    key += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  }
  return key;
}

// A mail address whose query names only the fields of a plain message: no
// attachment, no other field a mail program might act on.
bool IsPlainMailLink(const std::u16string& link) {
  const size_t query = link.find(u'?');
  if (query == std::u16string::npos) return true;
  std::u16string_view rest = std::u16string_view(link).substr(query + 1);
  while (!rest.empty()) {
    const size_t amp = rest.find(u'&');
    const std::u16string key = QueryKey(rest.substr(0, amp));
    if (!key.empty() && key != u"to" && key != u"cc" && key != u"bcc" && key != u"subject" && key != u"body")
      return false;
    if (amp == std::u16string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return true;
}

}  // namespace

std::u16string QyTipLinkTarget(const std::u16string& link, const std::u16string& folder) {
  if (link.empty()) return {};
  for (char16_t c : link)
    if (c < 0x20 || c == 0x7F) return {};
  for (std::u16string_view scheme : {std::u16string_view(u"http://"), std::u16string_view(u"https://")})
    if (HasPrefixNoCase(link, scheme)) return link.size() > scheme.size() ? link : std::u16string();
  if (HasPrefixNoCase(link, u"mailto:"))
    return link.size() > 7 && IsPlainMailLink(link) ? link : std::u16string();
  // Other addresses a document may name (ftp) are not for the opener.
  if (HasPrefixNoCase(link, u"ftp:")) return {};
  const std::u16string inside = QyResolveDocumentName(folder, link);
  if (inside.empty() || !plat::PathExists(inside) || plat::IsDirectory(inside) || !IsViewableKind(inside) ||
      IsRunnableFile(inside))
    return {};
  return inside;
}

bool IsRunnableFile(const std::u16string& path) {
  static const char16_t* const kRunnable[] = {
      u".sh",   u".bash", u".csh",  u".zsh",  u".ksh",  u".desktop", u".py",  u".pl",  u".rb",  u".php",
      u".exe",  u".com",  u".bat",  u".cmd",  u".ps1",  u".vbs",     u".js",  u".jse", u".wsf", u".msi",
      u".jar",  u".run",  u".bin",  u".appimage", u".deb", u".rpm",  u".lnk", u".scr", u".elf", u".so"};
  for (const char16_t* ext : kRunnable) {
    const std::u16string_view suffix(ext);
    if (path.size() >= suffix.size() &&
        plat::EqualIgnoreCase(std::u16string_view(path).substr(path.size() - suffix.size()), suffix))
      return true;
  }
  // Whatever its name, a script with an interpreter line or a program.
  unsigned char head[4] = {};
  if (FILE* file = std::fopen(plat::ToOsPath(path).c_str(), "rb")) {
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    if (got >= 2 && head[0] == '#' && head[1] == '!') return true;
    if (got == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return true;
    if (got >= 2 && head[0] == 'M' && head[1] == 'Z') return true;
  }
  return false;
}
