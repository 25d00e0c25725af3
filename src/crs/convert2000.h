// Convert2000: the program's Tokyo-datum / JGD2000 conversion state: the
// grid read on demand from "TKY2JGD.par", its settings and the counts of
// converted points by grid result code.
#pragma once
#include <cstdint>
#include <string>

#include "crs/tokyo_jgd_grid.h"

class Convert2000 {
 public:
  Convert2000() = default;
  virtual ~Convert2000() = default;
  Convert2000(const Convert2000&) = delete;
  Convert2000& operator=(const Convert2000&) = delete;

  // Each returns the grid result code; a code above 0, or any code but
  // kTokyoJgdInvalidPoint while CountAll is set, counts as converted, else
  // as failed.
  virtual int TokyoToJgd(const _FPOINT& in, _FPOINT& out, int flag = 1);
  virtual int JgdToTokyo(const _FPOINT& in, _FPOINT& out, int flag = 1);

  void LoadSettings();
  // 1 when a grid is ready. Without a path: "TKY2JGD.par" in the program's
  // folder, else resolved against the settings file's folder and the search
  // folders. An unchanged file already loaded is not read again; after a
  // failed load no file is touched for 5000 ms.
  int LoadParameterFile(const std::u16string& path = std::u16string());

  TokyoJgdTable Grid;
  std::u16string Version;
  std::u16string LoadedPath;
  int64_t LoadedTime = 0;
  int CountAll = 0;
  int Converted = 0;
  int Failed = 0;
  int ResultCounts[10] = {};
  int CoordQP = 0, Keta = 0, DegKeta = 0, PrintInfo = 0;

  // Milliseconds of a monotonic clock; replaceable for tests.
  static uint64_t (*TickCount)();
  static uint64_t LastLoadFailure;

 private:
  int Count(int code);
};

// The one program-wide instance.
Convert2000& GetConvert2000();
