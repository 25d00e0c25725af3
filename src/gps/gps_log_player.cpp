#include "gps/gps_log_player.h"

#include <algorithm>
#include <cstring>

#include "gps/gps_ctrl.h"
#include "platform/plat_utf8.h"

int GpsLogPlayPeriodMs(int speed, bool afterMove) { return (30 - speed) * (afterMove ? 100 : 50); }

int64_t GpsLogScrollTarget(int request, int64_t thumb, int64_t current, int64_t range) {
  int64_t target = current;
  switch (request) {
    case gps_scroll::kLineLeft: target = current - range / 100; break;
    case gps_scroll::kLineRight: target = current + range / 100; break;
    case gps_scroll::kPageLeft: target = current - range / 10; break;
    case gps_scroll::kPageRight: target = current + range / 10; break;
    case gps_scroll::kThumbPosition:
    case gps_scroll::kThumbTrack: target = thumb; break;
    case gps_scroll::kLeft: target = 0; break;
    case gps_scroll::kRight: target = range; break;
    default: break;
  }
  return std::clamp<int64_t>(target, 0, std::max<int64_t>(range, 0));
}

bool GpsLogPlayer::Open(const std::u16string& path) {
  Close();
  file_ = std::fopen(plat::ToUtf8(path).c_str(), "rb");
  if (file_ == nullptr) return false;
  std::fseek(file_, 0, SEEK_END);
  size_ = std::ftell(file_);
  std::fseek(file_, 0, SEEK_SET);
  return true;
}

void GpsLogPlayer::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

int64_t GpsLogPlayer::Position() const { return file_ != nullptr ? std::ftell(file_) : 0; }

void GpsLogPlayer::Seek(int64_t offset) {
  if (file_ != nullptr) std::fseek(file_, static_cast<long>(std::clamp<int64_t>(offset, 0, size_)), SEEK_SET);
}

bool GpsLogPlayer::Tick(const Post& post) {
  if (file_ == nullptr) return false;
  char buffer[kMaxLine + 1];
  for (int sent = 0; sent < kNmeaPerTick; ++sent) {
    if (std::fgets(buffer, sizeof buffer, file_) == nullptr) {
      Close();
      return false;
    }
    // The line end goes; a log written on Windows ends its lines with CR LF.
    size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') {
      --length;
      if (length > 0 && buffer[length - 1] == '\r') --length;
    }
    const std::string line(buffer, length);
    if (line.empty() || line[0] != '$') {
      post(!line.empty() && line[0] == '@' ? gps_line::kLogLine : gps_line::kGarminText, line);
      break;
    }
    post(gps_line::kNmeaChecked, line);
  }
  return true;
}
