// Reading zip archives: listing entries and extracting them into the
// temporary folder, a given file or a given folder. What a reader extracts
// "to the temporary folder" goes into a fresh folder of the reader's own
// made under it (mode 0700, see ExtractFolder), so that nothing already in
// the temporary folder is overwritten, followed or deleted; that folder is
// removed whole when the reader is destroyed, unless its delete flag was
// cleared. Every reader writes at most QyUnzipSizeCap() bytes in all (an
// entry claiming more, or inflating to more, fails its extraction).
//
// Entry names are decoded from UTF-8 when the entry carries the UTF-8 flag
// and from code page 932 otherwise. Names come from outside: an entry whose
// name is absolute (leading separator or drive) or has a ".." component is
// never extracted (the extraction fails), so nothing is written outside the
// folder the name is joined to.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CFile;

class QyUnzip {
 public:
  explicit QyUnzip(int engineFlag = 0);
  virtual ~QyUnzip();
  QyUnzip(const QyUnzip&) = delete;
  QyUnzip& operator=(const QyUnzip&) = delete;

  // Closes the open archive, if any.
  virtual void Close();
  // Opens the archive and returns its entry count; with no entry (or on any
  // failure) nothing stays open and 0 comes back. The password (narrow text,
  // or null) is used when extracting.
  virtual int Open(const std::u16string& archivePath, const char* password = nullptr);
  // The same over an archive the caller has opened as a file; the file must
  // outlive the reader's use of it and is not closed by the reader.
  virtual int OpenEx(CFile* file, const char* password = nullptr);
  // Appends every entry name in archive order; the count appended, 0 when no
  // archive is open.
  virtual int GetEntryNames(std::vector<std::u16string>& names);
  // Extracts the first entry of that name (without regard to case) into the
  // reader's extraction folder; 1 with its path in pathOut, else 0. A name
  // ending in "/" makes a folder. A file of that name that cannot be replaced
  // gets a numbered name ("a-1.txt", ...).
  virtual int ExtractToTemp(const std::u16string& entryName, std::u16string& pathOut);
  // Extracts the first entry of that name to the target path, creating
  // missing folders; the target is the caller's and is not deleted later.
  virtual int ExtractEntry(const std::u16string& entryName, const std::u16string& targetPath);
  // Extracts every entry into the temporary folder, appending the paths;
  // with depth above 0, nested ".zip" files are extracted in turn.
  virtual int ExtractAllToTemp(std::vector<std::u16string>& pathsOut, int depth);
  // Extracts every entry into the folder (existing files overwritten); the
  // files are the caller's.
  virtual int ExtractAllTo(const std::u16string& folder, std::vector<std::u16string>& pathsOut,
                           int depth);
  // For an archive of exactly one entry: that entry extracted to the
  // temporary folder and opened (QyOpenMemFile); null otherwise. The caller
  // owns the file; the extracted file is deleted with the reader.
  virtual CFile* OpenEntryFile(const std::u16string& archivePath, const char* password = nullptr);

  // The reader's own folder under the temporary folder (ending in "/"),
  // made on the first extraction there; empty before. With the delete flag
  // cleared the folder is the caller's to remove (QyRemoveExtractFolder).
  const std::u16string& ExtractFolder() const { return m_extractFolder; }

  // 1 after construction; 0 keeps the extracted files after destruction.
  int m_deleteFlag = 1;
  int m_engineFlag = 0;
  // Files and folders this reader made in its extraction folder, in the
  // order they were made.
  std::vector<std::u16string> m_cleanupList;
  // Bytes this reader may still write (QyUnzipSizeCap() at construction).
  uint64_t m_bytesLeft = 0;

 private:
  int OpenHandle(void* handle, const char* password);
  bool FindEntry(const std::u16string& entryName);
  bool ExtractCurrentTo(const std::u16string& path);
  // The extraction folder, made when missing; empty when it cannot be made.
  const std::u16string& TempFolder();
  std::u16string CurrentName();
  void CleanUp();

  // Where the first entry of each name (case folded) lies in the archive,
  // made on the first look-up after Open, so that extracting every entry
  // by name reads the directory once and not once an entry.
  struct EntryIndex;

  void* m_handle = nullptr;  // the zip library's archive handle
  std::unique_ptr<EntryIndex> m_index;
  std::u16string m_extractFolder;
  std::string m_password;
  bool m_hasPassword = false;
};

// 1 when the entry name stays inside the folder it is joined to: not empty,
// no leading separator or drive, no ".." component ('/' and '\' both count).
int QyIsSafeEntryName(std::u16string_view name);

// The most bytes one reader writes in all, and the most one package reader
// (of workbooks) holds: the setting Archive/MaxExtractMegabytes in megabytes
// (1024 when unset, at least 1).
uint64_t QyUnzipSizeCap();

// Removes an extraction folder (ExtractFolder of a reader whose delete flag
// was cleared) with everything in it, never following links; only a folder
// whose name is that of an extraction folder directly in the temporary
// folder is touched. 1 when it is gone.
int QyRemoveExtractFolder(const std::u16string& folder);

// 1 when the path is an extraction folder or lies inside one.
int QyIsInExtractFolder(const std::u16string& path);

// The entry of a KMZ archive that holds its document, as the KMZ convention
// has it: "doc.kml" at the archive's root when there is one, else the first
// ".kml" entry at the root, else the first ".kml" entry anywhere (names
// compared without regard to case); -1 when the archive has none.
int QyKmzDocumentEntry(const std::vector<std::u16string>& names);
