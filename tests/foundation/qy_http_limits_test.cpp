// The limits of HTTP answers as the settings give them, and a URL read into
// memory that answers without end: the read gives no file (the process goes
// on) once the document limit is reached.
#include "foundation/qy_http_limits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "../support/loopback_http_server.h"
#include "../support/peak_memory.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_mem_file.h"
#include "platform/plat_utf8.h"

namespace {

constexpr char16_t kSection[] = u"HttpLimits";

// Removes the limits a test set.
struct LimitSettings {
  ~LimitSettings() {
    for (const char16_t* kind : {u"Capabilities", u"Tile", u"Document", u"Download"})
      for (const char16_t* what : {u"MaxMB", u"TimeOut"})
        QyWriteProfileString(kSection, (std::u16string(kind) + what).c_str(), nullptr);
  }
};

}  // namespace

TEST(QyHttpLimit, SettingsChangeTheDefaultsOfTheirKindOnly) {
  LimitSettings restore;
  using plat::TransferKind;
  for (TransferKind kind : {TransferKind::kCapabilities, TransferKind::kTile, TransferKind::kDocument,
                            TransferKind::kDownload}) {
    const plat::TransferLimit limit = QyHttpLimit(kind);
    EXPECT_EQ(limit.maxBytes, plat::DefaultTransferLimit(kind).maxBytes);
    EXPECT_EQ(limit.timeoutMs, plat::DefaultTransferLimit(kind).timeoutMs);
  }
  QyWriteProfileInt(kSection, u"DownloadMaxMB", 10000);
  QyWriteProfileInt(kSection, u"DownloadTimeOut", 86400);
  QyWriteProfileInt(kSection, u"TileMaxMB", 2);
  EXPECT_EQ(QyHttpLimit(TransferKind::kDownload).maxBytes, std::int64_t{10000} << 20);
  EXPECT_EQ(QyHttpLimit(TransferKind::kDownload).timeoutMs, 86400L * 1000);
  EXPECT_EQ(QyHttpLimit(TransferKind::kTile).maxBytes, std::int64_t{2} << 20);
  EXPECT_EQ(QyHttpLimit(TransferKind::kDocument).maxBytes,
            plat::DefaultTransferLimit(TransferKind::kDocument).maxBytes);
  // No setting takes the limits away.
  QyWriteProfileInt(kSection, u"DocumentMaxMB", 0);
  QyWriteProfileInt(kSection, u"DocumentTimeOut", -1);
  EXPECT_EQ(QyHttpLimit(TransferKind::kDocument).maxBytes,
            plat::DefaultTransferLimit(TransferKind::kDocument).maxBytes);
  EXPECT_EQ(QyHttpLimit(TransferKind::kDocument).timeoutMs,
            plat::DefaultTransferLimit(TransferKind::kDocument).timeoutMs);
}

TEST(QyHttpLimit, EndlessAnswerReadIntoMemoryGivesNoFile) {
  LimitSettings restore;
  QyWriteProfileInt(kSection, u"DocumentMaxMB", 2);
  QyWriteProfileInt(kSection, u"DocumentTimeOut", 20);
  LoopbackHttpServer server;
  LoopbackHttpServer::Reply endless{200, "", std::string(64 << 10, '<')};
  endless.endless = true;
  server.Route("/endless.kml", endless);
  server.Route("/small.kml", {200, "", "<kml/>"});
  server.Start();
  PeakMemory memory;
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<CFile> file(QyOpenMemFile(plat::FromUtf8(server.Url("/endless.kml"))));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(file, nullptr);
  std::u16string text;
  EXPECT_EQ(QyLoadFileBytes(plat::FromUtf8(server.Url("/endless.kml")), text), 0);
  std::printf("endless answer refused after %.3f s, peak memory %lld KB above the start (limit 2 MB)\n", seconds,
              static_cast<long long>(memory.Valid() ? memory.Above() / 1024 : -1));
  // The same reader still reads what fits.
  std::unique_ptr<CFile> small(QyOpenMemFile(plat::FromUtf8(server.Url("/small.kml"))));
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->GetLength(), 6u);
}

// The limits by target: a document or download written into a file on disk
// has the download kind's limits, and no more than the disk's free room (as
// df reports it); in memory, or for tiles, the kind's own limits hold.
TEST(QyHttpLimit, AFileOnDiskTakesTheDownloadLimitBoundedByTheFreeDisk) {
  LimitSettings restore;
  using plat::TransferKind;
  const std::string folder = ::testing::TempDir();
  const std::string path = folder + "/qy_http_limits_target.bin";
  CFile disk;
  ASSERT_TRUE(disk.Open(plat::FromUtf8(path), CFile::modeCreate | CFile::modeReadWrite));
  CMemFile memory;
  QyWriteProfileInt(kSection, u"DownloadMaxMB", 3);
  EXPECT_EQ(QyHttpLimitForTarget(TransferKind::kDocument, &disk).maxBytes, 3 << 20);
  EXPECT_EQ(QyHttpLimitForTarget(TransferKind::kDownload, &disk).maxBytes, 3 << 20);
  EXPECT_EQ(QyHttpLimitForTarget(TransferKind::kDocument, &disk).timeoutMs,
            QyHttpLimit(TransferKind::kDownload).timeoutMs);
  EXPECT_EQ(QyHttpLimitForTarget(TransferKind::kDocument, &memory).maxBytes,
            QyHttpLimit(TransferKind::kDocument).maxBytes);
  EXPECT_EQ(QyHttpLimitForTarget(TransferKind::kTile, &disk).maxBytes, QyHttpLimit(TransferKind::kTile).maxBytes);
  EXPECT_EQ(QyHttpLimitForTarget(TransferKind::kDocument, nullptr).maxBytes,
            QyHttpLimit(TransferKind::kDocument).maxBytes);

  // A download cap beyond any disk leaves the free room as the bound.
  QyWriteProfileInt(kSection, u"DownloadMaxMB", 1 << 30);
  const std::int64_t bound = QyHttpLimitForTarget(TransferKind::kDownload, &disk).maxBytes;
  FILE* df = ::popen(("df --output=avail -B1 '" + folder + "' | tail -1").c_str(), "r");
  ASSERT_NE(df, nullptr);
  long long avail = -1;
  ASSERT_EQ(std::fscanf(df, "%lld", &avail), 1);
  ::pclose(df);
  std::printf("free room %lld bytes (df), bound %lld bytes\n", avail, static_cast<long long>(bound));
  EXPECT_LT(bound, std::int64_t{1} << 50);
  EXPECT_NEAR(static_cast<double>(bound), static_cast<double>(avail), 256.0 * (1 << 20));
  disk.Close();
  std::remove(path.c_str());
}
