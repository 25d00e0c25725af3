/*
 * Turns DXF geometry into plain vertex lists: entity coordinates into world coordinates, bulged
 * segments into arcs, face edges into one chain, and spline control points into points on the
 * curve. The functions keep no state between calls, but several rewrite the vectors they are
 * given. For splines, DxfEvalNurbs walks the knot range and asks DxfBasisFunctions for the blend
 * at each step, falling back to DxfUniformBSpline when the knot count does not suit the control
 * points.
 */
#include "exchange/cad/dxf_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/qy_curve_fit.h"

namespace {

// Sizes the basis tables below. DxfEvalNurbs clamps its order to this; a direct caller of
// DxfBasisFunctions must keep within it.
constexpr int kMaxOrder = 10;

// Builds the x and y axes that belong to extrusion n by cross products, then sums the axes
// weighted by the point's coordinates. With n = (0, 0, -1) the axes are (-1, 0, 0) and (0, 1, 0),
// so (2, 3, 1) becomes (-2, 3, -1). n itself is not normalised, so its length scales the z part.
void OcsToWcs(const _FPOINT& in, const _FPOINT& n, _FPOINT& out, bool checked) {
  if (n.x == 0 && n.y == 0 && n.z == 0) {
    out = in;
    return;
  }
  // Close to the z axis, a cross product with z would be nearly zero in length and give no steady
  // direction, so the y axis is used there instead.
  _FPOINT ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? _FPOINT(n.z, 0, -n.x) : _FPOINT(-n.y, n.x, 0);
  const double lx = std::sqrt(ax.x * ax.x + ax.y * ax.y + ax.z * ax.z);
  if (lx == 0) {
    out = in;
    return;
  }
  ax.x /= lx;
  ax.y /= lx;
  ax.z /= lx;
  _FPOINT ay(n.y * ax.z - n.z * ax.y, n.z * ax.x - n.x * ax.z, n.x * ax.y - n.y * ax.x);
  const double ly = std::sqrt(ay.x * ay.x + ay.y * ay.y + ay.z * ay.z);
  // The only place where the two public forms differ: the checked one gives the point back
  // unchanged, the other goes on with a zero y axis.
  if (ly == 0) {
    if (checked) {
      out = in;
      return;
    }
  } else {
    ay.x /= ly;
    ay.y /= ly;
    ay.z /= ly;
  }
  // The copy lets in and out be the same object; otherwise writing out.x would spoil the two sums
  // after it.
  const _FPOINT p = in;
  out.x = ax.x * p.x + ay.x * p.y + n.x * p.z;
  out.y = ax.y * p.x + ay.y * p.y + n.y * p.z;
  out.z = ax.z * p.x + ay.z * p.y + n.z * p.z;
}

// Edges are joined by their 1-based vertex numbers, not by position: coinciding vertices with
// different numbers do not connect.
struct SegLine {
  int from, to;
  _FPOINT fromPoint, toPoint;
};

}  // namespace

void DxfOcsToWcs(const _FPOINT& in, const _FPOINT& extrusion, _FPOINT& out) { OcsToWcs(in, extrusion, out, false); }
void DxfOcsToWcsChecked(const _FPOINT& in, const _FPOINT& extrusion, _FPOINT& out) {
  OcsToWcs(in, extrusion, out, true);
}

// bulges[j - 1] bends the segment from vertex j - 1 to vertex j. Only segments between neighbours
// in the list are expanded, not one from the last vertex back to the first. An answer of 0 means
// the vertices were left as they were.
int DxfExpandBulges(std::vector<_FPOINT>& vertices, const std::vector<double>& bulges) {
  const size_t count = vertices.size();
  if (count < 2 || bulges.size() < count - 1) return 0;
  if (std::all_of(bulges.begin(), bulges.end(), [](double b) { return b == 0; })) return 0;
  std::vector<_FPOINT> out{vertices[0]};
  std::vector<_FPOINT> arc;
  for (size_t j = 1; j < count; ++j) {
    const double b = bulges[j - 1];
    const _FPOINT& P = vertices[j - 1];
    const _FPOINT& Q = vertices[j];
    if (b == 0) {
      out.push_back(Q);
      continue;
    }
    const _FPOINT d((Q.x - P.x) / 2, (Q.y - P.y) / 2, (Q.z - P.z) / 2);
    const _FPOINT M((P.x + Q.x) / 2, (P.y + Q.y) / 2, (P.z + Q.z) / 2);
    // The arc's middle point lies off the chord's middle by the bulge times half the chord, to the
    // right of P to Q. From (0, 0) to (2, 0) with bulge 1 it is (1, -1), a half circle.
    const _FPOINT S(M.x + b * d.y, M.y - b * d.x, M.z - b * d.z);
    int orientation = kQyArcFollowPoints;  // each bulge arc runs from P to Q
    QyArcThrough3Points(P, S, Q, 32, arc, orientation);
    // The arc's first point is P, which is already in the list, so it is skipped.
    out.insert(out.end(), arc.begin() + (arc.empty() ? 0 : 1), arc.end());
  }
  vertices.swap(out);
  return 1;
}

// Replaces the vertices by one chain grown from the first usable edge; edges that do not connect
// to it are left out. Faces are groups of four vertex numbers, and a triangle written 1, 2, 3, 3
// yields 1, 2, 3, 1. If no edge is usable, the list ends up empty.
void DxfChainFaceEdges(std::vector<_FPOINT>& vertices, const std::vector<int>& faces) {
  if (faces.size() < 2) return;
  std::vector<_FPOINT> points;
  points.swap(vertices);
  const int vertexCount = static_cast<int>(points.size());
  std::vector<SegLine> edges;
  for (size_t f = 0; f + 4 <= faces.size(); f += 4) {
    for (int k = 0; k < 4; ++k) {
      const int s = faces[f + k], e = faces[f + (k + 1) % 4];
      const int as = std::abs(s), ae = std::abs(e);
      if (as != ae && as <= vertexCount && ae <= vertexCount && s > 0 && e > 0)
        edges.push_back({as, ae, points[as - 1], points[ae - 1]});
    }
  }
  if (edges.empty()) return;
  SegLine current = edges.front();
  edges.erase(edges.begin());
  vertices.push_back(current.fromPoint);
  const int head = current.from;
  int tail = current.to;
  _FPOINT far = current.toPoint;
  for (;;) {
    vertices.push_back(far);
    auto it = std::find_if(edges.begin(), edges.end(), [&](const SegLine& e) { return e.from == tail || e.to == tail; });
    if (it == edges.end()) break;
    if (it->from == tail) {
      tail = it->to;
      far = it->toPoint;
    } else {
      tail = it->from;
      far = it->fromPoint;
    }
    // Each edge is used once, which also guarantees that the loop ends.
    edges.erase(it);
  }
  // The tail can go no further, so the remaining edges extend the chain backwards from its first
  // vertex.
  int front = head;
  for (;;) {
    auto it = std::find_if(edges.begin(), edges.end(), [&](const SegLine& e) { return e.from == front || e.to == front; });
    if (it == edges.end()) break;
    if (it->from == front) {
      vertices.insert(vertices.begin(), it->toPoint);
      front = it->to;
    } else {
      vertices.insert(vertices.begin(), it->fromPoint);
      front = it->from;
    }
    edges.erase(it);
  }
}

double DxfCubicBSplineKernel(double x) { return QyCubicBSplineKernel(x); }

void DxfUniformBSplinePoint(double t, const std::vector<_FPOINT>& cp, _FPOINT& out) {
  out = QyUniformBSplinePoint(t, cp);
}

void DxfUniformBSpline(const std::vector<_FPOINT>& cp, std::vector<_FPOINT>& out) {
  const int m = static_cast<int>(cp.size());
  if (m == 0) return;
  // Starts one unit before the first control point and runs one past the last; four points give
  // about 51 samples, appended to out.
  for (double t = -1; t <= m; t += 0.1) {
    _FPOINT p;
    DxfUniformBSplinePoint(t, cp, p);
    out.push_back(p);
  }
}

// Cox-de Boor recursion, row by row. out needs room for order values, and out[i] weighs control
// point span - order + 1 + i. For order 2, knots 0, 0, 1, 1, span 1 and t = 0.25 it gives 0.75 and
// 0.25.
void DxfBasisFunctions(int order, double t, int span, const std::vector<double>& knots, double* out) {
  double table[kMaxOrder][kMaxOrder + 1] = {};
  const int n = static_cast<int>(knots.size());
  auto knot = [&](int i) { return i >= 0 && i < n ? knots[i] : 0.0; };
  // Row r holds the r + 1 basis values of degree r that are non-zero on the span.
  table[0][0] = 1;
  for (int r = 1; r < order; ++r) {
    for (int i = 0; i <= r; ++i) {
      const int a = span - r + i;  // first knot of this basis function
      double value = 0;
      const double left = i > 0 ? table[r - 1][i - 1] : 0;
      const double right = i < r ? table[r - 1][i] : 0;
      const double d1 = knot(a + r) - knot(a);
      const double d2 = knot(a + r + 1) - knot(a + 1);
      // Repeated knots make the interval zero wide; its term then counts as zero instead of
      // dividing by zero.
      if (d1 != 0) value += (t - knot(a)) / d1 * left;
      if (d2 != 0) value += (knot(a + r + 1) - t) / d2 * right;
      table[r][i] = value;
    }
  }
  for (int i = 0; i < order; ++i) out[i] = table[order - 1][i];
}

void DxfEvalNurbs(std::vector<_FPOINT>& cp, std::vector<_FPOINT>& out, const std::vector<double>& knots,
                  const std::vector<double>& weights, int degree) {
  const int k = std::clamp(degree + 1, 2, kMaxOrder);
  const int n = static_cast<int>(knots.size());
  const int m = static_cast<int>(cp.size());
  // A knot list longer than control points plus order would reach past the
  // control points: such a curve is drawn as the uniform B-spline instead.
  if (n < k || n > m + k) {
    DxfUniformBSpline(cp, out);
    return;
  }
  // Weights count only when there is one for each control point. The points are then multiplied in
  // place, so the caller's cp no longer holds the original positions.
  const bool weighted = weights.size() == cp.size();
  if (weighted) {
    for (int i = 0; i < m; ++i) {
      cp[i].x *= weights[i];
      cp[i].y *= weights[i];
      cp[i].z *= weights[i];
    }
  }
  // The curve is defined from knot k - 1 to knot n - k. A cubic with knots 0, 0, 0, 0, 1, 1, 1, 1
  // runs from 0 to 1 in steps of 0.0125.
  const double t0 = knots[k - 1], t1 = knots[n - k];
  const double step = (t1 - t0) * 0.1 / n;
  if (!(step > 0)) return;
  double basis[kMaxOrder];
  // The last non-empty span: where the curve's end is evaluated, as the
  // limit of its last piece.
  int lastSpan = n - k;
  for (int s = n - k - 1; s >= k - 1; --s) {
    if (knots[s] < knots[s + 1]) {
      lastSpan = s;
      break;
    }
  }
  bool ended = false;
  for (double t = t0; !ended; t += step) {
    if (!(t < t1)) {
      // The steps end with the parameter's end itself.
      t = t1;
      ended = true;
    }
    // Spans are half-open, so none of them contains t1; the end point needs the span found
    // beforehand.
    int j = ended ? lastSpan : n - k;
    for (int s = k - 1; !ended && s <= n - k - 1; ++s) {
      if (knots[s] <= t && t < knots[s + 1]) {
        j = s;
        break;
      }
    }
    DxfBasisFunctions(k, t, j, knots, basis);
    _FPOINT p;
    double w = 0;
    for (int i = 0; i < k; ++i) {
      const int index = j - k + 1 + i;
      if (index < 0 || index >= m) continue;
      p.x += basis[i] * cp[index].x;
      p.y += basis[i] * cp[index].y;
      p.z += basis[i] * cp[index].z;
      if (weighted) w += basis[i] * weights[index];
    }
    // Dividing by the blended weight undoes the multiplication of the control points.
    if (weighted && w != 0) {
      p.x /= w;
      p.y /= w;
      p.z /= w;
    }
    out.push_back(p);
  }
}
