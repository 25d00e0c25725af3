// QyColorBar: a palette of colour cells in rows of a given number of
// columns, the standard colours first and the caller's colours after them,
// with an optional other-colour button that opens the colour chooser. A
// click on a cell makes its colour current and reports it.
#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QPushButton;

class QyColorBar : public QWidget {
 public:
  static constexpr int kCellSize = 48;
  static constexpr int kMargin = 1;

  // An empty caption leaves out the other-colour button.
  QyColorBar(int columns, std::vector<uint32_t> customColors, const QString& otherCaption, QWidget* parent,
             int cellSize = kCellSize);
  // 0x00BBGGRR.
  uint32_t GetColor() const { return color_; }
  void SetColor(uint32_t color);
  void SetChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }
  // The page the colour chooser opens on (see QyChooseColor).
  void SetPage(int page) { page_ = page; }
  int Page() const { return page_; }
  // The height the bar needs for its cells and button.
  int NeededHeight() const;
  const std::vector<uint32_t>& Colors() const { return colors_; }
  // The cell of a colour index.
  QRect CellRect(int index) const;
  QPushButton* OtherButton() const { return other_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Choose(uint32_t color);
  int Rows() const;
  int columns_;
  int cellSize_;
  int page_ = 0;
  std::vector<uint32_t> colors_;
  uint32_t color_ = 0;
  QPushButton* other_ = nullptr;
  std::function<void()> onChange_;
};
