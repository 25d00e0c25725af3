// OrvBase: the base of every framework object. It gives each object an
// identity within its class, the id of its owner project, a title, a file
// path with a lock on that file, a password, a modification stamp from the
// process-wide change counter, four access thresholds and access flags, a
// status word, a deferred-load state and the virtual operations through which
// derived classes load and save themselves.
//
// Everything runs on the user-interface thread. The change counter is a
// plain process-wide value.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/orv_key_pair_fwd.h"

class CFile;
class QyFile;
class QyProgress;
class OrvBase;
class OrvSignList;
class OrvXmlWrite;
class OrvBaseParser;
class COXParserElement;
class QyMemFile;
class QyXmlObject;
struct OrvBlockEntry;
struct OrvBlockEntry16;

// The run-time class record of a framework class: its name and a factory
// that makes a default object (null for classes that cannot be created so).
struct OrvRuntimeClass {
  const char* className;
  OrvBase* (*create)();
};

// The project registered under an object id. The project module installs the
// finder at start-up; without one no project is found.
using OrvProjectFinder = OrvBase* (*)(int id);
// Installs the finder and answers the one installed before.
OrvProjectFinder OrvSetProjectFinder(OrvProjectFinder finder);
OrvBase* OrvFindProjectById(int id);

// The process-wide change counter (0 at start; the first modification stamps 1).
uint64_t OrvGetChangeCounter();

// The current local date and time as an OLE automation date (days since
// 30 December 1899).
double OrvCurrentOleDate();

class OrvBase {
 public:
  static const OrvRuntimeClass kRuntimeClass;

  OrvBase();
  virtual ~OrvBase();
  OrvBase(const OrvBase&) = delete;
  OrvBase& operator=(const OrvBase&) = delete;

  // Slot 0.
  virtual const OrvRuntimeClass* GetRuntimeClass() const;
  // Slots 3-7: owner project and identity.
  virtual OrvBase* GetOwnerProject() const;
  virtual void SetOwnerProject(OrvBase* project);
  virtual void SetOwnerProjectId(int id);
  virtual void SetObjectId(int id);
  virtual int GetObjectId() const;
  // Slots 8-13: paths.
  virtual std::u16string GetPathName();
  virtual void SetPathName(const char16_t* path);
  virtual void MakePathAbsolute(const std::u16string& baseFolder);
  virtual void MakePathRelative(const std::u16string& base);
  virtual std::u16string GetSecurityCopyPath() const;
  virtual std::u16string GetStoredPathName() const;
  // Slots 14-15: title. SetTitle answers 1 when the title changed.
  virtual std::u16string GetTitle() const;
  virtual int SetTitle(const char16_t* title);
  // Slots 16-19: password. GetPasswordA writes the console code page form
  // into the buffer and answers its length.
  virtual int GetPasswordA(char* buffer, int capacity) const;
  virtual std::u16string GetPassword() const;
  virtual void SetPassword(const char16_t* password, int options);
  virtual int GetPasswordOptions() const;
  // Slots 20-23: untitled flag and the watched file.
  virtual int IsUntitled() const;
  virtual void SetUntitled(int untitled);
  virtual int SetWatchedFile(const char16_t* path);
  virtual int IsWatchedFileChanged(const std::u16string& path) const;
  // Slots 24-31: modification.
  virtual int IsModified() const;
  virtual void SetModified(int modified);
  virtual void ClearModified();
  virtual uint32_t GetChangeCount() const;
  virtual int64_t GetTimeStamp() const;
  virtual void SetTimeStamp(int64_t seconds);
  virtual int GetAuxValue() const;
  virtual void SetAuxValue(int value);
  // Slots 32-41: access tests and flags. The setters answer the object, or
  // null when the user level does not allow the change.
  virtual int TestAccessA(int userLevel) const;
  virtual int TestAccessB(int userLevel) const;
  virtual OrvBase* SetAccessFlagA(int userLevel, int allow);
  virtual OrvBase* SetAccessFlagB(int userLevel, int allow);
  virtual int GetAccessFlags() const;
  virtual void SetAccessFlags(int userLevel, int flags);
  virtual int MeetsAccessLevel1(int userLevel) const;
  virtual int MeetsAccessLevel2(int userLevel) const;
  virtual int MeetsAccessLevel3(int userLevel) const;
  virtual int MeetsAccessLevel4(int userLevel) const;
  // Slots 42-46: the file lock (mode 0 none, 1 shared read, 2 exclusive).
  virtual int LockFile(int mode);
  virtual int UnlockFile();
  virtual int GetLockMode(int stored) const;
  virtual void SetLockModeValue(int mode);
  virtual int GetLockModeValue() const;
  // Slots 47-48: status.
  virtual int GetStatus() const;
  virtual void SetStatus(int status);
  // Slot 49: records a save in the edit-signature list (created on first
  // use); time 0 means now.
  virtual int AddSign(int64_t time, int newEntry);
  // Slots 50-51: the binary form; the base reads and writes nothing.
  virtual int LoadBinary(CFile* file, int* code, QyProgress* progress);
  virtual int SaveBinary(CFile* file, int* code, QyProgress* progress);
  // Slots 52-55: files by path. OpenFile reads the whole file (a protected
  // file under the object's password); SaveFileSafely writes "name-.ext"
  // beside the target (flags bit 0: the protected form), keeps the old file
  // as name$n.ext when a backup number is given, replaces the target in one
  // rename and carries the old file's mode and owner over. Codes: 100, 101,
  // 102, 111, 1005, 1015, 65637.
  virtual int OpenFile(const std::u16string& path, int* code, QyProgress* progress);
  virtual int SaveFile(const std::u16string& path, int* code, QyProgress* progress);
  virtual int SaveFileSafely(const std::u16string& path, int* backupNumber, int flags, int* code,
                             QyProgress* progress);
  virtual int SaveSecurityCopy(const char16_t* path, int* code, QyProgress* progress);
  // Slots 56-59: the XML reader's calls (see OrvBaseParser).
  virtual void OnXmlChildElement(COXParserElement* element, OrvBaseParser* parser);
  virtual int ReadXml(COXParserElement* element, OrvBaseParser* parser);
  virtual void OnXmlChildBegin(COXParserElement* element, OrvBaseParser* parser);
  virtual void OnXmlReadEnd(OrvBaseParser* parser);
  // Slots 60-61: reads the object from an XML file (length 0: the whole file).
  virtual int ReadXmlFile(CFile* file, uint32_t length, int options, CFile* messages);
  virtual int ReadXmlPath(const std::u16string& path, int unused, int options, CFile* messages);
  // Slot 62: writes the object's element; the base writes nothing.
  virtual int WriteXml(OrvXmlWrite* writer, int level, int options);
  // Slot 63: the XML object file (flags bit 0 UTF-16, bit 1 Shift_JIS, 0x100
  // "NoRenderParams", 0x200 "NoDispMode", 0x400 "NoSysPal").
  virtual int SaveXmlFile(const std::u16string& path, int* code, int options, int flags);
  // Slots 64-65, 67-68.
  virtual int GetLoadState() const;
  virtual void SetLoadState(int state);
  // Slot 66: loads an object in load state 1 from its path, resolved
  // against the owner project's path.
  virtual int LoadDeferred(int unused, QyProgress* progress);
  virtual int IsReadOnly() const;
  virtual void SetReadOnly(int readOnly);
  // Slot 69: creates the file and writes the object through slot 51 (flags
  // bit 0: slot 70); a failed write leaves no file.
  virtual int WriteToNewFile(const std::u16string& path, int flags, int* code, QyProgress* progress);
  // Whether the object's files hold a secret (a server password): such files
  // are written for their user alone (mode 0600), whatever mode the file
  // they replace had.
  virtual int HoldsSecrets() const;
  // Slots 70-71: the password-protected form: the block-file image (slot 51)
  // enciphered under the object's password, the enciphered edit-signature
  // list and a 16-byte trailer {int64 list length, "%6-al#*" and a zero}.
  // SaveProtected answers 1 or 0 with a code (1005 no password, 101 no file);
  // it leaves no target file after a failure. LoadProtected answers slot 50's
  // result for a protected file, 0 for a plain file (no trailer tag), -1 no
  // password, -2 the signature section does not read (wrong password or
  // damage), -4 digest mismatch (1015). Both keep the plain form in memory,
  // never in a file, so the -3 of a missing temporary file does not arise.
  virtual int SaveProtected(const std::u16string& path, int flags, int* code, QyProgress* progress);
  virtual int LoadProtected(QyFile* file, const char16_t* password, int unused, int* code,
                            QyProgress* progress);

  // Parameters (key list), named texts and blocks, id blocks, script text
  // and options, and their sub-blocks inside the class's block file.
  int SetParam(const char16_t* key, const char16_t* value);
  std::u16string GetParam(const char16_t* key, const char16_t* defaultValue = nullptr) const;
  int SetParamInt(const char16_t* key, int value);
  int GetParamInt(const char16_t* key, int defaultValue) const;
  int64_t GetParamInt64(const char16_t* key, int64_t defaultValue) const;
  int SetParamColor(const char16_t* key, uint32_t color);
  uint32_t GetParamColor(const char16_t* key, uint32_t defaultColor) const;
  int SetParamDouble(const char16_t* key, double value);
  double GetParamDouble(const char16_t* key, double defaultValue) const;
  std::u16string GetKeyPairCyript(const char16_t* key, const char16_t* defaultValue) const;
  void SetParamAndMemoLine(const char16_t* key, const char16_t* value);
  const OrvKeyList& GetKeyPairs() const { return m_keyList; }
  void CopyKeyPairs(const OrvKeyList& list);
  int WriteKeyListXml(OrvXmlWrite* writer, int level) const;
  int ReadKeyListXml(const COXParserElement* element);

  void SetNamedText(const char16_t* name, const char16_t* text);
  int GetNamedText(const char16_t* name, std::u16string* text) const;
  // The object takes the memory file (deleted at once for an invalid name).
  void SetNamedBlob(const char16_t* name, QyMemFile* blob);
  QyMemFile* GetNamedBlob(const char16_t* name) const;
  void SetIdBlob(int id, QyMemFile* blob);
  QyMemFile* GetIdBlob(int id) const;

  QyXmlObject* GetXmlObject() const { return m_xmlObject.get(); }
  // Takes the object; the current one is deleted when it differs.
  void SetXmlObject(QyXmlObject* object);
  int WriteXmlObjectBlock(CFile* file, OrvBlockEntry* entry, int64_t base) const;
  int ReadXmlObjectBlock(CFile* file, const OrvBlockEntry* entry, int64_t base);

  const std::u16string& GetScriptText() const { return m_scriptText; }
  int IsScriptExternal() const { return m_scriptExternal; }
  const std::u16string& GetScriptFileName() const { return m_scriptFileName; }
  void SetScriptFile(int external, const std::u16string& fileName) {
    m_scriptExternal = external;
    m_scriptFileName = fileName;
  }
  int GetScriptFlags() const { return m_scriptFlags; }
  // The script block, written and read at the file's position: a 160-byte
  // head, the text (or the file name of an external script) as a counted
  // text, then the options. The reader also takes the older 128-byte form.
  // An external script's name is resolved against base (a storing file or
  // its folder; none: the name as stored) with tryAbsoluteFirst as a
  // member's file is; with fetch given (a server object), the script is read
  // from the file fetch answers for the stored name instead (null: nothing
  // came; the caller's file is deleted here).
  int WriteScriptBlock(CFile* file) const;
  int ReadScriptBlock(CFile* file, const char16_t* base, std::u16string* storedName, int tryAbsoluteFirst,
                      const std::function<CFile*(const std::u16string& name)>& fetch = {});
  void SetScriptText(const char16_t* text, int flags);
  int GetScriptOption(int key) const;
  void SetScriptOption(int key, int value);

  int WriteAccessBlock(CFile* file, OrvBlockEntry* entry, int64_t base) const;
  int ReadAccessBlock(CFile* file, const OrvBlockEntry* entry, int64_t base);
  int WriteNamedTextsBlock(CFile* file, OrvBlockEntry* entry, int64_t base) const;
  int ReadNamedTextsBlock(CFile* file, const OrvBlockEntry* entry, int64_t base);
  int WriteNamedBlobsBlock(CFile* file, OrvBlockEntry* entry, int64_t base) const;
  int ReadNamedBlobsBlock(CFile* file, const OrvBlockEntry* entry, int64_t base);
  int WriteIdBlobsBlock(CFile* file, OrvBlockEntry* entry, int64_t base) const;
  int ReadIdBlobsBlock(CFile* file, const OrvBlockEntry* entry, int64_t base);
  int WriteParamsBlock(CFile* file, OrvBlockEntry* entry, int64_t base) const;
  int ReadParamsBlock(CFile* file, const OrvBlockEntry* entry, int64_t base);
  int ReadNamedTextsBlock16(CFile* file, const OrvBlockEntry16* entry, int64_t base);
  int ReadNamedBlobsBlock16(CFile* file, const OrvBlockEntry16* entry, int64_t base);
  int ReadIdBlobsBlock16(CFile* file, const OrvBlockEntry16* entry, int64_t base);
  int ReadParamsBlock16(CFile* file, const OrvBlockEntry16* entry, int64_t base);

  // Non-virtual members.
  static int IsValidObject(const OrvBase* object) { return object != nullptr; }
  int GetAccessOptions() const { return m_accessOptions; }
  void SetAccessOptions(int options) { m_accessOptions = options; }
  uint8_t GetAccessThreshold(int index) const { return m_accessThresholds[index]; }
  uint8_t GetAccessThreshold4() const { return m_accessThresholds[3]; }
  void SetAccessThreshold(int index, uint8_t level) { m_accessThresholds[index] = level; }
  const std::u16string& GetMemo() const { return m_memo; }
  void SetMemo(const std::u16string& memo) { m_memo = memo; }
  double GetTimeValue(int index) const { return index >= 0 && index < 4 ? m_timeValues[index] : 0; }
  void SetTimeValue(int index, double date);
  void SetCreateTime(double date) { SetTimeValue(0, date); }
  void SetLoadTime(double date) { SetTimeValue(1, date); }
  void SetSaveTime(double date) { SetTimeValue(2, date); }
  int GetDataVersion() const { return m_dataVersion; }
  void SetDataVersion(int version) { m_dataVersion = version; }
  int GetOpenedBackupNumber() const { return m_openedBackupNumber; }
  void SetOpenedBackupNumber(int number) { m_openedBackupNumber = number; }
  const std::u16string& GetOpenedFileName() const { return m_openedFileName; }
  void SetOpenedFileName(const std::u16string& name) { m_openedFileName = name; }
  void SetSecurityCopyPath(const std::u16string& path) { m_securityCopyPath = path; }
  int GetOwnerProjectId() const { return m_ownerProjectId; }
  QyFile* GetLockFile() const { return m_lockFile.get(); }
  OrvSignList* GetSignList() const { return m_signList.get(); }
  // Replaces the sign list by a copy of another (null removes it).
  void SetSignList(const OrvSignList* list);

 protected:
  std::u16string m_title;
  std::u16string m_watchedFileName;
  int64_t m_watchedFileTime = 0;
  int m_modified = 0;
  int m_untitled = 0;
  int m_lockMode = 0;
  std::unique_ptr<QyFile> m_lockFile;
  int m_dataVersion = 700;
  int m_openedBackupNumber = 0;
  std::u16string m_path;
  std::u16string m_openedFileName;
  std::u16string m_securityCopyPath;
  std::u16string m_password;
  int m_passwordOptions = 0;
  int m_objectId = 0;
  int m_ownerProjectId = 0;
  int m_status = 1;
  int m_accessFlags = 0;
  uint64_t m_changeCount = 0;
  int64_t m_timeStamp = 0;
  int m_auxValue = 0;
  double m_timeValues[4] = {0, 0, 0, 0};
  std::u16string m_memo;
  uint8_t m_accessThresholds[4] = {0, 0, 0, 0};
  int m_accessOptions = 0;
  int m_loadState = 0;
  int m_readOnly = 0;
  std::unique_ptr<OrvSignList> m_signList;
  OrvKeyList m_keyList;
  std::unique_ptr<QyXmlObject> m_xmlObject;
  std::map<std::u16string, std::u16string> m_namedTexts;
  std::map<std::u16string, std::unique_ptr<QyMemFile>> m_namedBlobs;
  std::map<int, std::unique_ptr<QyMemFile>> m_idBlobs;
  int m_scriptExternal = 0;
  std::u16string m_scriptFileName;
  std::u16string m_scriptText;
  int m_scriptFlags = 0;
  std::map<int, int> m_scriptOptions;

 private:
  void ReleaseLock();
};

// The operations that callers may ask of no object: null, empty or 0 for a
// null object, else the object's own answer.
OrvBase* OrvOwnerProjectOf(const OrvBase* object);
int OrvObjectIdOf(const OrvBase* object);
std::u16string OrvPathNameOf(OrvBase* object);
std::u16string OrvTitleOf(const OrvBase* object);
int OrvIsModified(const OrvBase* object);

// The file that the outermost OrvBase::OpenFile running on this thread reads
// (empty when none): the file that the objects being read came from, before
// they know their owners.
const std::u16string& OrvFileBeingOpened();

// How a safe save without a numbered backup removes the old file before the
// new one takes its place: 0 (the default) replaces it in the rename itself,
// any other value is handed to QyDeleteFile as its flags first.
extern int OrvReplacedFileMode;
class OrvReplacedFileModeScope {
 public:
  explicit OrvReplacedFileModeScope(int mode) : m_previous(OrvReplacedFileMode) { OrvReplacedFileMode = mode; }
  ~OrvReplacedFileModeScope() { OrvReplacedFileMode = m_previous; }
  OrvReplacedFileModeScope(const OrvReplacedFileModeScope&) = delete;
  OrvReplacedFileModeScope& operator=(const OrvReplacedFileModeScope&) = delete;

 private:
  int m_previous;
};

// The script text files of external scripts are read and written by the
// user-interface library, which installs these at start-up; without them an
// external script is stored inside the block and a script file is not read.
using OrvScriptFileReader = int (*)(const std::u16string& path, std::u16string* text, int* mode);
using OrvScriptFileWriter = int (*)(const std::u16string& path, const std::u16string& text, int mode);
// Decodes a script text file from the file's position (a server's copy).
using OrvScriptTextReader = int (*)(CFile* file, std::u16string* text, int* mode);
struct OrvScriptFileHooks {
  OrvScriptFileReader reader = nullptr;
  OrvScriptFileWriter writer = nullptr;
  OrvScriptTextReader textReader = nullptr;
};
// Installs the functions and answers those installed before.
OrvScriptFileHooks OrvSetScriptFileHooks(OrvScriptFileHooks hooks);
