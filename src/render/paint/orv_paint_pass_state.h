// The renderer's own state beside the drawing state of OrvPaintState: the
// bound project and display mode, the draw order and its stage positions,
// the originals of the view rectangles, the layer visibility of the display
// mode, the device clip, the zoom-transition input, the peek clock and the
// small bookkeeping maps. OrvPaint holds it as its second base.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/qy_rect.h"
#include "platform/plat_gdi.h"
#include "render/paint/orv_paint_state.h"
#include "render/paint/paint_project.h"

class QyGdiGraphics;
class OrvLayer;
class OrvLoadErrorSink;
class QyProgress;
class OrvImage;
class OrvScreenOverlay;
class RenderParams;

// One entry per layer of the project being drawn: the layer (null for an id
// without a layer) and its state (0 hidden, -1 shown by its own status, or
// the display mode's value).
using PaintLayerList = std::vector<std::pair<OrvLayer*, int>>;

// Puts a zoom-transition frame on the screen when the frames are drawn on an
// off-screen picture of the window; called after every frame drawn.
class PaintTransitionScreen {
 public:
  virtual ~PaintTransitionScreen() = default;
  virtual void ShowTransitionFrame() = 0;
};

struct OrvPaintPassState {
  // Device and graphics.
  QyGdiGraphics* callerGraphics = nullptr;  // handed to Setup; not owned
  int ownsGraphics = 0;                      // graphics is the renderer's own
  RECT clipBox{};                            // device clip in force

  // Zoom transition, set before Paint; the renderer owns the bitmap, and the
  // device context unless it is dc.
  HDC transitionDc = nullptr;
  HBITMAP transitionBitmap = nullptr;
  int transitionKind = 0;
  RECT transitionFrom{}, transitionTo{};
  int transitionDrawn = 0;
  // Null when the frames' surface is the screen itself; not owned.
  PaintTransitionScreen* transitionScreen = nullptr;

  // The view as handed to Setup.
  QyRotRect viewAreaOrig;
  QyDRect clientRectOrig, drawRectOrig;

  // Project, display mode and draw order.
  PaintProject* project = nullptr;
  PaintDisplayMode* dispMode = nullptr;
  int dispModeIsExplicit = 0;
  std::vector<_OrvPaintDrawOrder> drawOrder;
  std::map<int, int> stagePositions;
  uint16_t currentSubStage = 0;
  std::map<int, int> layerVisibility;
  // The wide-area image layers' display overrides of this paint, by layer
  // index: positive shows, 0 hides, negative defers to the layer's Hide.
  std::map<int, int32_t> waiLayerVisibility;
  // The wide-area line set's slots: visibility overrides by slot number, the
  // title and layer-slave value of the slot being drawn, and the receiver of
  // a failed spatial-database load's text (null unless set).
  std::map<int, int> wvecSlotVisibility;
  std::u16string wvecSlotTitle;
  int wvecSlaveFlags = 0;
  OrvLoadErrorSink* loadErrorSink = nullptr;
  // The progress object of long loads within a paint (the vector tiles);
  // null unless set.
  QyProgress* progress = nullptr;
  RenderParams* systemRenderParams = nullptr;  // "System" of the project drawn
  // Element display filters keyed by layer title (the last match wins).
  std::vector<std::pair<std::u16string, LayerElmDispFlags>> elemDispFlags;
  int drawingLayerId = 0;
  int vectorTilesDrawn = 0;
  // The images drawn at stage 45 over the background, last first; they stay
  // their adder's. Empty when the renderer is made.
  std::vector<OrvImage*> paintImages;

  // Abort and paint control.
  uint32_t lastPeekTick = 0;
  // The target is a printer (set by Setup from the device).
  int printer = 0;
  // Non-zero when only the foreground is redrawn over a saved background:
  // the background stages draw nothing; 2 also leaves the other layers out
  // of the layer pass. A full paint keeps 0.
  int partialRepaint = 0;
  // Set by the map view for its quick redraws: decorations are left out.
  int reducedDrawing = 0;
  int noCredits = 0;

  // Bookkeeping.
  std::map<int, int> httpStatusCounts;
  std::map<int, int32_t> cachedValues;
  std::u16string tileCreditText;
  // The renderer's own screen overlays (OrvPaint::AddScreenOverlays), drawn
  // after the project's; owned by their documents.
  std::vector<OrvScreenOverlay*> screenOverlays;
  PaintBackgroundStages* backgroundStages = nullptr;
};
