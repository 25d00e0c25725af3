#include "platform/plat_sensor_compass.h"

#include <filesystem>
#include <fstream>

namespace {

// Heading channels in the order of preference.
constexpr const char* kChannels[] = {"in_rot_from_north_true_tilt_comp", "in_rot_from_north_magnetic_tilt_comp",
                                     "in_rot_from_north_true", "in_rot_from_north_magnetic"};

bool ReadNumber(const std::string& path, double* value) {
  std::ifstream in(path);
  return static_cast<bool>(in >> *value);
}

}  // namespace

int QySensorCompass::Find(const std::string& devicesFolder) {
  namespace fs = std::filesystem;
  rawPath_.clear();
  scalePath_.clear();
  std::error_code error;
  for (const fs::directory_entry& device : fs::directory_iterator(devicesFolder, error)) {
    for (const char* channel : kChannels) {
      const fs::path raw = device.path() / (std::string(channel) + "_raw");
      if (!fs::exists(raw, error)) continue;
      rawPath_ = raw.string();
      scalePath_ = (device.path() / (std::string(channel) + "_scale")).string();
      return 1;
    }
  }
  return 0;
}

int QySensorCompass::ReadHeading(double* degrees) const {
  double raw = 0, scale = 1;
  if (rawPath_.empty() || !ReadNumber(rawPath_, &raw)) return 0;
  if (!ReadNumber(scalePath_, &scale)) scale = 1;
  *degrees = raw * scale;
  return 1;
}
