// The status-bar panes the map view writes its read-outs into, and what the
// read-outs need of the application: the current staff id and the title of
// the current survey layer. The application installs its status bar here.
#pragma once
#include <cstdint>
#include <string>

// Text colours of the panes, as colour references 0x00BBGGRR.
constexpr uint32_t kPaneBlack = 0x000000;
constexpr uint32_t kPaneNavy = 0x800000;     // (0, 0, 128): paper millimetres, the staff name
constexpr uint32_t kPaneBlue = 0xFF0000;     // (0, 0, 255): pixels
constexpr uint32_t kPaneDarkRed = 0x000080;  // (128, 0, 0): heights, the staff prompt
constexpr uint32_t kPaneGreen = 0x008000;    // (0, 128, 0): the survey layer

// Pane numbers of the main dialog's status bar.
constexpr int kPaneStaff = 1;
constexpr int kPaneSurveyLayer = 2;
constexpr int kPaneCoordinate = 3;
constexpr int kPaneSecond = 4;

class MapStatusPanes {
 public:
  virtual ~MapStatusPanes() = default;
  virtual void SetPaneText(int pane, const std::u16string& text, uint32_t colorRef) = 0;
  // The application's current staff id.
  virtual int GetCurrentStaffId() = 0;
  // The title of the current survey layer; empty when none.
  virtual std::u16string GetCurrentSurveyLayerTitle() = 0;
};

// Installs the panes (null: none, the read-outs then go nowhere); answers the
// previous ones.
MapStatusPanes* SetMapStatusPanes(MapStatusPanes* panes);
MapStatusPanes* GetMapStatusPanes();
