// Small DXF drawings written group by group for the reader's tests.
#pragma once
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class DxfText {
 public:
  DxfText& G(int code, const std::string& value) {
    text_ += "  " + std::to_string(code) + "\n" + value + "\n";
    return *this;
  }
  DxfText& G(int code, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return G(code, std::string(buffer));
  }
  DxfText& Groups(std::initializer_list<std::pair<int, std::string>> groups) {
    for (const auto& [code, value] : groups) G(code, value);
    return *this;
  }
  DxfText& Section(const std::string& name) { return G(0, "SECTION").G(2, name); }
  DxfText& EndSection() { return G(0, "ENDSEC"); }
  DxfText& Eof() { return G(0, "EOF"); }
  // A LINE on the layer from (x1, y1) to (x2, y2).
  DxfText& Line(const std::string& layer, double x1, double y1, double x2, double y2) {
    return G(0, "LINE").G(8, layer).G(10, x1).G(20, y1).G(11, x2).G(21, y2);
  }
  const std::string& Text() const { return text_; }
  void Write(const std::string& path) const { std::ofstream(path, std::ios::binary) << text_; }

 private:
  std::string text_;
};
