// What the map window asks of the survey-record pane, which lies above the
// map module: its executor and state query for names the map does not know,
// the current record and whether it is being edited.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class MapRecordPane {
 public:
  virtual ~MapRecordPane() = default;
  // tokens[0] is the command name; the id carries the hand-over bit when the
  // map passes the command on. Answers a command_result code.
  virtual int ExecuteCommand(int32_t id, std::vector<std::u16string>& tokens) = 0;
  // As ExecuteCommand; answers a command_state value.
  virtual int QueryCommandState(int32_t id, std::vector<std::u16string>& tokens) = 0;
  // The UID of the current record; empty when none is current.
  virtual std::u16string GetCurrentUid() const = 0;
  // True while the current record has unsaved input.
  virtual bool IsEditing() const = 0;
};
