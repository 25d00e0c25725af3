// A project kept on a server: its connection parameters, the fetch of its
// files through them, the copy of a server file into the temporary folder and
// the reader of the server-linked file. The fetch runs on a worker of its own
// with a relay progress object, while the calling (window) thread keeps the
// windows answering, draws the relay's progress into its own progress object
// and passes that object's cancel on to the worker; how the fetch ended is
// kept on the project: the cause of a failure, and whether the file came
// from the cache unasked.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/gl_link_base.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_file.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_thread_wait.h"
#include "foundation/qy_trace.h"
#include "net/net_connect_params.h"
#include "net/net_fetch_cause.h"
#include "platform/plat_file.h"
#include "platform/plat_temp.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "raster/waline/wvec_sql_source.h"

namespace {

// The file name and extension of a path stored or sent by a server: the part
// after the last separator of either kind. Empty when that part could lead
// anywhere but into the temporary folder itself.
std::u16string PlainFileName(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  if (name == u"." || name == u"..") return std::u16string();
  for (char16_t c : name)
    if (c == 0 || c == u':') return std::u16string();
  return name;
}


constexpr auto kWaitStep = std::chrono::milliseconds(50);

// The worker's progress object: it keeps what the fetch reports for the
// waiting thread and answers the cancel that thread passes on. Nothing here
// touches a window.
class FetchRelay : public QyProgress {
 public:
  int SetProgress(int64_t done, int64_t total) override {
    return total > 0 ? OnProgress(static_cast<double>(done) / static_cast<double>(total)) : Cancelled();
  }
  int OnProgress(double fraction) override {
    std::lock_guard<std::mutex> hold(lock_);
    fraction_ = fraction;
    ++serial_;
    return cancel_ ? 1 : 0;
  }
  int SetPos(double position) override { return OnProgress(position / (maximum_ > 0 ? maximum_ : 1.0)); }
  void SetDetailText(const char16_t* text) override {
    std::lock_guard<std::mutex> hold(lock_);
    detail_ = text != nullptr ? text : u"";
    ++serial_;
  }
  void SetLabel1(const char16_t* text) override {
    std::lock_guard<std::mutex> hold(lock_);
    label_ = text != nullptr ? text : u"";
  }
  void SetText(const char16_t*) override {}
  void End() override {}
  int QueryCancel() override { return Cancelled(); }
  int IsCancelled() override { return Cancelled(); }
  int CheckCancel() override { return Cancelled(); }
  void PumpMessages() override {}

  void Cancel() {
    std::lock_guard<std::mutex> hold(lock_);
    cancel_ = true;
  }
  int Cancelled() {
    std::lock_guard<std::mutex> hold(lock_);
    return cancel_ ? 1 : 0;
  }
  // What changed since the serial given: the fraction (negative: none
  // known) and the detail text.
  bool Changed(unsigned* serial, double* fraction, std::u16string* detail) {
    std::lock_guard<std::mutex> hold(lock_);
    if (serial_ == *serial) return false;
    *serial = serial_;
    *fraction = fraction_;
    *detail = detail_;
    return true;
  }
  std::u16string Label() {
    std::lock_guard<std::mutex> hold(lock_);
    return label_;
  }

 private:
  std::mutex lock_;
  bool cancel_ = false;
  unsigned serial_ = 0;
  double fraction_ = -1;
  std::u16string detail_, label_;
};

}  // namespace

NetConnectParams* OrvMgr::GetNetConnectParams(int create) {
  if (create) {
    delete m_netConnect;
    m_netConnect = new NetConnectParams();
  }
  return m_netConnect;
}

void OrvMgr::SetNetConnectParams(NetConnectParams* params) {
  if (params == m_netConnect) return;
  delete m_netConnect;
  m_netConnect = params;
}

void OrvMgr::SetGLLink(GLLinkBase* link) {
  if (link == m_glLink) return;
  delete m_glLink;
  m_glLink = link;
}

int OrvMgr::IsNetworkProject() const { return m_netConnect && m_netConnect->IsNetProject() ? 1 : 0; }

int OrvMgr::HoldsSecrets() const {
  if (m_netConnect && !m_netConnect->Password.empty()) return 1;
  // A table's database link may keep its password in the project.
  for (const OrvFolder<OrvDb>* folder : {m_dbFolder, m_shadowDbFolder})
    if (folder != nullptr)
      for (int i = 0, n = folder->CountItems(9999); i < n; ++i)
        if (const OrvDb* table = folder->GetItemAt(i); table != nullptr && table->HoldsSecrets()) return 1;
  // So may a wide-area line set's spatial-database entry (its password
  // scrambled under a built-in key).
  if (m_waLine != nullptr)
    for (int s = 0; s < m_waLine->GetSlotCount(); ++s)
      if (const OrvWvecSlot* slot = m_waLine->GetSlot(s))
        for (int n = 0; n < slot->GetLayerCount(); ++n) {
          std::u16string path;
          OrvSqlSpatialSource source;
          if (slot->GetLayerPath(n, &path) && OrvSplitSqlSpatialEntry(path, &source) && !source.password.empty())
            return 1;
        }
  for (int i = 0; i < GetBackgroundProjectCount(); ++i)
    if (const OrvMgr* background = GetBackgroundProject(i))
      if (background != this && background->HoldsSecrets()) return 1;
  return 0;
}

int OrvMgr::IsServerOnly() const { return m_netConnect && m_netConnect->UseServerSections() ? 1 : 0; }

QyFile* OrvMgr::OpenNetworkFile(const std::u16string* path, uint32_t fetchFlags, QyProgress* progress) {
  if (!IsNetworkProject()) return nullptr;
  m_netFailure.clear();
  // Only the project's own file says whether the project came from the
  // cache; its members' files (images, line layers) leave that as it is.
  const bool ownFile = path == nullptr;
  if (ownFile) m_netFromCache = 0;
  NetConnectParams& params = *m_netConnect;
  const std::u16string target = path != nullptr ? *path : params.HttpOrgPath;
  FetchRelay relay;
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::unique_ptr<QyFile> fetched;
  std::thread worker([&] {
    std::unique_ptr<QyFile> file(params.GetData(path, fetchFlags, &relay));
    std::lock_guard<std::mutex> hold(lock);
    fetched = std::move(file);
    done = true;
    ended.notify_all();
  });
  if (progress != nullptr) progress->SetText((u"サーバーから " + target + u" を取得しています（Escキーで中止）").c_str());
  unsigned serial = 0;
  bool cancelled = false;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(lock);
      if (ended.wait_for(hold, kWaitStep, [&] { return done; })) break;
    }
    QyPumpMessagesDefault();
    double fraction = -1;
    std::u16string detail;
    if (progress != nullptr && relay.Changed(&serial, &fraction, &detail)) {
      if (fraction >= 0 && progress->OnProgress(fraction) != 0) cancelled = true;
      if (!detail.empty())
        progress->SetText((u"サーバーから " + target + u" を取得しています  " + detail + u"（Escキーで中止）").c_str());
    }
    if (progress != nullptr && !cancelled && progress->IsCancelled() != 0) cancelled = true;
    if (cancelled && !relay.Cancelled()) {
      QyTrace(u"project: the fetch of %s was cancelled", target.c_str());
      relay.Cancel();
    }
  }
  worker.join();
  if (fetched) {
    if (ownFile) m_netFromCache = params.lastFromCache ? 1 : 0;
    if (params.lastFromCache) QyTrace(u"project: %s came from the cache, the server was not asked", target.c_str());
    return fetched.release();
  }
  m_netFailure = NetFetchFailureCause(params, relay.Label(), cancelled || relay.Cancelled());
  QyTrace(u"project: %s could not be fetched from the server: %s (status %d)", target.c_str(), m_netFailure.c_str(),
          params.lastStatus);
  return nullptr;
}

uint32_t OrvMgr::CopyNetworkFileToTemp(const std::u16string& path, std::u16string* tempPath, uint32_t fetchFlags,
                                       QyProgress* progress) {
  if (tempPath) tempPath->clear();
  const std::u16string name = PlainFileName(path);
  if (name.empty() || !IsNetworkProject()) return 0;
  std::unique_ptr<QyFile> fetched(OpenNetworkFile(&path, fetchFlags, progress));
  if (!fetched) return 0;
  const uint64_t length = fetched->GetLength();
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  fetched->SeekToBegin();
  if (length > 0 && QyReadFileFully(*fetched, bytes.data(), static_cast<uint32_t>(length)) != length) return 0;
  fetched.reset();
  const std::u16string folder = QyGetTempFolder();
  if (folder.empty()) return 0;
  const std::u16string copy = folder + name;
  // An earlier copy (or anything else of that name, a link included) gives
  // way; the new one is made afresh for its owner alone.
  QyDeleteFile(copy, 0);
  if (!plat::WritePrivateFile(copy, bytes.data(), bytes.size())) return 0;
  if (tempPath) *tempPath = copy;
  return static_cast<uint32_t>(length);
}

int OrvMgr::ReadLinkedProject(CFile* file, int* code, QyProgress* progress, uint32_t) {
  if (file == nullptr) return 0;
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  // The local headers, title, connection parameters and access block.
  if (!ReadProjectSections(file, code, nullptr, 0)) return 0;
  std::unique_ptr<QyFile> fetched(OpenNetworkFile(nullptr, 0, progress));
  if (!fetched) {
    if (code) *code = kOrvErrorShortRead;
    return 0;
  }
  fetched->SeekToBegin();
  const int read = ReadProjectSections(fetched.get(), code, progress, 0xFFFFFFFFu);
  fetched.reset();
  if (!read) {
    m_netFailure = u"サーバーから届いたデータはプロジェクトとして読めません";
    QyTrace(u"project: the server's copy of %s did not read as a project", m_netConnect->HttpOrgPath.c_str());
    return 0;
  }
  if (!IsServerOnly()) {
    file->Seek(start, CFile::begin);
    ReadProjectSections(file, nullptr, nullptr, kOrvLinkedLocalSections);
  }
  ClearModified();
  return 1;
}
