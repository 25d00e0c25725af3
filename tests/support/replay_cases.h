// Replays the inputs kept in a folder of cases (the fuzzers' findings and
// seeds) through a reader: each file's bytes are handed to run. Answers the
// number of files replayed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

template <class Run>
int ReplayCases(const std::filesystem::path& folder, Run run) {
  int files = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(item.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    run(bytes.data(), bytes.size());
    ++files;
  }
  return files;
}
