// Reading a BIL elevation raster (".dem" with its ".HDR") into a mesh beside
// "gdal_translate -of MEM" reading the same file in the same run: 10,000 x
// 10,000 big-endian 16-bit heights, a tenth of them 0 (sea). The header
// carries GDAL's byte-order and pixel-type keys too, which our reader passes
// over. Ours and the peer alternate, three rounds; the summary gives min /
// median / max of the seconds and ours over the peer's (goal below 0.9), the
// same of the processor seconds (ours in process, the peer's as a child),
// and the mesh's smallest and largest heights beside GDAL's (its minimum
// counts the sea's 0). Then the whole process beside the whole process: this
// program started again to do nothing but the read (`--read FILE`, the mesh
// freed and the process ended as any reader's), three rounds alternating with
// gdal_translate, wall and processor seconds of each child.
//
// VELUNOR_BENCH_BIL_SIZE sets the side (default 10,000 times the benchmarks'
// scale).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "platform/plat_utf8.h"
#include "raster/mesh/orv_hmesh.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 3;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The first line a command prints, or "" when it prints none.
std::string RunLine(const std::string& command) {
  std::string line;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    if (std::fgets(buffer, sizeof buffer, pipe)) line = buffer;
    pclose(pipe);
  }
  return line.empty() ? "\n" : line;
}

// The raster and its header; the path of the ".dem".
std::string MakeBil(long side) {
  const std::string base = BenchFolder() + "/heights";
  {
    std::ofstream header(base + ".HDR", std::ios::binary);
    header << "BYTEORDER M\nLAYOUT BIL\nPIXELTYPE SIGNEDINT\nNROWS " << side << "\nNCOLS " << side
           << "\nNBANDS 1\nNBITS 16\nULXMAP 139.00005\nULYMAP 36.99995\nXDIM 0.0001\nYDIM 0.0001\n";
  }
  std::ofstream out(base + ".dem", std::ios::binary);
  std::mt19937 random(24);
  std::vector<unsigned char> row(static_cast<size_t>(side) * 2);
  for (long r = 0; r < side; ++r) {
    for (long c = 0; c < side; ++c) {
      // A slope with noise; every tenth cell of a run is sea.
      const int v = random() % 10 == 0 ? 0 : static_cast<int>((r + c) % 3000) - 200 + static_cast<int>(random() % 50);
      row[2 * c] = static_cast<unsigned char>((v >> 8) & 0xFF);
      row[2 * c + 1] = static_cast<unsigned char>(v & 0xFF);
    }
    out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
  }
  return base + ".dem";
}

}  // namespace

// The whole-process read: the file into a mesh, nothing else.
int ReadOnly(const char* dem) {
  OrvHMesh mesh;
  return mesh.ImportFile(plat::FromUtf8(dem)) ? 0 : 1;
}

// Seconds and processor seconds of one child process running `command`.
void TimeChild(const std::string& command, std::vector<double>& wall, std::vector<double>& cpu) {
  const double childCpu = BenchChildCpuSeconds();
  const auto began = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) std::printf("  %s failed\n", command.c_str());
  wall.push_back(Seconds(began));
  cpu.push_back(BenchChildCpuSeconds() - childCpu);
}

void PrintRounds(const char* what, const std::vector<double>& ours, const std::vector<double>& peer) {
  std::vector<double> ratios;
  for (size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / peer[i]);
  std::printf("  %s: ours %.3f / %.3f / %.3f s   gdal_translate -of MEM %.3f / %.3f / %.3f s   ours/peer %.2f / %.2f / "
              "%.2f (goal below 0.9)\n",
              what, *std::min_element(ours.begin(), ours.end()), Median(ours), *std::max_element(ours.begin(), ours.end()),
              *std::min_element(peer.begin(), peer.end()), Median(peer), *std::max_element(peer.begin(), peer.end()),
              *std::min_element(ratios.begin(), ratios.end()), Median(ratios),
              *std::max_element(ratios.begin(), ratios.end()));
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--read") return ReadOnly(argv[2]);
  const long side = BenchSize("VELUNOR_BENCH_BIL_SIZE", 10000);
  const std::string dem = MakeBil(side);
  const std::u16string wide = plat::FromUtf8(dem);
  std::printf("bench_hmesh_bil_read: a %ld x %ld BIL of 16-bit heights, three rounds (min / median / max)\n", side,
              side);
  std::vector<double> ours, peer, oursCpu, peerCpu;
  int32_t low = 0, high = 0;
  for (int round = 0; round < kRounds; ++round) {
    const double cpu = BenchCpuSeconds();
    const auto began = std::chrono::steady_clock::now();
    {
      OrvHMesh mesh;
      if (!mesh.ImportFile(wide)) std::printf("  our read failed\n");
      low = mesh.Min, high = mesh.Max;
    }
    ours.push_back(Seconds(began));
    oursCpu.push_back(BenchCpuSeconds() - cpu);
    const double childCpu = BenchChildCpuSeconds();
    const std::string command = "gdal_translate -q -of MEM '" + dem + "' mem > /dev/null 2>&1";
    const auto peerBegan = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) std::printf("  gdal_translate failed\n");
    peer.push_back(Seconds(peerBegan));
    peerCpu.push_back(BenchChildCpuSeconds() - childCpu);
  }
  std::vector<double> ratios;
  for (size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / peer[i]);
  std::printf("  ours %.3f / %.3f / %.3f s   gdal_translate -of MEM %.3f / %.3f / %.3f s   "
              "ours/peer %.2f / %.2f / %.2f (goal below 0.9)\n",
              *std::min_element(ours.begin(), ours.end()), Median(ours), *std::max_element(ours.begin(), ours.end()),
              *std::min_element(peer.begin(), peer.end()), Median(peer), *std::max_element(peer.begin(), peer.end()),
              *std::min_element(ratios.begin(), ratios.end()), Median(ratios),
              *std::max_element(ratios.begin(), ratios.end()));
  std::vector<double> cpuRatios;
  for (size_t i = 0; i < oursCpu.size(); ++i) cpuRatios.push_back(oursCpu[i] / peerCpu[i]);
  std::printf("  processor seconds: ours %.3f, peer %.3f (medians), ours/peer %.2f / %.2f / %.2f\n", Median(oursCpu),
              Median(peerCpu), *std::min_element(cpuRatios.begin(), cpuRatios.end()), Median(cpuRatios),
              *std::max_element(cpuRatios.begin(), cpuRatios.end()));
  {
    std::vector<double> oursWall, oursCpu2, peerWall, peerCpu2;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (int round = 0; round < kRounds; ++round) {
      TimeChild("'" + self + "' --read '" + dem + "'", oursWall, oursCpu2);
      TimeChild("gdal_translate -q -of MEM '" + dem + "' mem > /dev/null 2>&1", peerWall, peerCpu2);
    }
    PrintRounds("whole process", oursWall, peerWall);
    PrintRounds("whole process, processor seconds", oursCpu2, peerCpu2);
  }
  std::printf("  mesh heights %d to %d; GDAL's band: %s", low, high,
              RunLine("gdalinfo -mm '" + dem + "' 2>/dev/null | grep -i 'computed min/max'").c_str());
  BenchRecordTime("bil read", Median(ours), static_cast<double>(side) * side);
  std::error_code ignored;
  fs::remove_all(BenchFolder(), ignored);
  return 0;
}
