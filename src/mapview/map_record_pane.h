// What the map window asks of the survey-record pane, which lies above the
// map module: its executor and state query for names the map does not know,
// the current record and whether it is being edited.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class OrvLayer;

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

  // What the map's point tools ask of the pane. The defaults stand for a
  // pane without a survey layer.
  // The survey layer the pane walks, or null.
  virtual OrvLayer* GetSurveyLayer() const { return nullptr; }
  // The name the pane shows for the point (number in the survey layer).
  virtual std::u16string GetPointDisplayName(int /*record*/) const { return {}; }
  // 1 to go on, 0 when the user keeps unregistered input of the current record.
  virtual int ConfirmDiscardEdit() { return 1; }
  // Makes the record (point number of the survey layer) current.
  virtual void GoToRecord(int /*record*/) {}
  // A point was just added to the survey layer: gives it its UID and values.
  virtual void AppendNewRecord(int /*record*/) {}
  // A point was moved: takes over the values of the base polygon under it.
  virtual void ApplyBasePolygonLayer(int /*record*/) {}
  // The record changed: queues it for the delayed save.
  virtual void MarkRecordChanged(int /*record*/) {}
  // The selection commands: rebuilds the record list from the survey
  // layer's points (those with the left-out flag 0x2 stay out).
  virtual void RefreshRecordList(int /*flags*/) {}
  // Takes a photograph for the record into the field (-1, -1: the current
  // record's first picture field).
  virtual void TakePhoto(int /*field*/, int /*record*/) {}
};
