// OrvBlockData: the base of the framework's small settings records. A record
// reads itself from a file given its byte length and writes itself at the
// file's position; the base adds loading and saving by path (the safe save
// goes through a temporary name beside the target) and copying by a write and
// read round trip through a memory file.
#pragma once
#include <cstdint>
#include <string>

class CFile;

class OrvBlockData {
 public:
  OrvBlockData() = default;
  virtual ~OrvBlockData() = default;

  // Reads the record from the file's current position; 1 on success.
  virtual int Read(CFile* file, uint64_t length) = 0;
  // Writes the record at the file's current position; the base writes nothing.
  virtual void Write(CFile* file) const;
  // Reads the record from the whole content of the file or address; 0 when
  // nothing can be opened (the record's Read is then not called).
  virtual int LoadFromFile(const std::u16string& path);
  // SaveToFileSafely without a backup number.
  virtual int SaveToFile(const std::u16string& path);
  // Writes to "name-.ext" beside the target, then puts it in the target's
  // place. With a backup number the old file is kept as name$n.ext (a number
  // of 0 is first set to the next free one). The target is replaced in one
  // rename, so it holds either the old or the new content at every moment.
  virtual int SaveToFileSafely(const std::u16string& path, unsigned* backupNumber);
  // Creates or overwrites the file and writes the record; 0 when the file
  // cannot be created or a write fails.
  virtual int WriteToFile(const std::u16string& path);

  // Copies any record of the same class through a write and read round trip;
  // answers what the read answers.
  int CopyFrom(const OrvBlockData& source);

 protected:
  OrvBlockData(const OrvBlockData&) = default;
  OrvBlockData& operator=(const OrvBlockData&) = default;
};

// The temporary name of a safe save: the target with "-" inserted before its
// extension (a.dat gives a-.dat in the same folder).
std::u16string OrvSafeSaveTempName(const std::u16string& path);

// Keeps the file at target also under the backup name without taking it
// away from the target name (a hard link; where the file system has none,
// a rename, after which the target is missing until the new file takes its
// place). False when neither works.
bool OrvKeepBackupCopy(const std::u16string& target, const std::u16string& backup);
