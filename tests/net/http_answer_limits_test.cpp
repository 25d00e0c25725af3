// The net module's HTTP clients each bound their answers by the limits of
// their kind (QyHttpLimit): an endless answer from a loopback server ends at
// the kind's byte limit, set low here through the settings, for tiles
// (QyHttpImpl), documents held in memory (QyHttpImpl by default, the form
// transfer, the file-service reader) and downloads to disk (QyDownloadUrlToFile,
// and the document clients when their target is a file on disk).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../support/loopback_http_server.h"
#include "../support/test_scratch.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_mem_file.h"
#include "net/qy_download_job.h"
#include "net/qy_http_impl.h"
#include "net/qy_http_reader.h"
#include "net/qy_http_transfer.h"
#include "platform/plat_utf8.h"

namespace {

constexpr char16_t kSection[] = u"HttpLimits";
constexpr std::int64_t kMiB = 1 << 20;

struct EndlessAnswers {
  LoopbackHttpServer server;
  TestScratch scratch;
  EndlessAnswers() {
    LoopbackHttpServer::Reply endless{200, "", std::string(64 << 10, 'e')};
    endless.endless = true;
    server.Route("/endless", endless);
    server.Start();
    QyWriteProfileInt(kSection, u"TileMaxMB", 1);
    QyWriteProfileInt(kSection, u"DocumentMaxMB", 2);
    QyWriteProfileInt(kSection, u"DownloadMaxMB", 3);
  }
  ~EndlessAnswers() {
    for (const char16_t* key : {u"TileMaxMB", u"DocumentMaxMB", u"DownloadMaxMB"})
      QyWriteProfileString(kSection, key, nullptr);
  }
  std::u16string Url() const { return plat::FromUtf8(server.Url("/endless")); }
  static std::int64_t SizeOf(const std::string& path) {
    return static_cast<std::int64_t>(TestScratch::ReadFile(path).size());
  }
};

}  // namespace

TEST(HttpAnswerLimits, EachClientStopsAtItsKindsLimit) {
  EndlessAnswers f;
  {
    QyHttpImpl tile;
    tile.kind = plat::TransferKind::kTile;
    std::int64_t bytes = 0;
    const std::string path = f.scratch.Path("tile.png");
    EXPECT_LT(tile.Download(f.Url(), nullptr, plat::FromUtf8(path), 0, &bytes), 0);
    EXPECT_LE(f.SizeOf(path), kMiB);
    std::printf("tile: stopped at %lld bytes (limit 1 MB)\n", static_cast<long long>(f.SizeOf(path)));
  }
  {
    QyHttpImpl document;  // a document by default, held in memory
    CMemFile memory;
    std::int64_t bytes = 0;
    EXPECT_LT(document.DownloadToFile(f.Url(), &memory, 0, &bytes), 0);
    EXPECT_GT(static_cast<std::int64_t>(memory.GetLength()), kMiB);
    EXPECT_LE(static_cast<std::int64_t>(memory.GetLength()), 2 * kMiB);
  }
  {
    CMemFile memory;
    int status = 0;
    EXPECT_EQ(QyHttpPost(f.Url(), u"a=1", u"Velunor", &memory, &status, nullptr), 0);
    EXPECT_GT(static_cast<std::int64_t>(memory.GetLength()), kMiB);
    EXPECT_LE(static_cast<std::int64_t>(memory.GetLength()), 2 * kMiB);
  }
  {
    // Written into a file on disk, a document is a download.
    QyHttpImpl document;
    const std::string path = f.scratch.Path("document.kml");
    EXPECT_LT(document.Download(f.Url(), nullptr, plat::FromUtf8(path), 0, nullptr), 0);
    EXPECT_GT(f.SizeOf(path), 2 * kMiB);
    EXPECT_LE(f.SizeOf(path), 3 * kMiB);
  }
  {
    const std::string path = f.scratch.Path("form.bin");
    std::unique_ptr<QyFile> out(QyCreateFile(plat::FromUtf8(path)));
    ASSERT_TRUE(out);
    int status = 0;
    EXPECT_EQ(QyHttpPost(f.Url(), u"a=1", u"Velunor", out.get(), &status, nullptr), 0);
    out->Close();
    EXPECT_GT(f.SizeOf(path), 2 * kMiB);
    EXPECT_LE(f.SizeOf(path), 3 * kMiB);
  }
  {
    HttpReader reader(u"Velunor", nullptr, nullptr);
    reader.url = f.Url();
    const std::string path = f.scratch.Path("reader.bin");
    std::unique_ptr<QyFile> out(QyCreateFile(plat::FromUtf8(path)));
    ASSERT_TRUE(out);
    EXPECT_EQ(reader.Run(out.get(), nullptr), 0);
    out->Close();
    EXPECT_LE(f.SizeOf(path), 2 * kMiB);
  }
  {
    const std::string path = f.scratch.Path("download.bin");
    std::unique_ptr<QyFile> out(QyCreateFile(plat::FromUtf8(path)));
    ASSERT_TRUE(out);
    std::u16string error;
    EXPECT_EQ(QyDownloadUrlToFile(f.Url(), out.get(), &error), 0);
    out->Close();
    EXPECT_GT(f.SizeOf(path), 2 * kMiB);
    EXPECT_LE(f.SizeOf(path), 3 * kMiB);
    EXPECT_FALSE(error.empty());
    std::printf("download: stopped at %lld bytes (limit 3 MB): %s\n", static_cast<long long>(f.SizeOf(path)),
                plat::ToUtf8(error).c_str());
  }
}
