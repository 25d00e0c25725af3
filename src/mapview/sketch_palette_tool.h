// What the sketch palette asks of the sketch tool, which owns the sketch it
// edits: its mode, its sketch number, the sketch's undo history and the
// project's first sketch. The sketch tool derives from it beside OrvTrack;
// the palette finds it as the current map tool.
#pragma once

// Modes of the sketch tool the palette sets.
constexpr int kSketchModeNone = 0;
constexpr int kSketchModePoint = 1;
constexpr int kSketchModeLine = 3;
constexpr int kSketchModePolygon = 4;
constexpr int kSketchModeCircle = 5;
constexpr int kSketchModeMove = 9;
constexpr int kSketchModeAttributes = 10;
constexpr int kSketchModeDelete = 11;

class SketchPaletteTool {
 public:
  virtual ~SketchPaletteTool() = default;
  virtual int GetSketchMode() const = 0;
  virtual void SetSketchMode(int mode) = 0;
  virtual void SetSketchNumber(int number) = 0;
  // Whether the tool has a sketch to show in the palette.
  virtual bool HasCurrentSketch() const = 0;
  // The sketch undo history: whether a step exists, and taking it.
  virtual bool CanUndo() = 0;
  virtual void Undo() = 0;
  virtual bool CanRedo() = 0;
  virtual void Redo() = 0;
  // The project's first sketch: whether it has a live element, and deleting
  // every element (not recorded for undo).
  virtual bool FirstSketchHasLiveElements() = 0;
  virtual void DeleteAllOfFirstSketch() = 0;
};
