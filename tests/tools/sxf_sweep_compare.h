// What an SXF drawing must come in as, in the manifest form of
// sxf_sweep_make.py (lines, texts and points by layer title, in project
// units), and the comparison of a project's layers with it. Shared by the
// reading sweep and the SXF writer's round trip.
#pragma once
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace sxf_sweep {

struct Element {
  std::string what;  // "line", "text" or "point"
  std::string layer;
  std::vector<std::pair<double, double>> points;  // a line's vertices, else the position
  double rotation = 0;
  std::string text;  // UTF-8
};

struct Drawing {
  std::string name;
  int zone = 0;
  std::vector<Element> elements;
  size_t Count(const std::string& what) const {
    size_t n = 0;
    for (const Element& e : elements) n += e.what == what;
    return n;
  }
};

inline std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The drawings of a manifest text.
inline std::vector<Drawing> ParseManifest(const std::string& text) {
  std::vector<Drawing> drawings;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "drawing") {
      drawings.emplace_back();
      in >> drawings.back().name >> drawings.back().zone;
    } else if (!drawings.empty() && (word == "line" || word == "text" || word == "point")) {
      Element e;
      e.what = word;
      in >> e.layer;
      int n = 1;
      if (word == "line") in >> n;
      for (int i = 0; i < n; ++i) {
        double x = 0, y = 0;
        in >> x >> y;
        e.points.emplace_back(x, y);
      }
      if (word == "text") {
        std::string hex;
        in >> e.rotation >> hex;
        e.text = FromHex(hex);
      }
      drawings.back().elements.push_back(std::move(e));
    }
  }
  return drawings;
}

// What a project's layers hold, in the same form: valid arcs as lines, point
// objects with a text as texts and those without as points.
inline std::vector<Element> ProjectElements(OrvMgr* project) {
  std::vector<Element> found;
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayerAt(i);
    const std::string title = plat::ToUtf8(layer->GetTitle());
    for (int n = 1; n <= layer->GetCount(kOrvKindArc, 1); ++n) {
      const OrvArcRecord* arc = layer->GetArc(n, 0);
      if (arc == nullptr || arc->Valid != 1) continue;
      Element e{"line", title, {}, 0, {}};
      for (int k = 0; k < arc->PointCount; ++k) e.points.emplace_back(arc->AP[3 * k], arc->AP[3 * k + 1]);
      found.push_back(std::move(e));
    }
    OrvDb* points = layer->GetKindDb(kOrvKindPoint);
    const int textField = points ? points->FindField(u"Text") : -1;
    const int rotationField = points ? points->FindField(u"Rotation") : -1;
    for (int n = 1; n <= layer->GetCount(kOrvKindPoint, 1); ++n) {
      const OrvPointRecord* point = layer->GetPoint(n, 0);
      if (point == nullptr || point->Valid != 1) continue;
      char16_t buffer[512] = {};
      if (textField >= 0) points->GetCellText(textField, n, buffer, 511, 0);
      Element e{buffer[0] ? "text" : "point", title, {{point->P[0], point->P[1]}}, 0, plat::ToUtf8(buffer)};
      if (buffer[0] && rotationField >= 0) e.rotation = points->GetCellDouble(rotationField, n, 0);
      found.push_back(std::move(e));
    }
  }
  return found;
}

inline bool SameAngle(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return d < 1e-6 || 360.0 - d < 1e-6;
}

inline bool Matches(const Element& want, const Element& got, double tolerance) {
  if (want.what != got.what || want.layer != got.layer || want.points.size() != got.points.size()) return false;
  if (want.what == "text" && (want.text != got.text || !SameAngle(want.rotation, got.rotation))) return false;
  auto near = [&](bool reversed) {
    for (size_t i = 0; i < want.points.size(); ++i) {
      const auto& g = got.points[reversed ? got.points.size() - 1 - i : i];
      if (std::fabs(want.points[i].first - g.first) > tolerance ||
          std::fabs(want.points[i].second - g.second) > tolerance)
        return false;
    }
    return true;
  };
  return near(false) || (want.what == "line" && near(true));
}

inline std::string DescribeElement(const Element& e) {
  std::string s = e.what + " [" + e.layer + "]";
  if (!e.text.empty()) s += " '" + e.text + "' at " + std::to_string(e.rotation) + "°";
  char at[64];
  for (const auto& p : e.points) {
    std::snprintf(at, sizeof at, " (%.6f %.6f)", p.first, p.second);
    s += at;
  }
  return s;
}

// The differences between what a drawing must hold and what came in: each
// wanted element matched once; empty when they agree.
inline std::string Compare(const std::vector<Element>& wanted, std::vector<Element> got, double tolerance) {
  std::string differences;
  for (const Element& want : wanted) {
    size_t k = 0;
    while (k < got.size() && !Matches(want, got[k], tolerance)) ++k;
    if (k == got.size()) {
      differences += "  missing: " + DescribeElement(want) + "\n";
      continue;
    }
    got.erase(got.begin() + static_cast<std::ptrdiff_t>(k));
  }
  for (const Element& extra : got) differences += "  extra: " + DescribeElement(extra) + "\n";
  return differences;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace sxf_sweep
