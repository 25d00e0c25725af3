// Curve helpers of the DXF reader: the object-to-world transform of DXF's
// arbitrary-axis rule, POLYLINE bulges into arc points, polyface edges into
// one line, and NURBS and uniform B-spline tessellation.
#pragma once
#include <vector>

#include "foundation/qy_point.h"

void DxfOcsToWcs(const _FPOINT& in, const _FPOINT& extrusion, _FPOINT& out);
// The same, leaving the point alone when the second axis degenerates.
void DxfOcsToWcsChecked(const _FPOINT& in, const _FPOINT& extrusion, _FPOINT& out);
// Bulge i belongs to the segment from vertex i to i + 1; 1 when the list was
// replaced by the expanded arcs.
int DxfExpandBulges(std::vector<_FPOINT>& vertices, const std::vector<double>& bulges);
// The visible edges of polyface faces (four vertex numbers each) chained into
// one line that replaces the vertices.
void DxfChainFaceEdges(std::vector<_FPOINT>& vertices, const std::vector<int>& faces);
// Appends the NURBS curve (degree, knots, weights) to out, about ten points
// per knot from its first parameter up to and including its last; control points
// are multiplied by their weights when the weights match them. Control
// points that the knot vector would take past the list's end are never read:
// the curve is then drawn as a uniform B-spline.
void DxfEvalNurbs(std::vector<_FPOINT>& controlPoints, std::vector<_FPOINT>& out, const std::vector<double>& knots,
                  const std::vector<double>& weights, int degree);
void DxfBasisFunctions(int order, double t, int span, const std::vector<double>& knots, double* out);
void DxfUniformBSpline(const std::vector<_FPOINT>& controlPoints, std::vector<_FPOINT>& out);
void DxfUniformBSplinePoint(double t, const std::vector<_FPOINT>& controlPoints, _FPOINT& out);
double DxfCubicBSplineKernel(double x);
