#include "app/app_nmea_log_reader.h"

#include <memory>

#include "gps/gps_fix_record.h"
#include "mapview/map_gps_log_import.h"

namespace {

// One fix record for the whole file: the sentences of an epoch add up.
class FixRecordReader : public MapNmeaReader {
 public:
  int ReadSentence(const std::string& line, GpsTracePoint* point) override {
    std::string sentence = line;
    const int kind = fix_.ParseNmea(sentence.c_str(), 1);
    if (kind != gps_sentence::kGga && kind != gps_sentence::kGll && kind != gps_sentence::kRmc) return 0;
    if (!fix_.HasFix()) return 0;
    point->lon = fix_.pos.x;
    point->lat = fix_.pos.y;
    point->alt = fix_.pos.z;
    point->time = fix_.HasTime() ? fix_.FixTime() : 0;
    return 1;
  }

 private:
  GpsFixRecord fix_;
};

}  // namespace

std::unique_ptr<MapNmeaReader> MakeNmeaLogReader() { return std::make_unique<FixRecordReader>(); }


