#include "shapes/shape_identity.h"

#include <chrono>
#include <mutex>
#include <random>

uint64_t ShapeNewUid() {
  static std::mutex lock;
  static std::mt19937_64 engine{std::random_device{}()};
  std::lock_guard<std::mutex> guard(lock);
  uint64_t value = 0;
  while (value == 0) value = engine();
  return value;
}

int64_t ShapeNowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}
