// OrvUndoBuffer: the edit history of one project in one direction (undo or
// redo), kept as one growable byte block of records grouped into steps. A
// record holds the state of one layer record as it was before a change, or
// only notes that a record was added; applying a step writes those states
// back, newest record first, and leaves counter-records in the other buffer.
//
// Record layout: six little-endian 32-bit integers (kind, layer object id,
// sub-kind, number, 0, size of the whole record), then the payload: the
// stored form of the layer record followed by as many zero bytes as the
// record's list references take, then its lists where the kind keeps them.
//
// Kinds: node 1, arc 2, point 3, polygon 5, union record 6, the values of
// one attribute record 11 (a value set of the layer's table), a picture 16
// (the path of a scratch file holding its stored form), and the markers node
// added 101, arc added 102, union record added 106 and picture added 110.
// Layers are looked up by object id among the registered layers whose owner
// project is the buffer's owner (any layer when the buffer has no owner, and
// for the values of kind 11); pictures through the owner's picture host
// (OrvUndoPictureHost).
//
// Scratch files are made in the temporary folder, readable by their owner
// only, under names that no buffer of the process lists; a file leaves its
// buffer's list when its record has read it back, and every listed file is
// deleted when the buffer is cleared or destroyed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class OrvBase;
class OrvLayer;

// Moves the element of the drawing-element object with the id from one
// index to another without recording the move; 1 when it moved. The shapes
// module provides it; start-up installs it.
using OrvUndoElementMover = int (*)(int objectId, int from, int to);
// Installs the mover (null: none) and answers the one before.
OrvUndoElementMover OrvUndoSetElementMover(OrvUndoElementMover mover);

// One step: where its first record starts, and its title.
struct UndoInfo {
  int32_t Start = 0;
  std::u16string Title;
};

class OrvUndoBuffer {
 public:
  enum RecordKind : int32_t {
    kNode = 1,
    kArc = 2,
    kPoint = 3,
    kPolygon = 5,
    kElement = 6,
    kValues = 11,
    kPicture = 16,
    kElementMove = 22,
    kNodeAdded = 101,
    kArcAdded = 102,
    kElementAdded = 106,
    kPictureAdded = 110,
  };
  static constexpr int kHeaderSize = 24;
  // Fixed payload sizes: the stored record and its list references.
  static constexpr int kNodeBytes = 44;
  static constexpr int kArcBytes = 92;
  static constexpr int kPointBytes = 36;
  static constexpr int kPolygonBytes = 88;
  static constexpr int kElementBytes = 36;

  explicit OrvUndoBuffer(OrvBase* ownerProject);
  ~OrvUndoBuffer();
  OrvUndoBuffer(const OrvUndoBuffer&) = delete;
  OrvUndoBuffer& operator=(const OrvUndoBuffer&) = delete;

  // Drops every record and step, enables the buffer and re-reads the limits
  // ("UndoVecSize" megabytes and "UndoVecNum" steps in "SystemEnvMgr").
  void Clear();
  int IsEnabled() const { return enabled_; }
  void SetEnabled(int enabled) { enabled_ = enabled ? 1 : 0; }

  // Trims the oldest step when a limit is reached, then starts a step.
  int PushStep(const char16_t* title);
  int DropTopStep();
  int GetTopTitle(std::u16string* title) const;
  int GetStepCount() const { return static_cast<int>(steps_.size()); }
  const UndoInfo* GetStep(int index) const;

  // Record positions between two positions of the data.
  std::vector<int32_t> ListRecords(int32_t from, int32_t to) const;
  // Makes room for the whole record the header describes and copies the
  // header; the payload follows through AppendPayload.
  int AppendRecord(const uint8_t* header);
  void AppendPayload(const void* bytes, int32_t length);

  int SaveNode(int layerId, int node);
  int SaveArc(int layerId, int arc);
  int SavePoint(int layerId, int point);
  int SavePolygon(int layerId, int polygon);
  int SaveElement(int layerId, int memberKind, int record);
  // The values of one record of the layer's table of the kind (1 to 5), for
  // the listed field indices or every field.
  int SaveValues(int layerId, int kind, int record, const std::vector<int>* fields);
  // The owner's picture with the id, written to a scratch file; a picture the
  // owner does not hold is recorded as added (kind 110).
  int SavePicture(int pictureId);
  // Markers: kinds 101, 102 and 110 (sub-kind 0) and 106 (sub-kind = member kind).
  int AddMarker(int kind, int objectId, int number);
  int MarkElementAdded(int layerId, int memberKind, int record);
  // Kind 22: the element of the drawing-element object moved from one index
  // to another; restoring moves it back through the installed mover.
  int SaveElementMove(int objectId, int from, int to);

  // Restores the newest step; counter-records go to a new step of the same
  // title in the other buffer when one is given. Answers the number of
  // records restored.
  int ApplyTopStep(OrvUndoBuffer* other);

  int32_t GetUsedLength() const { return used_; }
  const uint8_t* GetData() const { return data_.data(); }
  int32_t GetByteLimit() const { return byteLimit_; }
  int32_t GetStepLimit() const { return stepLimit_; }
  // The scratch files the buffer lists.
  const std::vector<std::u16string>& GetTempFiles() const { return tempFiles_; }

 private:
  OrvLayer* FindLayer(int layerId) const;
  int AppendHeader(int32_t kind, int32_t objectId, int32_t subKind, int32_t number, int64_t size);
  void Trim();
  void ReadLimits();
  // Restores one record; answers whether it counts as restored.
  int RestoreRecord(const uint8_t* record, OrvUndoBuffer* other);
  int RestoreValues(const uint8_t* record, OrvUndoBuffer* other);
  int RestorePicture(const uint8_t* record, OrvUndoBuffer* other);
  int RemoveAddedPicture(const uint8_t* record, OrvUndoBuffer* other);
  int RestoreElementMove(const uint8_t* record, OrvUndoBuffer* other);
  void DeleteTempFiles();
  // Reads the picture back from a listed scratch file, which goes; null when
  // it cannot be read.
  OrvBase* ReadPictureFile(const std::u16string& path);

  OrvBase* owner_ = nullptr;
  int32_t byteLimit_ = 0;
  int32_t stepLimit_ = 0;
  int enabled_ = 1;
  std::vector<uint8_t> data_;
  int32_t used_ = 0;
  std::vector<UndoInfo> steps_;
  std::vector<std::u16string> tempFiles_;
};
