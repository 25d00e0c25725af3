// Survey-like GeoJSON features for the GeoJSON benchmarks: points with five
// properties, every tenth feature a line of three vertices.
#pragma once
#include <cstdio>
#include <random>

// Writes feature i (with its leading comma after the first) into the
// buffer; the number of bytes written.
inline int BenchGeoJsonFeature(char* buffer, size_t size, long i, std::mt19937& random) {
  const double x = 139 + (random() % 1000000) / 1e6, y = 35 + (random() % 1000000) / 1e6;
  if (i % 10 == 0)
    return std::snprintf(buffer, size,
                         R"(%s{"type":"Feature","properties":{"id":%ld,"kind":"道路","width":%.2f},)"
                         R"("geometry":{"type":"LineString","coordinates":[[%.6f,%.6f],[%.6f,%.6f],[%.6f,%.6f]]}})",
                         i ? "," : "", i, (random() % 1000) / 100.0, x, y, x + 0.001, y, x + 0.001, y + 0.001);
  return std::snprintf(buffer, size,
                       R"(%s{"type":"Feature","properties":{"id":%ld,"name":"測点%ld","kind":"電柱",)"
                       R"("height":%.3f,"checked":%s},"geometry":{"type":"Point","coordinates":[%.6f,%.6f]}})",
                       i ? "," : "", i, i, (random() % 100000) / 1000.0, i % 2 ? "true" : "false", x, y);
}
