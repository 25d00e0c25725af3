// The tracer behind OrvImage::TraceToLayer: the pixel states of a two-colour
// picture in two bit planes, the centre-line and outline followers and the
// angular corridor that turns straight runs of pixels into single segments.
// Positions are (column, row in storage order, the bottom row being 0).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class OrvImage;
class OrvLayer;
class QyProgress;

class RasterTracer {
 public:
  RasterTracer();
  ~RasterTracer();
  RasterTracer(const RasterTracer&) = delete;
  RasterTracer& operator=(const RasterTracer&) = delete;

  // Traces the image in the mode (0 centre lines, 1 outlines of a padded
  // copy, 2 and more outlines of the image itself); true when done. The
  // layer then holds the chains as arcs in pixel positions and their nodes.
  bool Trace(const OrvImage& source, int mode, double simplifyMm, double minLengthMm, QyProgress* progress);
  // Hands the traced layer over to the caller.
  OrvLayer* TakeLayer();

 private:
  struct Corridor {
    bool empty = true;
    double lo = 0, hi = 0, dMax = 0;
    int count = 0;
  };
  enum class EndKind { kEdge, kClosed, kEnd, kJunction, kEmpty, kStuck };

  bool Prepare(const OrvImage& source, int mode);
  int State(int x, int y) const;
  void SetState(int x, int y, int state);
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  bool OnBorder(int x, int y) const { return x <= 0 || x >= width_ - 1 || y <= 0 || y >= height_ - 1; }
  // The row report of a pass; false when the progress object cancels.
  bool ReportRow(int pass, int y);

  bool TraceCentreLines();
  void FollowLine(int sx, int sy, int direction);
  bool TraceOutlines();
  void FollowOutline(int sx, int sy);
  bool OutlineStep(int* x, int* y, int* dx, int* dy);
  void EmitOutlineChain(int x, int y);

  void StartChain(int x, int y);
  void Append(int x, int y);
  void Offer(int px, int py, int cx, int cy);
  void AddChainArc();

  const OrvImage* image_ = nullptr;
  std::unique_ptr<OrvImage> padded_;
  std::unique_ptr<OrvLayer> layer_;
  int width_ = 0, height_ = 0, rowBytes_ = 0;
  std::vector<int32_t> xs_, ys_;
  double minLength_ = 0, tolerance_ = 0;
  std::vector<uint8_t> pixelPlane_, markPlane_;
  QyProgress* progress_ = nullptr;
  unsigned mask_ = 0;
  int64_t total_ = 0;
  Corridor corridor_;
};
