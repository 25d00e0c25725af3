// QyRegistry: a registry of keys and values held in memory for the run, in
// place of the system registry, for the workspace state of the window kit.
// Keys are reached by paths of backslash-separated names, compared without
// regard to case; keys and values keep the order in which they were made.
// One process-wide root holds the tree, so that what one registry object
// wrote is seen by the next until the process ends. Nothing is saved. The
// tree has no lock: it belongs to the window thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct QYREG_VALUE {
  enum Kind : std::int32_t { kNone = 0, kInteger = 1, kText = 2, kBytes = 3 };
  std::int32_t id = 0;
  std::u16string name;
  std::int32_t kind = kNone;
  std::int32_t integer = 0;
  std::u16string text;
  std::vector<std::uint8_t> bytes;
};

class QyRegKey {
 public:
  explicit QyRegKey(const std::u16string& name = u"", std::int32_t userValue = 0);
  virtual ~QyRegKey();
  QyRegKey(const QyRegKey&) = delete;
  QyRegKey& operator=(const QyRegKey&) = delete;

  QyRegKey* FindKey(const std::u16string& path);
  // Makes the missing keys; the last one is reused only with reuse set.
  QyRegKey* CreateKey(const std::u16string& path, int reuse);
  QYREG_VALUE* FindValue(const std::u16string& path);
  // Makes the missing keys; the value is reused only with reuse set, else a
  // new empty one is appended. Null for a path without a component.
  QYREG_VALUE* GetValue(const std::u16string& path, int reuse);
  int DeleteKey(const std::u16string& path);
  int DeleteValue(const std::u16string& path);
  int ListValueNames(std::vector<std::u16string>& names) const;
  int ListSubKeyNames(std::vector<std::u16string>& names) const;

  int WriteInt(const std::u16string& path, std::int32_t value);
  int WriteText(const std::u16string& path, const std::u16string& value);
  // A null pointer answers 0 before anything is made; a length of 0 or less
  // leaves the value's block empty.
  int WriteBytes(const std::u16string& path, const std::uint8_t* data, std::int32_t length);
  int ReadInt(const std::u16string& path, std::int32_t* value);
  int ReadText(const std::u16string& path, std::u16string* value);
  // A copy of the bytes in a new block of length + 1 bytes that the caller
  // frees with free(), or null and 0.
  int ReadBytes(const std::u16string& path, std::uint8_t** data, std::int32_t* length);

  std::int32_t Id() const { return id_; }
  const std::u16string& Name() const { return name_; }
  QyRegKey* Parent() const { return parent_; }
  std::int32_t UserValue() const { return userValue_; }

 private:
  // The key that holds the last component of the path (made when make is
  // set), and that component; null for a path without one.
  QyRegKey* Holder(const std::u16string& path, bool make, std::u16string* last);
  QyRegKey* Child(const std::u16string& name) const;

  std::int32_t id_;
  std::vector<std::unique_ptr<QYREG_VALUE>> values_;
  std::vector<std::unique_ptr<QyRegKey>> subkeys_;
  QyRegKey* parent_ = nullptr;
  std::u16string name_;
  std::int32_t userValue_;
};

class QyRegistry {
 public:
  explicit QyRegistry(bool readOnly = false);
  virtual ~QyRegistry();
  // What the window kit's run-time class makes.
  static QyRegistry* CreateObject();
  // The process-wide root key.
  static QyRegKey& Root();

  virtual int ReadKeyValues(std::vector<std::u16string>& names);
  virtual int VerifyKey(const std::u16string& path);
  virtual int VerifyValue(const std::u16string& path);
  virtual int CreateKey(const std::u16string& path);
  virtual int Open(const std::u16string& path);
  virtual void Close();
  virtual int DeleteValue(const std::u16string& name);
  virtual int DeleteKey(const std::u16string& path, int admin);
  virtual int WriteBytes(const std::u16string& name, const std::uint8_t* data, std::int32_t length);
  virtual int Write8Bytes(const std::u16string& name, const void* eightBytes);
  virtual int Write(const std::u16string& name, const std::u16string& value);
  virtual int Write(const std::u16string& name, std::int32_t value);
  virtual int Write(const std::u16string& name, std::uint32_t value);
  virtual int ReadBytes(const std::u16string& name, std::uint8_t** data, std::int32_t* length);
  virtual int Read8Bytes(const std::u16string& name, void* eightBytes);
  virtual int Read(const std::u16string& name, std::u16string* value);
  virtual int Read(const std::u16string& name, std::int32_t* value);
  virtual int Read(const std::u16string& name, std::uint32_t* value);
  virtual int ReadSubKeys(std::vector<std::u16string>& names);

  bool ReadOnly() const { return readOnly_; }
  QyRegKey* CurrentKey() const { return current_; }

 private:
  bool Writable() const { return !readOnly_ && current_ != nullptr; }
  bool readOnly_;
  QyRegKey* current_ = nullptr;
  QyRegKey* root_;
};
