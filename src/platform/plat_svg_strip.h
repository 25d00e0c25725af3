// A strip of square pictures drawn in one SVG file: the pictures stand side
// by side, each as wide as the drawing is high, and the picture of an index
// is drawn at any size.
#pragma once
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

class QSvgRenderer;

namespace plat {

class SvgStrip {
 public:
  // Null when the bytes are no SVG drawing with a size.
  static std::unique_ptr<SvgStrip> Load(const std::uint8_t* bytes, std::size_t size);
  ~SvgStrip();

  int Count() const { return count_; }
  // The picture of that index drawn into a transparent square of that many
  // pixels; a null image for an index outside 0 .. Count() - 1 or a size
  // below 1.
  QImage Render(int index, int size) const;

 private:
  explicit SvgStrip(std::unique_ptr<QSvgRenderer> renderer);
  std::unique_ptr<QSvgRenderer> renderer_;
  int count_ = 0;
};

}  // namespace plat
