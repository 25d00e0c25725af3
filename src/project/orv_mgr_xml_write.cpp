// The project's XML form, writing: the <OrvProject> element with its members'
// own elements, the folder trees of layers and tables, the script and the
// background projects. The writer reads the open project and changes
// nothing of it: display modes are written from copies whose per-layer
// records are emptied, and the current layer is looked up, not repaired.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_text_coder.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "net/net_bytes.h"
#include "net/net_connect_params.h"
#include "net/qy_xml_write.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/orv_mgr_xml.h"
#include "project/orv_nesting_scope.h"
#include "project/orv_print_info_member.h"
#include "project/orv_project_wai.h"
#include "project/orv_sketch_codec.h"
#include "project/project_file_layout.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "raster/orv_wai.h"
#include "raster/waline/orv_waline.h"
#include "raster/tin/orv_tin.h"
#include "render/symbology/render_params.h"

namespace {

// Writers inside <OrvPictures> and inside <AreaMap> at this moment; each
// part stops at five, so nested projects end after five levels.
int g_pictureDepth = 0;
int g_areaMapDepth = 0;
constexpr int kMaxNesting = 5;


class OptionScope {
 public:
  OptionScope(OrvXmlWrite* writer, const char16_t* name, int value)
      : m_writer(writer), m_name(name), m_previous(writer->GetOption(name)) {
    writer->SetOption(m_name, value);
  }
  ~OptionScope() { m_writer->SetOption(m_name, m_previous); }
  OptionScope(const OptionScope&) = delete;
  OptionScope& operator=(const OptionScope&) = delete;

 private:
  OrvXmlWrite* m_writer;
  std::u16string m_name;
  int m_previous;
};

std::u16string Escaped(const std::u16string& text) { return QyXmlEscape(text, 1); }

// The display mode as the form holds it: a copy without per-layer records.
void WriteDispModeCopy(OrvXmlWrite* writer, int level, OrvDispMode* mode) {
  if (mode == nullptr) return;
  OrvDispMode copy;
  copy.CopyFrom(mode);
  copy.ClearLayerDispModes();
  copy.WriteXml(writer, level, 0);
}

void WriteScript(OrvXmlWrite* writer, int level, const OrvBase& project) {
  const std::u16string& text = project.GetScriptText();
  const int encoded = (project.GetScriptFlags() & 1) ? 1 : 0;
  static const char16_t kComment[] = u"<!--  ***************** ProjectScript Data ******************* -->";
  writer->WriteLine(level + 1, u"<ProjectScript>");
  writer->WriteLine(level + 2, u"<Script Encode=\"%d\">", encoded);
  writer->WriteLine(level, u"%s", kComment);
  if (encoded) {
    const std::string bytes = QyUtf16LeBytes(text);
    const std::u16string key = OrvProjectXmlScriptKey();
    writer->WriteBlob(bytes.data(), static_cast<int>(bytes.size()), 1, key.c_str(), 40);
    writer->WriteLine(0, u"");
  } else {
    writer->WriteCData(level + 2, text);
  }
  writer->WriteLine(level, u"%s", kComment);
  writer->WriteLine(level + 2, u"</Script>");
  writer->WriteLine(level + 1, u"</ProjectScript>\r\n");
}

void WriteBackgroundProjects(OrvXmlWrite* writer, int level, const OrvMgr& project) {
  const int count = project.GetBackgroundProjectCount();
  if (count <= 0) return;
  writer->WriteLine(level + 1, u"<BkProjects>");
  for (int i = 0; i < count; ++i) {
    OrvMgr* background = project.GetBackgroundProject(i);
    if (background == nullptr) continue;
    writer->WriteLine(level + 2, u"<BkProject>");
    writer->WriteLine(level + 3, u"<Status>%d</Status>", background->GetStatus());
    if (background->IsNetworkProject()) {
      const NetConnectParams& params = *background->GetNetConnectParams();
      const std::u16string connectKey = OrvProjectXmlConnectKey();
      const std::u16string user = OrvCodeProjectXmlText(params.UserName, connectKey);
      const std::u16string password =
          OrvCodeProjectXmlText(OrvCodeProjectXmlText(params.Password, OrvProjectXmlPasswordKey()), connectKey);
      writer->WriteLine(level + 3, u"<HttpConnect Url=\"%s\" UserName=\"%s\" Password=\"%s\" HttpOrgPath=\"%s\" />",
                        Escaped(params.Url).c_str(), Escaped(user).c_str(), Escaped(password).c_str(),
                        Escaped(params.HttpOrgPath).c_str());
    } else {
      writer->WriteLine(level + 3, u"<FilePath>%s</FilePath>", Escaped(background->GetPathName()).c_str());
    }
    writer->WriteLine(level + 3, u"<BkProjectDispModes>");
    WriteDispModeCopy(writer, level + 4, background->GetDispMode());
    for (int m = 0; m < background->GetDisplayModeCount(); ++m)
      WriteDispModeCopy(writer, level + 5, background->GetDisplayModeAt(m));
    writer->WriteLine(level + 3, u"</BkProjectDispModes>\r\n");
    writer->WriteLine(level + 2, u"</BkProject>\r\n");
  }
  writer->WriteLine(level + 1, u"</BkProjects>\r\n");
}

// The tree-order index of the current layer as the project would repair it
// (its first layer when the current one is gone), without repairing it.
int CurrentLayerPosition(const OrvMgr& project) {
  const OrvFolderBase* folder = project.GetLayerFolder();
  const int index = folder->IndexOfItem(project.GetCurrentLayerId());
  if (index >= 0) return index;
  return folder->FirstItem() != nullptr ? 0 : -1;
}

// Whether the quick-shape container holds a shape: its codec stores nothing
// for an empty one.
bool HoldsQuickShapes(const OrvBase* container) {
  const OrvSketchCodec& codec = OrvGetQuickShapeCodec();
  if (container == nullptr || codec.write == nullptr) return false;
  std::vector<uint8_t> bytes;
  return codec.write(container, &bytes) && !bytes.empty();
}

int LiveItemCount(const OrvFolderBase* folder) {
  int count = 0;
  for (const OrvFolderBase::Entry& entry : folder->GetEntries())
    if (folder->IsLiveEntry(entry)) ++count;
  return count;
}

}  // namespace

std::u16string OrvProjectXmlScriptKey() { return QyGetProfileString(u"OrvMgr", u"XmlScriptKey", u"VlnScript"); }
std::u16string OrvProjectXmlConnectKey() { return QyGetProfileString(u"OrvMgr", u"BkConnectKey", u"VlnBkConn1"); }
std::u16string OrvProjectXmlPasswordKey() { return QyGetProfileString(u"OrvMgr", u"BkPasswordKey", u"VlnPw"); }

std::u16string OrvCodeProjectXmlText(const std::u16string& text, const std::u16string& key) {
  if (text.empty()) return text;
  const std::string bytes = QyUtf16LeBytes(text);
  QyTextCoder coder;
  coder.SetKey(key.c_str());
  std::u16string coded;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  coder.EncodeToString(data, static_cast<int>(bytes.size()), coded, 0);
  return coded;
}

std::u16string OrvDecodeProjectXmlText(const std::u16string& coded, const std::u16string& key) {
  if (coded.empty()) return coded;
  QyTextCoder coder;
  coder.SetKey(key.c_str());
  int count = 0;
  uint8_t* bytes = coder.Decode(coded.c_str(), &count);
  std::u16string text;
  for (int i = 0; bytes && i + 1 < count; i += 2)
    text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  std::free(bytes);
  return text;
}

void OrvWriteFolderXml(OrvXmlWrite* writer, int level, const OrvFolderBase* folder, const char16_t* name,
                       const OrvFolderXmlNames& names) {
  writer->WriteLine(level, u"<%s Title=\"%s\" Items=\"%d\" Childs=\"%d\">", name,
                    QyXmlEscapeAttrValue(folder->GetTitle()).c_str(), LiveItemCount(folder),
                    folder->CountSubfolders(0));
  const int subfolders = folder->CountSubfolders(0);
  for (int i = 0; i < subfolders; ++i)
    if (const OrvFolderBase* sub = folder->GetSubfolderAt(i))
      OrvWriteFolderXml(writer, level + 1, sub, names.folder, names);
  int position = 0;
  for (const OrvFolderBase::Entry& entry : folder->GetEntries()) {
    if (!folder->IsLiveEntry(entry)) continue;
    writer->WriteLine(level + 1, u"<%s Index=\"%d\">%s</%s>", names.item, position++,
                      Escaped(entry.item->GetTitle()).c_str(), names.item);
  }
  writer->WriteLine(level, u"</%s>", name);
}

int OrvMgr::WriteXml(OrvXmlWrite* writer, int level, int) {
  if (writer == nullptr) return 1;
  const int noData = writer->GetOption(u"NoData");
  const int L = level;
  writer->WriteLine(L, u"<OrvProject>");
  writer->WriteOrvVersion(L + 1);
  writer->WriteLine(L + 1, u"<Title>%s</Title>", Escaped(GetTitle()).c_str());
  writer->WriteMemo(L + 1, GetMemo());

  const int layerCount = GetLayerCount();
  writer->WriteLine(L + 1, u"<OrvLayers CurLayerPos=\"%d\">", CurrentLayerPosition(*this));
  for (int i = 0; i < layerCount; ++i)
    if (OrvBase* layer = GetLayerAt(i)) layer->WriteXml(writer, L + 2, 0);
  writer->WriteLine(L + 1, u"</OrvLayers>\r\n");
  OrvWriteFolderXml(writer, L + 1, m_layerFolder, kOrvLayerFolderXml.root, kOrvLayerFolderXml);

  const int dbCount = GetDbCount();
  writer->WriteLine(L + 1, u"<OrvDbs>");
  for (int i = 0; i < dbCount; ++i)
    if (OrvDb* table = GetDbAt(i)) table->WriteXml(writer, L + 2, 0);
  writer->WriteLine(L + 1, u"</OrvDbs>\r\n");
  OrvWriteFolderXml(writer, L + 1, m_dbFolder, kOrvDbFolderXml.root, kOrvDbFolderXml);

  if (!writer->GetOption(u"NoRenderParams")) {
    OptionScope picture(writer, u"Picture", 0);
    writer->WriteLine(L + 1, u"<OrvRenderParams>");
    const int count = GetRenderParamsCount();
    for (int i = 0; i < count; ++i)
      if (OrvBase* params = GetRenderParamsAt(i)) params->WriteXml(writer, L + 2, 0);
    writer->WriteLine(L + 1, u"</OrvRenderParams>\r\n");
  }
  if (!writer->GetOption(u"NoDispMode")) {
    writer->WriteLine(L + 1, u"<OrvDispModes>");
    WriteDispModeCopy(writer, L + 2, m_dispMode);
    for (int m = 0; m < GetDisplayModeCount(); ++m)
      if (OrvDispMode* mode = GetDisplayModeAt(m)) mode->WriteXml(writer, L + 2, 0);
    writer->WriteLine(L + 1, u"</OrvDispModes>\r\n");
  }
  if (!writer->GetOption(u"NoSysPal")) {
    if (OrvBase* palette = GetSystemPaletteCached()) {
      writer->WriteLine(L + 1, u"<SystemPalette>");
      writer->SetOption(u"SysPal", 1);
      palette->WriteXml(writer, L + 2, 0);
      writer->SetOption(u"SysPal", 0);
      writer->WriteLine(L + 1, u"</SystemPalette>\r\n");
    }
  }
  m_sysEnv.WriteXml(writer, L + 1);
  if (!noData && m_indexMap) {
    writer->WriteLine(L + 1, u"<IndexMap>");
    m_indexMap->WriteXml(writer, L + 2, 0);
    writer->WriteLine(L + 1, u"</IndexMap>\r\n");
  }
  if (m_wai) m_wai->WriteXml(writer, L + 1, 0);
  if (m_waLine) m_waLine->WriteXml(writer, L + 1, 0);
  if (OrvBase* mesh = GetHMeshMgr(0)) mesh->WriteXml(writer, L + 1, 0);
  if (GetPictureCount() > 0 && g_pictureDepth < kMaxNesting) {
    OptionScope picture(writer, u"Picture", 1);
    OrvNestingScope depth(g_pictureDepth);
    writer->WriteLine(L + 1, u"<OrvPictures>");
    const int count = GetPictureCount();
    for (int i = 0; i < count; ++i)
      if (OrvBase* item = GetPicture(i)) item->WriteXml(writer, L + 2, 0);
    writer->WriteLine(L + 1, u"</OrvPictures>\r\n");
  }
  if (OrvTin* tin = GetFirstTin()) tin->WriteXml(writer, L + 1, 0);
  if (!noData && m_thumbnail) {
    writer->WriteLine(L + 1, u"<ThumbnailImage>");
    m_thumbnail->WriteXml(writer, L + 2, 0);
    writer->WriteLine(L + 1, u"</ThumbnailImage>\r\n");
  }
  std::vector<OrvBase*> printInfos;
  m_printInfoFolder->OrvFolderBase::CollectItems(printInfos);
  if (!printInfos.empty()) {
    writer->WriteLine(L + 1, u"<OrvPrintInfos>");
    for (OrvBase* info : printInfos) info->WriteXml(writer, L + 1, 0);
    writer->WriteLine(L + 1, u"</OrvPrintInfos>\r\n");
  }
  if (!GetScriptText().empty()) WriteScript(writer, L, *this);
  if (!noData && g_areaMapDepth < kMaxNesting && m_areaMap) {
    OrvNestingScope depth(g_areaMapDepth);
    writer->WriteLine(L + 1, u"<AreaMap>");
    m_areaMap->WriteXml(writer, L + 2, 0);
    writer->WriteLine(L + 1, u"</AreaMap>\r\n");
  }
  if (!noData && HoldsQuickShapes(m_qShape)) m_qShape->WriteXml(writer, L + 1, 0);
  WriteBackgroundProjects(writer, L, *this);
  writer->WriteLine(L, u"</OrvProject>\r\n");
  return 1;
}
