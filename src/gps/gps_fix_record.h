// GpsFixRecord: what is known of the current GPS epoch, filled from NMEA 0183
// sentences (GGA, GLL, RMC, VTG, ZDA, GSV and Trimble's PTNL,GGK) or directly
// by the other position sources. A receiver's burst of sentences collects in
// `flags` until the consumer has taken the position and clears the epoch.
//
// The field splitter keeps one cursor for the process, so ParseNmea is not
// re-entrant: call it from one thread (the user-interface thread).
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/qy_point.h"

// Sentence bits of GpsFixRecord::flags, and the result of a finished GSV group.
namespace gps_sentence {
constexpr int kGga = 1;
constexpr int kGll = 2;
constexpr int kRmc = 4;
constexpr int kVtg = 8;
constexpr int kZda = 16;
constexpr int kGgk = 32;
constexpr int kGsvComplete = 256;
// Failures of ParseNmea.
constexpr int kChecksumFailed = -1;
constexpr int kNoFix = -2;
}  // namespace gps_sentence

class GpsFixRecord {
 public:
  struct Satellite {
    int32_t prn = 0;
    int32_t elevation = 0;  // degrees
    int32_t azimuth = 0;    // degrees
    int32_t snr = 0;        // dB; 0 when not sent
  };

  int32_t flags = 0;
  _FPOINT pos;           // x longitude, y latitude (decimal degrees), z altitude in metres
  int32_t time = 0;      // UTC time of day as hhmmss
  int32_t year = 0, month = 0, day = 0;
  double speed = 0;      // km/h over ground
  double course = 0;     // degrees from true north
  int32_t quality = 0;   // the GGA/GGK quality digit; 1 after an RMC
  std::vector<Satellite> satellites;

  GpsFixRecord();
  // Clears flags, time, speed, course and quality; the date becomes today's.
  void Reset();
  // Clears flags and time; the date becomes today's. The rest stays.
  void ClearEpoch();
  // Parses one sentence (CR and/or LF at its end optional). The sentence's
  // bit, 256 for the last message of a GSV group, 0 for what is not taken,
  // kChecksumFailed or kNoFix; a failed sentence changes nothing.
  int ParseNmea(const char* sentence, int checkSum);
  // The local date-time of the record's date and time (days since
  // 1899-12-30); 0 for an impossible date.
  double FixTime() const;
  int HasTime() const { return (flags & 0x17) != 0; }
  int HasMotion() const { return (flags & 0x0C) != 0; }
  int HasFix() const { return (flags & 0x07) != 0; }

 private:
  void SetToday();
};

// NMEA angle ddmm.mmmm (or dddmm.mmmm) in decimal degrees.
double GpsNmeaDegrees(const char* text);
// The position of latitude and longitude fields with their hemispheres; false
// (position unchanged) unless each angle is digits, one point and digits and
// each hemisphere is one letter, N or S and E or W; false too for a
// latitude beyond 90, a longitude beyond 180 or minutes of 60 or more.
bool GpsNmeaPosition(const char* latitude, const char* north, const char* longitude, const char* east,
                     _FPOINT& position);
// Negated when the hemisphere text begins with "S" (latitude) or "W" (longitude).
double GpsNmeaLatitude(const char* value, const char* hemisphere);
double GpsNmeaLongitude(const char* value, const char* hemisphere);
// The field splitter: a non-null text starts a new line (which it changes in
// place), null continues it; the next field, or null at the end of the line.
char* GpsNmeaTokenize(char* text);
