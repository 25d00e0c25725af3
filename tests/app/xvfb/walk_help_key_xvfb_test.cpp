// The walk's manual scene: F1 in the main window opens the manual beside the
// program with the desktop's default program; without a manual the key
// opens nothing.
#include <filesystem>
#include <fstream>

#include "acceptance_walk.h"
#include "app/velunor_app.h"
#include "../../support/fake_opener.h"
#include "platform/plat_utf8.h"

namespace acceptance_walk {

TEST_F(AcceptanceWalk, F1OpensTheManualBesideTheProgram) {
  FakeOpener opener;
  RunProgram([&](CVelunorDlg& dialog) {
    const CVelunorApp& app = GetVelunorApp();
    std::string folder = plat::ToUtf8(app.GetProgramFolder());
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string manual = folder + plat::ToUtf8(app.GetFileTitle()) + ".html";
    // A manual an interrupted walk left beside the program goes first.
    std::filesystem::remove(manual);
    ASSERT_FALSE(std::filesystem::exists(manual)) << "a manual is already beside the program";
    EXPECT_EQ(GetVelunorApp().OpenHelpDocument(), 0);
    std::ofstream(manual) << "<html><body>Velunor</body></html>";
    KeyAtWindow(dialog, Qt::Key_F1, Qt::NoModifier);
    EXPECT_EQ(opener.ReadArguments(), "xdg-open|" + manual + "|");
    std::filesystem::remove(manual);
  });
}

}  // namespace acceptance_walk
