// OrvBaseParser: the framework's streaming XML reader. It keeps a stack of
// target objects and routes each element to the current target: the begin
// of an element to slot 56 (where an owner may push the object that reads a
// child element), each completed child to slot 57 (a non-zero answer frees
// the element at once), and the end of an element to slot 59 of a target
// pushed at that depth (which is then popped) and slot 58 of the target
// below. The parser owns neither its targets nor the elements it hands out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/packed_dib.h"
#include "net/qy_xml_parser.h"

class OrvBase;

class OrvBaseParser : public QyXmlParserEx {
 public:
  // dropFlag: what a completed element answers when no target exists.
  explicit OrvBaseParser(int dropFlag = 1) : m_dropFlag(dropFlag) {}
  ~OrvBaseParser() override = default;

  void SetBasePath(const std::u16string& path) { m_basePath = path; }
  const std::u16string& GetBasePath() const { return m_basePath; }
  void SetOptions(int options) { m_options = options; }
  int GetOptions() const { return m_options; }

  // Pushes the object with the current depth.
  void PushTarget(OrvBase* target);
  OrvBase* GetTarget() const { return m_targets.empty() ? nullptr : m_targets.back(); }
  void PopTarget();
  int GetTargetCount() const { return static_cast<int>(m_targets.size()); }
  int GetCurrentDepth() const { return m_currentDepth; }

  // A file name of the document resolved against the base path's folder and
  // the search folders, as a full path.
  std::u16string ResolvePath(const std::u16string& name) const;
  // The bitmap named by a <BitmapFile> element's text (resolved as above),
  // opened by its extension: a new block owned by the caller, or null.
  PackedDib* ReadBitmapFile(const COXParserElement* element) const;

 protected:
  int OnElementBegin(COXParserElement* element, int depth) override;
  // The completion of an element (its whole content parsed).
  int OnElementParsed(COXParserElement* element, int depth) override;
  void OnElementEnd(COXParserElement* element, int depth) override;

 private:
  std::u16string m_basePath;
  std::vector<OrvBase*> m_targets;
  std::vector<int32_t> m_depths;
  int m_currentDepth = 0;
  int m_dropFlag = 1;
  int m_options = 0;
};
