// Playback of a GPS log (the daily log, or any NMEA text file): its lines
// handed on to the GPS window at an adjustable pace, so that the map follows
// a recorded trip as if it were live. Lines beginning with "$" go on as NMEA
// sentences, lines beginning with "@" as log lines, all others as Garmin
// text lines (the kinds of gps_line).
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// The tick period for a speed of the trackbar (0..29): at start (×50 ms)
// and after the trackbar moved (×100 ms).
int GpsLogPlayPeriodMs(int speed, bool afterMove);

// Requests of the position scroll bar.
namespace gps_scroll {
constexpr int kLineLeft = 0, kLineRight = 1, kPageLeft = 2, kPageRight = 3, kThumbPosition = 4, kThumbTrack = 5,
              kLeft = 6, kRight = 7;
}
// The new position (in bytes) for a scroll request, clamped to 0..range.
int64_t GpsLogScrollTarget(int request, int64_t thumb, int64_t current, int64_t range);

class GpsLogPlayer {
 public:
  static constexpr int kNmeaPerTick = 20;
  static constexpr int kMaxLine = 3999;
  using Post = std::function<void(int kind, const std::string& line)>;

  GpsLogPlayer() = default;
  ~GpsLogPlayer() { Close(); }
  GpsLogPlayer(const GpsLogPlayer&) = delete;
  GpsLogPlayer& operator=(const GpsLogPlayer&) = delete;

  // Opens the file from its start; false when it cannot be read.
  bool Open(const std::u16string& path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  int64_t Size() const { return size_; }
  int64_t Position() const;
  // The next line read begins at the byte offset, possibly mid-line.
  void Seek(int64_t offset);

  // One tick: up to 20 NMEA lines and at most one line of another kind,
  // which ends the tick. At the end of the file it closes and answers false.
  bool Tick(const Post& post);

 private:
  std::FILE* file_ = nullptr;
  int64_t size_ = 0;
};
