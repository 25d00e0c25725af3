// Running a command string: each command is cut into tokens when its turn
// comes and handed to the map executor; a name the map executor does not know
// goes on to the record executor, marked as handed over.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What an executor answers for one command.
namespace command_result {
constexpr int kDone = 1;
constexpr int kNoSuchCommand = 0;
constexpr int kEmptyOrOutOfRange = -1;
constexpr int kCannotRunWithData = -2;  // such as a map tool without a project
constexpr int kNotAvailableNow = -3;    // such as an editing command when read-only
constexpr int kNothingToDo = -4;        // the state asked for is already in force
constexpr int kStarted = 4;             // a tool, a modeless window or a wait goes on
constexpr int kCancelled = 9;
constexpr int kDeclinedDiscard = -9;    // the user kept unsaved record input
}  // namespace command_result

// Bit 31 of an id: the command was handed over and must not be handed back.
constexpr uint32_t kHandedOverBit = 0x80000000u;

class CommandExecutor {
 public:
  virtual ~CommandExecutor() = default;
  // tokens[0] is the command name. Answers one of command_result.
  virtual int ExecuteCommand(int32_t id, const std::vector<std::u16string>& tokens) = 0;
};

// Runs one tokenised command: an empty token list answers -1; the map
// executor's 0 hands the command to the record executor (when there is one).
int RunCommandTokens(int32_t id, const std::vector<std::u16string>& tokens, CommandExecutor& map,
                     CommandExecutor* record);

// Runs every command of the string, whatever their results, and answers the
// result of the last one (-1 for a string without commands).
int RunCommandString(const std::u16string& text, int32_t id, CommandExecutor& map,
                     CommandExecutor* record);
