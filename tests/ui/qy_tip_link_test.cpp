// Which tip links a click may open: web addresses and plain mail addresses
// as written, and pictures, PDF, office and text files that exist inside the
// document's folder; every other scheme, a mail address with an attachment,
// a file outside the folder (also through "..", a link or a "file:" URL), a
// folder, a missing file, a kind not on the list and a program or desktop
// entry are refused.
#include "ui/qy_tip_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/test_scratch.h"
#include "platform/plat_utf8.h"

namespace {

std::u16string TipLinkText(const std::string& text) { return plat::FromUtf8(text); }

TEST(QyTipLink, OnlyWebMailAndFilesInsideTheFolderOpen) {
  TestScratch scratch;
  const std::string project = scratch.Path("project");
  scratch.Write("project/photos/杭 1.jpg", "\xFF\xD8\xFF");
  scratch.Write("project/notes.pdf", "%PDF-1.4");
  scratch.Write("project/x.desktop", "[Desktop Entry]\nExec=sh -c 'touch /tmp/owned'\n");
  scratch.Write("project/run.txt", "#!/bin/sh\necho\n");
  scratch.Write("project/prog", "\x7F" "ELF");
  scratch.Write("outside.pdf", "%PDF-1.4");
  scratch.Write("outside.desktop", "[Desktop Entry]\n");
  // Kinds a deny-list misses: opened by the desktop they run or install.
  for (const char* name : {"app.flatpakref", "tool.pyw", "mod.mjs", "addon.xpi", "page.html", "page.svg",
                           "book.xlsm", "notes.unknownkind"})
    scratch.Write(std::string("project/") + name, "x");
  scratch.Write("project/list.csv", "a,b\n");
  std::filesystem::create_symlink(scratch.Path("outside.pdf"), project + "/planted.pdf");
  const std::u16string folder = TipLinkText(project);
  const std::u16string jpg = TipLinkText(project + "/photos/杭 1.jpg");
  const std::u16string pdf = TipLinkText(project + "/notes.pdf");

  struct Case {
    std::string link;
    std::u16string target;  // empty: refused
  };
  const Case cases[] = {
      {"http://example.org/a?b=C", TipLinkText("http://example.org/a?b=C")},
      {"HTTPS://example.org/P", TipLinkText("HTTPS://example.org/P")},
      {"mailto:survey@example.org?subject=杭", TipLinkText("mailto:survey@example.org?subject=杭")},
      {"photos/杭 1.jpg", jpg},
      {"photos\\杭 1.jpg", jpg},
      {"./notes.pdf", pdf},
      {project + "/notes.pdf", pdf},
      {"file://" + project + "/photos/%E6%9D%AD%201.jpg", jpg},
      {"FILE://localhost" + project + "/notes.pdf", pdf},
      {"file:" + project + "/notes.pdf", pdf},
      // Refused: other schemes.
      {"smb://server/share/x.pdf", u""},
      {"ftp://example.org/x.pdf", u""},
      {"sftp://example.org/x.pdf", u""},
      {"javascript:alert(1)", u""},
      {"velunor-custom:run", u""},
      {"ms-settings:", u""},
      {"http:", u""},
      {"http://", u""},
      {"mailto:", u""},
      // Refused: files outside the folder, by any road.
      {"../outside.pdf", u""},
      {scratch.Path("outside.pdf"), u""},
      {"file://" + scratch.Path("outside.desktop"), u""},
      {"file:///etc/passwd", u""},
      {"file://otherhost" + project + "/notes.pdf", u""},
      {"file://" + project + "/%2E%2E/outside.pdf", u""},
      {"planted.pdf", u""},
      {"C:\\Windows\\notepad.exe", u""},
      {"\\\\server\\share\\x.pdf", u""},
      // Refused: what is not a plain existing document.
      {"missing.pdf", u""},
      {"photos", u""},
      {"x.desktop", u""},
      {"file://" + project + "/x.desktop", u""},
      {"run.txt", u""},
      {"prog", u""},
      {"notes.pdf\nsecond", u""},
      {"app.flatpakref", u""},
      {"tool.pyw", u""},
      {"mod.mjs", u""},
      {"addon.xpi", u""},
      {"page.html", u""},
      {"page.svg", u""},
      {"book.xlsm", u""},
      {"notes.unknownkind", u""},
      {"list.csv", TipLinkText(project + "/list.csv")},
      // Mail: a plain message only, never an attachment.
      {"mailto:a@example.org?subject=x&body=y&cc=b@example.org", TipLinkText("mailto:a@example.org?subject=x&body=y&cc=b@example.org")},
      {"mailto:a@example.org?attach=/etc/passwd", u""},
      {"mailto:a@example.org?subject=x&ATTACHMENT=/etc/passwd", u""},
      {"mailto:a@example.org?%61ttach=/etc/passwd", u""},
      {"mailto:a@example.org?subject=x&x-mailer-run=1", u""},
      {"file://" + project + "/notes.pdf%00.txt", u""},
      {"file://" + project + "/bad%zz", u""},
      {"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(QyTipLinkTarget(TipLinkText(c.link), folder), c.target) << c.link;
  // Without a folder (a project not saved yet) no file opens; addresses do.
  EXPECT_EQ(QyTipLinkTarget(u"notes.pdf", u""), u"");
  EXPECT_EQ(QyTipLinkTarget(pdf, u""), u"");
  EXPECT_EQ(QyTipLinkTarget(u"https://example.org", u""), u"https://example.org");
}

}  // namespace
