#include "app/app_nmea_log_reader.h"

#include <memory>
#include <string>

#include "gps/gps_fix_record.h"
#include "mapview/map_gps_log_import.h"

namespace {

// The UTC time field of a GGA or RMC (field 1) or a GLL (field 5), as
// written; empty for any other sentence.
std::string EpochTime(const std::string& line) {
  if (line.size() < 7 || line[0] != '$') return {};
  const std::string kind = line.substr(3, 3);
  const int field = kind == "GGA" || kind == "RMC" ? 1 : kind == "GLL" ? 5 : -1;
  if (field < 0) return {};
  size_t at = 0;
  for (int i = 0; i < field; ++i) {
    at = line.find(',', at);
    if (at == std::string::npos) return {};
    ++at;
  }
  const size_t end = line.find_first_of(",*\r\n", at);
  return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// One fix record for the whole file: the sentences of an epoch add up, and
// the epoch's point is taken when a sentence of another time begins the
// next one, so that the altitude of its GGA and the date of its RMC are its
// own whichever came first.
class FixRecordReader : public MapNmeaReader {
 public:
  int ReadSentence(const std::string& line, GpsTracePoint* point) override {
    const std::string time = EpochTime(line);
    int ended = 0;
    if (open_ && !time.empty() && time != openTime_) ended = Finish(point);
    std::string sentence = line;
    const int kind = fix_.ParseNmea(sentence.c_str(), 1);
    if (kind != gps_sentence::kGga && kind != gps_sentence::kGll && kind != gps_sentence::kRmc) return ended;
    if (!fix_.HasFix()) return ended;
    open_ = true;
    if (!time.empty()) openTime_ = time;
    return ended;
  }

  int Finish(GpsTracePoint* point) override {
    if (!open_) return 0;
    open_ = false;
    point->lon = fix_.pos.x;
    point->lat = fix_.pos.y;
    point->alt = fix_.pos.z;
    point->time = fix_.HasTime() ? fix_.FixTime() : 0;
    return 1;
  }

 private:
  GpsFixRecord fix_;
  bool open_ = false;      // an epoch with a position awaits its end
  std::string openTime_;   // its UTC time as written
};

}  // namespace

std::unique_ptr<MapNmeaReader> MakeNmeaLogReader() { return std::make_unique<FixRecordReader>(); }


