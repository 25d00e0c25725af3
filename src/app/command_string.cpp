/*
 * Turns a command string into commands and a command into tokens, replacing %NAME% forms on the
 * way. Splitting leaves the text of each command unexpanded; TokenizeCommand expands token by
 * token, asking the installed source for the current record and project.
 */
#include "app/command_string.h"

#include <cstdlib>

#include "attrdb/orv_db.h"
#include "core/orv_base.h"
#include "foundation/qy_tokenize.h"
#include "layers/orv_layer.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace {

CommandTokenSource* g_tokenSource = nullptr;

constexpr char16_t kTokenDelimiters[] = u" \t\r\n,;";
constexpr int kPointTableKind = 4;

std::u16string ParamOf(const OrvBase* object, const std::u16string& name) {
  return object ? object->GetParam(name.c_str(), u"") : std::u16string();
}

}  // namespace

CommandTokenSource* SetCommandTokenSource(CommandTokenSource* source) {
  CommandTokenSource* previous = g_tokenSource;
  g_tokenSource = source;
  return previous;
}

// The string a;"b;c" d;;e gives three commands: a, then "b;c" d with its quotes kept, then e.
// Blanks and empty commands before a command are skipped, but blanks after it stay.
int SplitCommandString(const std::u16string& text, std::vector<std::u16string>& commands) {
  size_t at = 0;
  while (true) {
    while (at < text.size() && (text[at] == u' ' || text[at] == u';')) ++at;
    if (at >= text.size()) break;
    size_t end = at;
    int quotes = 0;
    // A semicolon ends the command only after an even number of quotes, so an unclosed quote takes
    // in the rest of the string.
    while (end < text.size() && !(text[end] == u';' && quotes % 2 == 0)) {
      if (text[end] == u'"') ++quotes;
      ++end;
    }
    commands.push_back(text.substr(at, end - at));
    if (end >= text.size()) break;
    at = end + 1;
  }
  return static_cast<int>(commands.size());
}

int TokenizeCommand(const std::u16string& command, std::vector<std::u16string>& tokens) {
  // The tokenizer works on a writable buffer, so it gets a copy and the caller's text stays as it
  // is.
  std::u16string copy = command;
  char16_t* cursor = nullptr;
  int mode = 0;
  for (char16_t* token = QyNextToken(copy.data(), kTokenDelimiters, &cursor, &mode); token;
       token = QyNextToken(nullptr, kTokenDelimiters, &cursor, &mode)) {
    if (mode == 0) QyCollapseQuotes(token);  // a quoted token comes collapsed
    tokens.push_back(ExpandCommandToken(token));
    // The mode is passed by address and reset here, so one token's value does not carry over to
    // the next.
    mode = 0;
  }
  return static_cast<int>(tokens.size());
}

std::u16string ExpandCommandToken(const std::u16string& token) {
  // At least one character must stand between the percent signs, so "%%" stays as it is.
  if (token.size() <= 2 || token.front() != u'%' || token.back() != u'%') return token;
  const std::u16string name = token.substr(1, token.size() - 2);
  // This name is decided first and never falls through: without a source or a current record the
  // token becomes empty.
  if (plat::EqualIgnoreCase(name, u"CurItemUid"))
    return g_tokenSource ? g_tokenSource->CurrentItemUid() : std::u16string();
  if (OrvMgr* project = g_tokenSource ? g_tokenSource->MapProject() : nullptr) {
    OrvLayer* layer = project->GetCurrentLayer();
    const OrvDb* points = layer ? layer->GetKindDb(kPointTableKind) : nullptr;
    std::u16string value;
    if (points && GetParamWithOwners(points, name, value)) return value;
  }
  // An environment value is taken whole, however long.
  if (const char* value = std::getenv(plat::ToUtf8(name).c_str())) return plat::FromUtf8(value);
  return token;
}

// The nearest owner wins: the object, then a table's layer, then the project. An empty value
// counts as absent, and result is left unchanged when nothing is found.
bool GetParamWithOwners(const OrvBase* object, const std::u16string& name, std::u16string& result) {
  if (!object) return false;
  std::u16string value = ParamOf(object, name);
  if (value.empty())
    if (const auto* table = dynamic_cast<const OrvDb*>(object)) value = ParamOf(table->GetOwnerLayer(), name);
  if (value.empty()) value = ParamOf(object->GetOwnerProject(), name);
  if (value.empty()) return false;
  result = value;
  return true;
}
