/*
 * Routes parse events to the topmost target object. Each handler records the depth before it calls
 * a target, so a target pushed during the call is tied to that element and leaves the stack when
 * the element ends.
 */
#include "core/orv_base_parser.h"

#include "core/orv_base.h"
#include "core/orv_xml_write.h"
#include "net/qy_xml_values.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"

void OrvBaseParser::PushTarget(OrvBase* target) {
  m_targets.push_back(target);
  m_depths.push_back(m_currentDepth);
}

void OrvBaseParser::PopTarget() {
  if (m_targets.empty()) return;
  m_targets.pop_back();
  m_depths.pop_back();
}

std::u16string OrvBaseParser::ResolvePath(const std::u16string& name) const {
  // The base path names a file; only its folder takes part.
  const QySplitPath parts(m_basePath);
  return plat::GetFullPathName(QyResolvePath(name, parts.GetFolder()));
}

PackedDib* OrvBaseParser::ReadBitmapFile(const COXParserElement* element) const {
  const OrvImageFileService* service = OrvGetImageFileService();
  if (element == nullptr || service == nullptr || service->openBitmapFile == nullptr) return nullptr;
  const std::u16string name = QyXmlElementText(element);
  if (name.empty()) return nullptr;
  return service->openBitmapFile(ResolvePath(name));
}

int OrvBaseParser::OnElementBegin(COXParserElement* element, int depth) {
  m_currentDepth = depth;
  if (OrvBase* target = GetTarget()) target->OnXmlChildElement(element, this);
  return 0;
}

int OrvBaseParser::OnElementParsed(COXParserElement* element, int depth) {
  m_currentDepth = depth;
  OrvBase* target = GetTarget();
  // Without a target, the flag given at construction decides the answer.
  return target ? target->ReadXml(element, this) : m_dropFlag;
}

void OrvBaseParser::OnElementEnd(COXParserElement* element, int depth) {
  m_currentDepth = depth;
  // A target pushed at depth 3 survives the end of a child at 4 and is popped when depth 3 ends.
  // It is told before the pop, while it is still current.
  if (!m_depths.empty() && m_depths.back() >= depth) {
    m_targets.back()->OnXmlReadEnd(this);
    PopTarget();
  }
  if (OrvBase* target = GetTarget()) target->OnXmlChildBegin(element, this);
}
