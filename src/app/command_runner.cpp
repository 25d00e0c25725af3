/*
 * Cuts a string into commands and runs them one after another, offering each to the map executor
 * first and to the record executor second. A failing command does not stop the ones after it.
 */
#include "app/command_runner.h"

#include "app/command_string.h"
#include "foundation/qy_trace.h"

int RunCommandTokens(int32_t id, const std::vector<std::u16string>& tokens, CommandExecutor& map,
                     CommandExecutor* record) {
  if (tokens.empty() || tokens.front().empty()) return command_result::kEmptyOrOutOfRange;
  int result = map.ExecuteCommand(id, tokens);
  // The bit test keeps a command that was already handed over from going round again. Id 5 reaches
  // the record executor as 0x80000005.
  if (result == command_result::kNoSuchCommand && record && !(static_cast<uint32_t>(id) & kHandedOverBit))
    result = record->ExecuteCommand(static_cast<int32_t>(static_cast<uint32_t>(id) | kHandedOverBit), tokens);
  if (result == command_result::kNoSuchCommand) QyTrace(u"no such command: %s", tokens.front().c_str());
  return result;
}

int RunCommandString(const std::u16string& text, int32_t id, CommandExecutor& map,
                     CommandExecutor* record) {
  std::vector<std::u16string> commands;
  SplitCommandString(text, commands);
  // This value stays only when the split finds no command.
  int result = command_result::kEmptyOrOutOfRange;
  for (const std::u16string& command : commands) {
    // Tokenised only now, so %...% sees what the earlier commands changed.
    std::vector<std::u16string> tokens;
    TokenizeCommand(command, tokens);
    result = RunCommandTokens(id, tokens, map, record);
  }
  return result;
}
