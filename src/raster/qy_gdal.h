// QyGDAL: runs the command-line tools of an installed GDAL (gdal_translate,
// ogr2ogr) as processes of their own, from an argument vector, with the
// environment the installation needs and their output captured.
//
// Settings of section "GDAL": "Root" the installation's folder ("Conda":
// run the tools through "conda run"; empty: the tools on the search path as
// they are, which is where Debian's gdal-bin puts them); "OpCommon" options
// for every tool and "OpMVTtoGeoJSON" options for the vector-tile
// conversion, each split into words by the shell's rules (no shell runs).
#pragma once
#include <string>
#include <vector>

// Sets the variables an installation in `root` (ending in '/') needs for
// the whole process: SDK_ROOT, GDAL_DATA, GEOTIFF_CSV, GDAL_DRIVER_PATH,
// PROJ_LIB, PYTHONPATH, and with `searchPath` the root in front of PATH.
void QySetGdalEnvironment(const std::string& root, bool searchPath);

class QyGDAL {
 public:
  // Run flags.
  static constexpr int kCapture = 0x100;       // capture output and error, wait for the end
  static constexpr int kHighPriority = 0x200;  // above-normal priority, wait for the end

  QyGDAL();
  virtual ~QyGDAL();

  // Finds the installation and probes it by starting ogr2ogr; 1 when ready.
  int Locate();
  int IsReady() const { return m_ready; }

  // Starts the tool with the arguments (and the common options); a time-out
  // above 0 kills a tool that runs longer. 1 when it started; without
  // kCapture or kHighPriority it is not waited for.
  int RunTool(const std::u16string& tool, const std::vector<std::u16string>& arguments, int flags, int timeoutMs);
  // RunTool on a worker thread while the caller waits; -9999 when the thread
  // cannot be made.
  int RunToolWithProgress(const std::u16string& tool, const std::vector<std::u16string>& arguments, int flags,
                          int timeoutMs);

  // The conversions; each answers RunToolWithProgress's answer.
  int ToJpeg2000(const std::u16string& source, const std::u16string& destination, int flags,
                 const std::u16string& extraOptions);
  int ToPixelInterleaved(const std::u16string& source, const std::u16string& destination, int flags);
  int Reproject(const std::u16string& source, const std::u16string& destination, int flags);
  // Deletes the destination first. Flags: bit 31 with the source EPSG code
  // in bits 16..30, else 0x10 (from Web Mercator, assigned JGD2011), 0x20
  // (JGD2011 as it is), otherwise from Web Mercator transformed to JGD2011.
  int ConvertToGeoJson(const std::u16string& source, const std::u16string& destination, int flags);
  // `gdalinfo -json` of a raster file (given as an absolute path): 1 with
  // the description's text when the tool ended well.
  int DescribeRaster(const std::u16string& path, std::string* json);

  // The captured output of the last run (its first 4095 bytes), or the
  // error text of a failed start.
  const std::u16string& GetToolOutput() const { return m_output; }
  // The exit code of the last run that was waited for (-1 otherwise) and
  // whether it was killed at its time limit.
  int GetExitCode() const { return m_exitCode; }
  bool TimedOut() const { return m_timedOut; }
  // The argument vector of the last run, program first.
  const std::vector<std::string>& GetLastCommand() const { return m_command; }
  int IsConda() const { return m_conda; }

 private:
  std::u16string m_output;
  std::vector<std::string> m_commonOptions;
  std::vector<std::string> m_geoJsonOptions;
  std::vector<std::string> m_command;
  int m_exitCode = -1;
  bool m_timedOut = false;
  int m_conda = 0;
  int m_ready = 0;
  size_t m_outputLimit = 4095;  // bytes of output kept
};
