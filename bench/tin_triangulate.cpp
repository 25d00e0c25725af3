// Triangulating random points (uniform over a 10 km square; 20,000 unless
// VELUNOR_BENCH_TIN_POINTS says otherwise) by the TIN builder's kernel beside
// Qhull (scipy.spatial.Delaunay, python3-scipy) in the same run, on the same
// points, each with its peak memory. The triangle counts must agree, and so
// must the triangles themselves.
//
// Ours is timed twice: the kernel alone (point grid, edge expansion and the
// sorted triangle table; the edge table is sorted when it is first read,
// which neither timing does) and the whole triangulation step of the
// builder, which adds the pass through a vector layer and back.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/support/peak_memory.h"
#include "bench_scratch.h"
#include "raster/tin/orv_tin.h"

namespace {

const long kPoints = BenchSize("VELUNOR_BENCH_TIN_POINTS", 20000);

const char kPeer[] = R"(import resource, sys, time
import numpy as np
from scipy.spatial import Delaunay
p = np.fromfile(sys.argv[1], dtype="<f8").reshape(-1, 2)
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
t = time.perf_counter()
d = Delaunay(p)
seconds = time.perf_counter() - t
after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
s = np.sort(d.simplices, axis=1).astype("<i4") + 1
s = s[np.lexsort((s[:, 2], s[:, 1], s[:, 0]))]
s.tofile(sys.argv[2])
print("qhull", len(s), seconds, (after - before) * 1024)
)";

void RemoveFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Fill(OrvTin& tin, const std::vector<double>& xy) {
  tin.ReleaseData(15);
  tin.ReservePoints(static_cast<int>(xy.size() / 2) + 1);
  for (size_t k = 0; k + 1 < xy.size(); k += 2) tin.AppendPoint(xy[k], xy[k + 1], 0);
}

}  // namespace

int main() {
  const std::string folder = BenchFolder();
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<double> unit(0.0, 10000.0);
  std::vector<double> xy(static_cast<size_t>(kPoints) * 2);
  for (double& v : xy) v = unit(random);
  // The builder sorts its points first: give both sides the sorted order.
  std::vector<std::array<double, 2>> sorted(static_cast<size_t>(kPoints));
  for (size_t k = 0; k < sorted.size(); ++k) sorted[k] = {xy[2 * k], xy[2 * k + 1]};
  std::sort(sorted.begin(), sorted.end());
  for (size_t k = 0; k < sorted.size(); ++k) xy[2 * k] = sorted[k][0], xy[2 * k + 1] = sorted[k][1];
  sorted = {};
  {
    std::ofstream out(folder + "/points.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(xy.data()), static_cast<std::streamsize>(xy.size() * sizeof(double)));
    std::ofstream script(folder + "/qhull.py");
    script << kPeer;
  }

  OrvTin tin;
  // The kernel alone, then the whole step with the layer pass.
  Fill(tin, xy);
  PeakMemory kernelPeak;
  auto start = std::chrono::steady_clock::now();
  tin.SortAndMergePoints();
  tin.BuildPointGrid();
  const int kernelOk = tin.TriangulateByEdgeExpansion();
  const double kernel = Seconds(start);
  const double memoryKernel = static_cast<double>(kernelPeak.Above());
  const int kernelTriangles = tin.GetTriangleCount();
  Fill(tin, xy);
  PeakMemory wholePeak;
  start = std::chrono::steady_clock::now();
  tin.SortAndMergePoints();
  tin.BuildPointGrid();
  const int wholeOk = tin.Triangulate();
  const double whole = Seconds(start);
  const double memoryWhole = static_cast<double>(wholePeak.Above());
  BenchRecordTime("tin_triangulate_kernel", kernel, static_cast<double>(kPoints));
  BenchRecordTime("tin_triangulate", whole, static_cast<double>(kPoints));

  std::printf("TIN triangulation of %ld uniform random points\n", kPoints);
  std::printf("  kernel:                %8.3f s  %8.1f MB  %d triangles%s\n", kernel, memoryKernel / 1048576.0,
              kernelTriangles, kernelOk ? "" : " (failed)");
  std::printf("  with the layer pass:  %8.3f s  %8.1f MB  %d triangles%s\n", whole, memoryWhole / 1048576.0,
              tin.GetTriangleCount(), wholeOk ? "" : " (failed)");

  const std::string command = "/usr/bin/python3 '" + folder + "/qhull.py' '" + folder + "/points.bin' '" + folder +
                              "/qhull.bin'";
  FILE* pipe = popen(command.c_str(), "r");
  char line[256] = {};
  const bool read = pipe && std::fgets(line, sizeof line, pipe);
  const bool peerOk = pipe && pclose(pipe) == 0 && read;
  if (!peerOk) {
    std::printf("  python3-scipy not available: the Qhull peer is skipped\n");
    RemoveFolder(folder);
    return kernelOk && wholeOk ? 0 : 1;
  }
  std::istringstream in(line);
  std::string key;
  long theirTriangles = 0;
  double theirSeconds = 0, theirMemory = 0;
  in >> key >> theirTriangles >> theirSeconds >> theirMemory;
  std::printf("  Qhull (scipy):         %8.3f s  %8.1f MB  %ld triangles\n", theirSeconds, theirMemory / 1048576.0,
              theirTriangles);
  std::printf("  ours take %.3f (kernel) and %.3f (with the layer pass) of Qhull's time (goal below 1)\n",
              kernel / theirSeconds, whole / theirSeconds);
  // The same triangles: the tin's table is sorted by its ascending corners,
  // and so is the peer's list.
  std::ifstream peerFile(folder + "/qhull.bin", std::ios::binary);
  bool same = static_cast<long>(tin.GetTriangleCount()) == theirTriangles;
  std::vector<int32_t> peer(static_cast<size_t>(theirTriangles) * 3);
  peerFile.read(reinterpret_cast<char*>(peer.data()), static_cast<std::streamsize>(peer.size() * sizeof(int32_t)));
  for (int i = 1; same && i <= tin.GetTriangleCount(); ++i) {
    const TinTriangle& t = tin.GetTriangles()[i];
    int32_t c[3] = {t.P[0], t.P[1], t.P[2]};
    std::sort(c, c + 3);
    const size_t at = static_cast<size_t>(i - 1) * 3;
    same = c[0] == peer[at] && c[1] == peer[at + 1] && c[2] == peer[at + 2];
  }
  std::printf("  triangles %s Qhull's\n", same ? "equal" : "DIFFER FROM");
  RemoveFolder(folder);
  return kernelOk && wholeOk && same ? 0 : 1;
}
