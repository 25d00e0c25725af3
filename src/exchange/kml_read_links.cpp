// KmlReader: network links. A link to a folder address is only listed, a
// link with a level-of-detail region is kept for the caller to load later,
// and any other link is fetched at once (a local file inside the linking
// document's folder, or over HTTP), unpacked when it is a KMZ archive, read by a
// nested reader and taken over into this one. Fetched content is only
// parsed as KML; nothing of it is run.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "exchange/exchange_file.h"
#include "exchange/exchange_formats.h"
#include "exchange/exchange_helpers.h"
#include "exchange/kml_read.h"
#include "foundation/qy_base64.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_path_inside.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_unzip.h"
#include "net/qy_http_impl.h"
#include "net/xml_text_compare.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"

namespace {

bool Is(const std::u16string& name, const char16_t* wanted) { return XmlEqualsNoCase(name, wanted); }

bool HasWebScheme(const std::u16string& href) {
  return href.find(u"http://") != std::u16string::npos || href.find(u"https://") != std::u16string::npos;
}

bool IsKmzLink(const std::u16string& href) { return ExchangeIs(href, ExchangeFormatId::kKmz); }

// The extension of the local copy of a linked document.
std::u16string LinkedDocumentExtension(const std::u16string& href) {
  return ExchangeExtension(IsKmzLink(href) ? ExchangeFormatId::kKmz : ExchangeFormatId::kKml);
}

std::u16string UpToLastSlash(const std::u16string& text) {
  const size_t slash = text.rfind(u'/');
  return slash == std::u16string::npos ? std::u16string() : text.substr(0, slash + 1);
}

// Whether the bytes at the file's start are the signature of a raster image
// (PNG, JPEG, GIF, BMP, TIFF).
bool StartsLikeImage(CFile* file) {
  unsigned char head[8] = {};
  file->SeekToBegin();
  const unsigned got = file->Read(head, sizeof head);
  file->SeekToBegin();
  if (got >= 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) return true;
  if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return true;
  if (got >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0)) return true;
  if (got >= 2 && head[0] == 'B' && head[1] == 'M') return true;
  if (got >= 4 && (std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0)) return true;
  return false;
}

// Copies the file whole into a new temporary file; its path, empty when it
// cannot be made.
std::u16string CopyToTemp(CFile* file, const std::u16string& extension) {
  const std::u16string path = QyMakeUniquePath(u"kml", extension);
  if (path.empty()) return {};
  ExchangeFile copy;
  if (!copy.Create(path)) return {};
  file->SeekToBegin();
  char buffer[65536];
  for (unsigned got; (got = file->Read(buffer, sizeof buffer)) > 0;) copy.Write(buffer, got);
  if (!copy.Close()) {
    ExchangeRemoveFile(path);
    return {};
  }
  return path;
}

// The local file a link of a document names: inside the folder the document
// was fetched from (its base), else inside its own file's folder; a link
// with neither (one kept earlier and loaded on its own) was resolved when it
// was kept and lies in its own folder. Empty when the name leads elsewhere.
std::u16string LocalLinkPath(const std::u16string& base, const std::u16string& documentPath,
                             const std::u16string& href) {
  std::u16string folder = !base.empty() ? base : QySplitPath(documentPath).GetFolder();
  if (base.empty() && documentPath.empty()) folder = UpToLastSlash(href);
  return QyResolveInsideFolder(folder.empty() ? u"." : folder, href);
}

// The bytes of a file, 0 when it cannot be read.
uint64_t FileBytes(const std::u16string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(std::filesystem::path(plat::ToUtf8(path)), error);
  return error ? 0 : static_cast<uint64_t>(size);
}

// Whether anything the reader read names a file inside the folder (an
// icon, an overlay's image, a placemark's link).
bool RefersInto(const KmlReader& reader, const std::u16string& folder) {
  auto inside = [&](const std::u16string& path) { return !folder.empty() && path.rfind(folder, 0) == 0; };
  for (const auto& [id, style] : reader.styles)
    if (inside(style.iconHref)) return true;
  for (const KmlGroundOverlay& overlay : reader.groundOverlays)
    if (inside(overlay.href)) return true;
  for (const KmlScreenOverlay& overlay : reader.screenOverlays)
    if (inside(overlay.href)) return true;
  for (const KmlFolder& f : reader.folders)
    for (const KmlPlacemark& placemark : f.placemarks)
      if (inside(placemark.linkHref)) return true;
  return false;
}

std::u16string Count(int n) { return plat::FromUtf8(std::to_string(n)); }

}  // namespace

bool KmlReadBudget::AllowsDocument() {
  if (!TimeLeft()) {
    if (!reached) reached = u"時間";
    return false;
  }
  if (documents >= kMaxDocuments) {
    if (!reached) reached = u"文書数";
    return false;
  }
  return true;
}

bool KmlReadBudget::TakeBytes(uint64_t count) {
  if (bytes + count > kMaxBytes) {
    if (!reached) reached = u"容量";
    return false;
  }
  bytes += count;
  return true;
}

KmlReadBudget& KmlReader::Budget() {
  if (!budget) budget = std::make_shared<KmlReadBudget>();
  return *budget;
}

void KmlReader::TellBudget() {
  if (!budget) return;
  const std::u16string name = QySplitPath(filePath).GetFileName();
  if (budget->repeatedLinks > 0)
    messages += name + u": 読み込み済みの文書へのリンク " + Count(budget->repeatedLinks) + u" 件は読み直しませんでした\n";
  if (budget->refusedLinks > 0)
    messages += name + u": リンクの読み込みが上限 (" + budget->reached + u": 文書 " +
                Count(KmlReadBudget::kMaxDocuments) + u" 件、" + Count(static_cast<int>(KmlReadBudget::kMaxBytes >> 20)) +
                u" MB、" + Count(KmlReadBudget::kMaxSeconds) + u" 秒) に達したため、リンク " + Count(budget->refusedLinks) +
                u" 件を読みませんでした\n";
}

std::u16string KmlCollapseDotDot(const std::u16string& address) {
  std::u16string text = address;
  for (;;) {
    const size_t at = text.find(u"/..");
    if (at == std::u16string::npos || at == 0) return text;
    std::u16string left = text.substr(0, at);
    const size_t slash = left.rfind(u'/');
    // A first folder name goes with its "/../" whole, so that a relative
    // address stays relative.
    text = slash == std::u16string::npos ? text.substr(std::min(at + 4, text.size()))
                                         : left.substr(0, slash) + text.substr(at + 3);
  }
}

int KmlExtractKmz(const std::u16string& archive, std::u16string& document, std::vector<std::u16string>& others) {
  QyUnzip unzip(0);
  unzip.m_deleteFlag = 0;
  if (unzip.Open(archive) <= 0) return 0;
  std::vector<std::u16string> names;
  unzip.GetEntryNames(names);
  const int documentEntry = QyKmzDocumentEntry(names);
  for (size_t i = 0; i < names.size(); ++i) {
    std::u16string extracted;
    if (!unzip.ExtractToTemp(names[i], extracted)) continue;
    if (static_cast<int>(i) == documentEntry) document = extracted;
    else others.push_back(extracted);
  }
  // Last, the folder everything was extracted into, removed whole with the
  // others.
  if (!unzip.ExtractFolder().empty()) others.push_back(unzip.ExtractFolder());
  return static_cast<int>(others.size());
}

int KmlHttpGet(CFile* file, const std::u16string& address, const std::u16string& user,
               const std::u16string& pass, const std::atomic<int>* cancel) {
  if (!file) return 0;
  const bool web = address.rfind(u"http://", 0) == 0 || address.rfind(u"https://", 0) == 0 ||
                   address.rfind(u"HTTP://", 0) == 0 || address.rfind(u"HTTPS://", 0) == 0;
  if (!web) return 0;
  QyHttpImpl http;
  http.cancel = cancel;
  std::u16string headers;
  if (!user.empty()) {
    const std::string credentials = plat::ToUtf8(user) + ":" + plat::ToUtf8(pass);
    headers = u"Authorization: Basic " + QyBase64Encode(credentials.data(), credentials.size()) + u"\r\n";
  }
  // Always from the server, never from a cache on the way.
  headers += u"Cache-Control: no-cache\r\nPragma: no-cache\r\n";
  const int status = http.DownloadToFile(address, &headers, file, 0, nullptr);
  if (status <= 0) return 0;
  if (status == 200) file->SeekToBegin();
  return status;
}

std::u16string KmlAddressOrigin(const std::u16string& address) {
  std::u16string lower;
  for (char16_t c : address) lower += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  for (std::u16string_view scheme : {std::u16string_view(u"http://"), std::u16string_view(u"https://")}) {
    if (lower.compare(0, scheme.size(), scheme) != 0) continue;
    const size_t end = lower.find_first_of(u"/?#", scheme.size());
    std::u16string authority = lower.substr(scheme.size(), end == std::u16string::npos ? end : end - scheme.size());
    // User information before the host is no part of where it goes.
    const size_t at = authority.rfind(u'@');
    if (at != std::u16string::npos) authority.erase(0, at + 1);
    return authority.empty() ? std::u16string() : std::u16string(scheme) + authority;
  }
  return {};
}

std::u16string KmlReader::CredentialOrigin() const {
  return credentialOrigin.empty() ? KmlAddressOrigin(baseUrl) : credentialOrigin;
}

std::u16string KmlJoinAddress(const std::u16string& folder, const std::u16string& href) {
  if (!href.empty() && href[0] == u'/') {
    const size_t scheme = folder.find(u"://");
    if (scheme != std::u16string::npos) {
      const size_t path = folder.find(u'/', scheme + 3);
      return KmlCollapseDotDot(folder.substr(0, path) + href);
    }
  }
  return KmlCollapseDotDot(folder + href);
}

std::u16string KmlReader::KeptLinkHref(const std::u16string& href) const {
  if (HasWebScheme(href)) return href;
  if (HasWebScheme(baseUrl)) return KmlJoinAddress(baseUrl, href);
  return LocalLinkPath(baseUrl, filePath, href);
}

int KmlReader::HandleNetworkLink(KmlFolder& folder) {
  const std::u16string elementName = GetQualifiedName();
  KmlNetworkLink link;
  link.folderId = folder.id;
  link.name = folder.name;
  if (IsEmptyElement()) return 1;
  int lodSeen = 0;
  for (;;) {
    const int node = ReadNode();
    if (node < 0) return -1;
    if (node == 3) continue;
    const std::u16string name = GetQualifiedName();
    if (node == 2) {
      if (!Is(name, elementName.c_str())) continue;
      if (lodSeen && (link.minLodPixels > 0 || link.maxLodPixels > 0)) regionLinks.push_back(link);
      return 1;
    }
    if (Is(name, u"name")) {
      link.name = ReadValue();
    } else if (Is(name, u"visibility")) {
      link.visibility = ReadIntValue();
      lodSeen = 1;
    } else if (Is(name, u"minLodPixels")) {
      link.minLodPixels = ReadIntValue();
      lodSeen = 1;
    } else if (Is(name, u"maxLodPixels")) {
      link.maxLodPixels = ReadIntValue();
    } else if (ReadBoxEdge(name, link.region)) {
    } else if (Is(name, u"href")) {
      HandleLinkHref(ReadValue(), folder, link, lodSeen);
    }
  }
}

CFile* KmlReader::OpenLinkDocument(const std::u16string& href, std::u16string& linkFolder,
                                   std::u16string& downloaded) {
  std::u16string address;
  if (HasWebScheme(href)) {
    address = href;
  } else if (HasWebScheme(baseUrl)) {
    address = KmlJoinAddress(baseUrl, href);
  } else {
    const std::u16string path = LocalLinkPath(baseUrl, filePath, href);
    if (path.empty()) return nullptr;
    linkFolder = UpToLastSlash(path);
    return QyOpenMemFile(path);
  }
  linkFolder = UpToLastSlash(address);
  // A download with the reader's credentials when it goes where they
  // belong, without them anywhere else.
  const bool theirs = !userName.empty() && KmlAddressOrigin(address) == CredentialOrigin() &&
                      !CredentialOrigin().empty();
  std::u16string path = QyMakeUniquePath(u"kml", u".tmp");
  if (path.empty()) return nullptr;
  auto target = std::make_unique<CFile>();
  if (!target->Open(path, CFile::modeCreate | CFile::modeReadWrite)) return nullptr;
  // The download stops at the read's time bound, or when the caller
  // cancels, whichever comes first.
  std::atomic<int> stop{0};
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  const auto deadline = Budget().deadline;
  const std::atomic<int>* callerCancel = cancelFlag;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    while (!done) {
      if (std::chrono::steady_clock::now() >= deadline || (callerCancel && callerCancel->load())) {
        stop = 1;
        return;
      }
      finished.wait_for(lock, std::chrono::milliseconds(50));
    }
  });
  const int status = KmlHttpGet(target.get(), address, theirs ? userName : std::u16string(),
                                theirs ? password : std::u16string(), &stop);
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  finished.notify_one();
  watchdog.join();
  if (status != 200 || target->GetLength() == 0) {
    target->Close();
    ExchangeRemoveFile(path);
    return nullptr;
  }
  downloaded = path;
  return target.release();
}

void KmlReader::HandleLinkHref(const std::u16string& href, KmlFolder& folder, KmlNetworkLink& link, int& lodSeen) {
  if (link.minLodPixels == 0) link.minLodPixels = folder.minLodPixels;
  if (link.maxLodPixels == -1) link.maxLodPixels = folder.maxLodPixels;
  if (link.minLodPixels > 0 || link.maxLodPixels >= 0) lodSeen = 1;
  if (link.region.Width() <= 0 || link.region.Height() <= 0) link.region = folder.region;
  if (!href.empty() && href.back() == u'/') {
    folderLinks.push_back(href);
    return;
  }
  if ((link.minLodPixels > 0 || link.maxLodPixels > 0) && link.region.Width() > 0 && link.region.Height() > 0) {
    link.href = KeptLinkHref(href);
    return;
  }
  // Documents that link to each other would be fetched without end: a
  // document is read once per read, and the read has its bounds.
  if (linkDepth >= kMaxLinkDepth || href.empty()) return;
  KmlReadBudget& bounds = Budget();
  const std::u16string key = KeptLinkHref(href);
  if (key.empty()) return;
  if (bounds.visited.count(key)) {
    ++bounds.repeatedLinks;
    return;
  }
  if (!bounds.AllowsDocument()) {
    ++bounds.refusedLinks;
    return;
  }
  bounds.visited.insert(key);
  ++bounds.documents;
  std::u16string linkFolder, downloaded;
  std::unique_ptr<CFile> file(OpenLinkDocument(href, linkFolder, downloaded));
  if (!file) {
    // A download the time bound stopped is a link left out.
    if (!bounds.TimeLeft()) {
      if (!bounds.reached) bounds.reached = u"時間";
      ++bounds.refusedLinks;
    }
    return;
  }
  if (StartsLikeImage(file.get())) {
    file->Close();
    if (!downloaded.empty()) ExchangeRemoveFile(downloaded);
    link.href = KeptLinkHref(href);
    return;
  }
  const std::u16string copy = CopyToTemp(file.get(), LinkedDocumentExtension(href));
  file->Close();
  file.reset();
  if (!downloaded.empty()) ExchangeRemoveFile(downloaded);
  if (copy.empty()) return;
  if (!bounds.TakeBytes(FileBytes(copy))) {
    ++bounds.refusedLinks;
    ExchangeRemoveFile(copy);
    return;
  }
  std::u16string document = IsKmzLink(href) ? std::u16string() : copy;
  std::vector<std::u16string> extracted;
  std::u16string extractFolder;
  if (IsKmzLink(href)) {
    KmlExtractKmz(copy, document, extracted);
    ExchangeRemoveFile(copy);
    if (!extracted.empty() && !extracted.back().empty() && extracted.back().back() == u'/') extractFolder = extracted.back();
    uint64_t unpacked = document.empty() ? 0 : FileBytes(document);
    for (const std::u16string& path : extracted)
      if (path != extractFolder) unpacked += FileBytes(path);
    if (!bounds.TakeBytes(unpacked)) {
      ++bounds.refusedLinks;
      document.clear();
    }
  }
  {
    KmlReader nested;
    nested.userName = userName;
    nested.password = password;
    nested.credentialOrigin = CredentialOrigin();
    nested.baseUrl = KmlCollapseDotDot(linkFolder);
    nested.linkDepth = linkDepth + 1;
    nested.budget = budget;
    nested.cancelFlag = cancelFlag;
    const bool read = !document.empty() && nested.ReadFile(document, progress) == 1;
    if (!document.empty() && !read && nested.cancelled && !cancelled && !bounds.TimeLeft()) ++bounds.refusedLinks;
    // A nested archive's folder goes as soon as its document is read, unless
    // what was read names files in it.
    const bool keepFolder = read && !extractFolder.empty() && RefersInto(nested, extractFolder);
    if (read) TakeOver(nested, folder, link);
    // The taken-over records may point to the nested reader's files.
    tempFiles.merge(nested.tempFiles);
    nested.tempFiles.clear();
    nested.Close();
    if (keepFolder) {
      AddTempFile(extractFolder);
    } else if (!extractFolder.empty()) {
      QyRemoveExtractFolder(extractFolder);
    } else if (IsKmzLink(href) && !document.empty()) {
      ExchangeRemoveFile(document);
    }
  }
  if (!IsKmzLink(href)) ExchangeRemoveFile(copy);
}

void KmlReader::TakeOver(KmlReader& nested, const KmlFolder& folder, const KmlNetworkLink& link) {
  for (KmlFolder& taken : nested.folders) {
    taken.name = link.name.empty() ? folder.name : link.name;
    if (taken.parentId == 0) taken.parentId = folder.id;
    taken.level += folder.level + 1;
    if (taken.visibility != 0) taken.visibility = link.visibility;
    taken.minLodPixels = std::max({taken.minLodPixels, link.minLodPixels, folder.minLodPixels});
    taken.maxLodPixels = std::min({taken.maxLodPixels, link.maxLodPixels, folder.maxLodPixels});
    if (taken.region.Width() <= 0 || taken.region.Height() <= 0)
      taken.region = link.region.Width() > folder.region.Width() ? link.region : folder.region;
    folders.push_back(std::move(taken));
  }
  for (KmlGroundOverlay& overlay : nested.groundOverlays) {
    overlay.linkName = link.name;
    if (overlay.visibility != 0) overlay.visibility = link.visibility;
    groundOverlays.push_back(std::move(overlay));
  }
  for (auto& entry : nested.styleMaps) styleMaps.insert(entry);
  for (auto& entry : nested.styles) styles.insert(entry);
  for (auto& entry : nested.schemas) schemas.insert(entry);
  folderLinks.insert(folderLinks.end(), nested.folderLinks.begin(), nested.folderLinks.end());
  regionLinks.insert(regionLinks.end(), nested.regionLinks.begin(), nested.regionLinks.end());
}

int KmlReader::LoadNetworkLink(const std::u16string& href, QyProgress* progressObject) {
  if (progressObject) progressObject->SetText((!baseUrl.empty() ? baseUrl : href).c_str());
  std::u16string linkFolder, downloaded;
  std::unique_ptr<CFile> file(OpenLinkDocument(href, linkFolder, downloaded));
  if (!file) return 0;
  const std::u16string copy = CopyToTemp(file.get(), LinkedDocumentExtension(href));
  file->Close();
  file.reset();
  if (!downloaded.empty()) ExchangeRemoveFile(downloaded);
  if (copy.empty()) return 0;
  std::u16string document = copy;
  if (IsKmzLink(href)) {
    std::vector<std::u16string> others;
    document.clear();
    KmlExtractKmz(copy, document, others);
    AddTempFiles(others);
    if (!document.empty()) AddTempFile(document);
    ExchangeRemoveFile(copy);
  } else {
    // The copy is the document: it must outlive the reading.
    AddTempFile(copy);
  }
  baseUrl = KmlCollapseDotDot(linkFolder);
  return document.empty() ? 0 : ReadFile(document, progressObject);
}
