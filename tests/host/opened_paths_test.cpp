#include "gui/host/gtk/opened_paths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class OpenedPaths : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("vesk-opened-" + std::to_string(::getpid()));
        fs::create_directories(root / "A001" / "sub.mxf");  // a folder whose name ends in .mxf
        fs::create_directories(root / "B002");
        for (const char* name : {"A001/A001C003_240314_R1AB.V01.5A3C1B2D.mxf",
                                 "A001/A001C003_240314_R1AB.A01.5A3C1B2E.MXF", "B002/notes.txt"})
            std::ofstream(root / name) << "x";
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(OpenedPaths, MxfFilesStandForTheirFolderOnceFoldersStayInOrder) {
    struct Case {
        std::vector<fs::path> given;
        std::vector<fs::path> folders;
    };
    const fs::path a = root / "A001";
    const fs::path b = root / "B002";
    const std::vector<Case> cases = {
        // Two files of one card (any case of the extension): one job for the card.
        {{a / "A001C003_240314_R1AB.V01.5A3C1B2D.mxf", a / "A001C003_240314_R1AB.A01.5A3C1B2E.MXF"}, {a}},
        // Folders keep the order given, also around a file.
        {{b, a / "A001C003_240314_R1AB.V01.5A3C1B2D.mxf", b}, {b, a, b}},
        // A folder named like an MXF file is a folder; other files and missing paths are kept for
        // the job to report.
        {{a / "sub.mxf", b / "notes.txt", root / "gone.mxf"}, {a / "sub.mxf", b / "notes.txt", root / "gone.mxf"}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(vesk::gtk::folders_for_opened_paths(c.given), c.folders);
}

}  // namespace
