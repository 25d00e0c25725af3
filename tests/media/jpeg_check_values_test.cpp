// The check-value segment: photos made by Pillow and tagged by exiftool get
// the segment where exiftool sees it, with the digests that sha256sum gives
// of the bytes an independent script cuts out; every answer of the table is
// reached, and cut or altered photos answer a code.
#include "media/jpeg_check_values.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "media/sha256.h"

namespace {

namespace fs = std::filesystem;
using namespace jpeg_check;

const std::string kWalk = std::string(VELUNOR_SOURCE_DIR) + "/tests/media/scripts/jpeg_marker_walk.py";

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The first word sha256sum prints for the file.
std::string Sha256sum(const std::string& path) { return RunCommand("sha256sum " + Quoted(path)).substr(0, 64); }

std::string Text(const std::vector<uint8_t>& bytes, size_t at, size_t size) {
  return std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
}

class JpegCheckValues : public ::testing::Test {
 protected:
  // A Pillow photo with the tags exiftool writes into it.
  std::string Photo(const std::string& name, const std::string& tags) {
    const std::string path = scratch.Path(name);
    const std::string make = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                             "Image.radial_gradient('L').convert('RGB').resize((96, 64)).save(sys.argv[1], quality=90)\" " +
                             Quoted(path);
    EXPECT_EQ(std::system(make.c_str()), 0);
    if (!tags.empty()) EXPECT_EQ(std::system(("exiftool -q -overwrite_original " + tags + " " + Quoted(path)).c_str()), 0);
    return path;
  }
  // The SHA-256 of the bytes as sha256sum gives it.
  std::string DigestOf(const std::string& bytes) {
    const std::string path = scratch.Path("digest-input");
    TestScratch::WriteBytes(path, bytes);
    return Sha256sum(path);
  }
  TestScratch scratch;
};

TEST(Sha256Digest, TheStandardsVectorsAndSha256sumAgree) {
  const std::pair<std::string, const char*> vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  // Both ways of running the rounds: the processor's SHA instructions,
  // where it has them, and the portable rounds.
  TestScratch scratch;
  for (const bool instructions : {true, false}) {
    SCOPED_TRACE(instructions ? "processor instructions where there are any" : "portable rounds");
    const bool previous = Sha256UseShaInstructions(instructions);
    for (const auto& [message, digest] : vectors)
      EXPECT_EQ(Sha256Hex(reinterpret_cast<const uint8_t*>(message.data()), message.size()), digest) << message;
    // Lengths around the block and padding edges, whole and fed in pieces.
    std::mt19937 random(96);
    for (size_t size : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u, 100000u}) {
      std::string bytes(size, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      TestScratch::WriteBytes(scratch.Path("data"), bytes);
      const std::string expected = Sha256sum(scratch.Path("data"));
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
      EXPECT_EQ(Sha256Hex(data, size), expected) << size << " bytes whole";
      Sha256 hash;
      for (size_t at = 0; at < size; at += 37) hash.Update(data + at, std::min<size_t>(37, size - at));
      std::string hex;
      for (uint8_t b : hash.Finish()) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
      }
      EXPECT_EQ(hex, expected) << size << " bytes in pieces";
    }
    Sha256UseShaInstructions(previous);
  }
}

TEST_F(JpegCheckValues, TheSegmentStandsBeforeTheImageDataWithBothDigests) {
  struct Case {
    const char* name;
    std::string tags;
    std::string dateText;  // the bytes the date digest covers
  };
  const std::string unknown = std::string(19, ' ') + std::string(1, '\0');
  const Case cases[] = {
      {"with-subsec.jpg", "-DateTimeOriginal='2026:12:29 10:11:12' -SubSecTimeOriginal=123",
       std::string("2026:12:29 10:11:12") + '\0' + "123" + '\0'},
      {"without-subsec.jpg", "-DateTimeOriginal='2026:12:29 10:11:12'", unknown},
      {"no-exif.jpg", "", unknown},
      {"other-tags-only.jpg", "-Make=Velunor -Artist=測量", unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = Photo(c.name, c.tags);
    const std::string target = source + "--";
    ASSERT_EQ(JpegAddCheckValues(source.c_str(), target.c_str()), kWritten);
    const std::vector<uint8_t> before = ReadAll(source), after = ReadAll(target);
    EXPECT_EQ(after.size(), before.size() + kSegmentSize);
    // exiftool sees the segment (3,446 bytes after its length) and reads
    // it as a Ricoh RMETA directory whose two values are the digests.
    const std::string verbose = RunCommand("exiftool -v3 " + Quoted(target));
    EXPECT_NE(verbose.find("JPEG APP5 (3446 bytes)"), std::string::npos) << verbose.substr(0, 2000);
    EXPECT_NE(verbose.find("Ricoh RMETA directory"), std::string::npos);
    const std::string values = RunCommand("exiftool -s3 -RMETA:all " + Quoted(target));
    // It stands right before the first table, frame or scan marker.
    const std::string markers = RunCommand("/usr/bin/python3 " + Quoted(kWalk) + " markers " + Quoted(target));
    std::istringstream lines(markers);
    std::string marker, previous;
    size_t at = 0, length = 0, segmentAt = 0;
    while (lines >> marker >> at >> length) {
      if (marker == "FFE5") segmentAt = at;
      if (marker == "FFDB" || marker == "FFC4" || marker == "FFC0" || marker == "FFDD" || marker == "FFDA") {
        EXPECT_EQ(previous, "FFE5") << markers;
        break;
      }
      previous = marker;
    }
    ASSERT_GT(segmentAt, 0u) << markers;
    EXPECT_EQ(Text(after, segmentAt + 4, 6), std::string("RMETA") + '\0');
    // The image digest is sha256sum of the scan an independent script cuts out.
    const std::string scan = scratch.Path("scan.bin");
    ASSERT_EQ(std::system(("/usr/bin/python3 " + Quoted(kWalk) + " scan " + Quoted(source) + " > " + Quoted(scan)).c_str()),
              0);
    EXPECT_EQ(Text(after, segmentAt + kImageDigestAt, 64), Sha256sum(scan));
    EXPECT_EQ(after[segmentAt + kImageDigestAt + 64], 0);
    EXPECT_EQ(Text(after, segmentAt + kDateDigestAt, 64), DigestOf(c.dateText));
    EXPECT_EQ(after[segmentAt + kDateDigestAt + 64], 0);
    EXPECT_EQ(values, Sha256sum(scan) + "\n" + DigestOf(c.dateText) + "\n") << "as exiftool reads them";
    // The labels in Shift_JIS, as iconv writes them.
    const std::string label = RunCommand("printf '%s' '改ざんチェック値（撮影日時）' | iconv -f UTF-8 -t CP932");
    EXPECT_EQ(Text(after, segmentAt + 59, label.size()), label);
    // The copy decodes to the same pixels, and the source is untouched.
    EXPECT_EQ(RunCommand("/usr/bin/python3 " + Quoted(kWalk) + " pixels " + Quoted(source) + " " + Quoted(target)),
              "same\n");
    EXPECT_EQ(ReadAll(source), before);
    // Stamped once, a photo refuses a second segment.
    EXPECT_EQ(JpegAddCheckValues(target.c_str(), (target + "2").c_str()), kAlreadyStamped);
  }
}

TEST_F(JpegCheckValues, ADateOfMoreThanTwentyBytesPassesItsSegmentOver) {
  const std::string source = Photo("long-date.jpg", "-DateTimeOriginal='2026:12:29 10:11:12' -SubSecTimeOriginal=5");
  // The count of DateTimeOriginal made 21 in place, in either byte order.
  std::vector<uint8_t> bytes = ReadAll(source);
  bool patched = false;
  for (size_t i = 0; i + 8 <= bytes.size() && !patched; ++i) {
    if (bytes[i] == 0x90 && bytes[i + 1] == 0x03 && bytes[i + 2] == 0 && bytes[i + 3] == 2 && bytes[i + 7] == 20) {
      bytes[i + 7] = 21;
      patched = true;
    } else if (bytes[i] == 0x03 && bytes[i + 1] == 0x90 && bytes[i + 2] == 2 && bytes[i + 3] == 0 && bytes[i + 4] == 20) {
      bytes[i + 4] = 21;
      patched = true;
    }
  }
  ASSERT_TRUE(patched);
  EXPECT_EQ(RunCommand("exiftool -s3 -DateTimeOriginal " + Quoted(source)), "2026:12:29 10:11:12\n");
  const std::vector<uint8_t> text = JpegCheckDateText(bytes.data(), bytes.size());
  EXPECT_EQ(std::string(text.begin(), text.end()), std::string(19, ' ') + std::string(1, '\0'));
}

TEST_F(JpegCheckValues, EveryAnswerOfTheTableIsReached) {
  const std::string photo = Photo("photo.jpg", "-DateTimeOriginal='2026:12:29 10:11:12'");
  const std::string stamped = photo + "--";
  ASSERT_EQ(JpegAddCheckValues(photo.c_str(), stamped.c_str()), kWritten);
  const std::string empty = scratch.Write("empty.jpg", "");
  const std::string text = scratch.Write("text.jpg", "not a photo at all");
  fs::create_directories(scratch.Path("folder.jpg"));
  // A file of more than 4 GiB, sparse: it is refused before anything is read.
  const std::string huge = scratch.Path("huge.jpg");
  ASSERT_EQ(truncate(scratch.Write("huge.jpg", "").c_str(), (off_t{1} << 32) + 1), 0);
  const std::string existing = scratch.Write("existing.jpg", "mine");
  fs::create_symlink(scratch.Path("elsewhere.jpg"), scratch.Path("link.jpg"));
  struct Case {
    const char* name;
    std::string source, target;
    int code;
    bool nullSource = false, nullTarget = false;
  };
  const Case cases[] = {
      {"no source path", "", "x", kPathMissing, true},
      {"no target path", photo, "", kPathMissing, false, true},
      {"the same path", photo, photo, kSamePath},
      {"no such source", "/nonexistent/photo.jpg", scratch.Path("t0"), kSourceNotReadable},
      {"the target exists", photo, existing, kTargetExists},
      {"a link stands at the target", photo, scratch.Path("link.jpg"), kTargetExists},
      {"a folder as source", scratch.Path("folder.jpg"), scratch.Path("t1"), kReadOrCreateFailed},
      {"the target's folder is missing", photo, scratch.Path("none/t2"), kReadOrCreateFailed},
      {"an empty source", empty, scratch.Path("t3"), kSourceEmpty},
      {"not a JPEG", text, scratch.Path("t4"), kNotJpeg},
      {"already stamped", stamped, scratch.Path("t5"), kAlreadyStamped},
      {"too large", huge, scratch.Path("t6"), kOtherFailure},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JpegAddCheckValues(c.nullSource ? nullptr : c.source.c_str(), c.nullTarget ? nullptr : c.target.c_str()),
              c.code)
        << c.name;
  }
  EXPECT_EQ(ReadAll(existing), std::vector<uint8_t>({'m', 'i', 'n', 'e'})) << "an existing target is never written";
  EXPECT_FALSE(fs::exists(scratch.Path("elsewhere.jpg"))) << "nothing is written through a link";
  for (const char* name : {"t0", "t1", "t2", "t3", "t4", "t5", "t6"}) EXPECT_FALSE(fs::exists(scratch.Path(name))) << name;

  // A disk that takes only part of the copy: the target is written short.
  const std::string shortTarget = scratch.Path("short.jpg");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(JpegAddCheckValues(photo.c_str(), shortTarget.c_str()) == kWrittenShort ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no -205 from a short write";
}

TEST_F(JpegCheckValues, CutAndAlteredPhotosAnswerACode) {
  const std::string photo = Photo("photo.jpg", "-DateTimeOriginal='2026:12:29 10:11:12' -SubSecTimeOriginal=42");
  const std::vector<uint8_t> bytes = ReadAll(photo);
  const int known[] = {kWritten, kNotJpeg, kAlreadyStamped, kSourceEmpty, kOtherFailure};
  auto known_code = [&](int code) { return std::find(std::begin(known), std::end(known), code) != std::end(known); };
  std::vector<uint8_t> out;
  // Every cut of the photo.
  for (size_t size = 0; size < bytes.size(); ++size) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
    const int code = JpegStampCheckValues(cut.data(), cut.size(), &out);
    ASSERT_TRUE(known_code(code)) << size << ": " << code;
    if (size < 200) EXPECT_NE(code, kWritten) << "cut at " << size;
  }
  // Bytes changed at random places of the headers and the EXIF.
  std::mt19937 random(2026);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> altered = bytes;
    for (int k = 0; k < 4; ++k) altered[random() % std::min<size_t>(altered.size(), 700)] = static_cast<uint8_t>(random());
    const int code = JpegStampCheckValues(altered.data(), altered.size(), &out);
    ASSERT_TRUE(known_code(code)) << code;
    const std::vector<uint8_t> date = JpegCheckDateText(altered.data(), altered.size());
    ASSERT_LE(date.size(), 20u + altered.size());
  }
}

}  // namespace
