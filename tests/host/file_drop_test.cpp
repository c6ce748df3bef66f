/*
 * Checks how dropped URIs become local paths: the order kept, percent escapes decoded, and which
 * entries are left out. Each list goes through one helper that builds the C array the function
 * under test reads.
 */
#include "gui/host/gtk/file_drop.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::filesystem::path> paths_of(std::vector<const char*> uris) {
    // The array is passed without a count, so this null entry is what marks its end.
    uris.push_back(nullptr);
    return vesk::gtk::paths_from_uris(const_cast<char**>(uris.data()));
}

TEST(DroppedUris, LocalFilesBecomePathsInDropOrder) {
    EXPECT_EQ(paths_of({"file:///media/CARD_02", "file:///media/CARD_01"}),
              (std::vector<std::filesystem::path>{"/media/CARD_02", "/media/CARD_01"}));
}

TEST(DroppedUris, EscapesAreDecodedToTheExactBytes) {
    // A space, a '#', and a byte that is not UTF-8: the path must name the very same folder.
    EXPECT_EQ(paths_of({"file:///media/Avid%20MediaFiles/MXF/1%23", "file:///media/caf%E9"}),
              (std::vector<std::filesystem::path>{"/media/Avid MediaFiles/MXF/1#",
                                                  std::string("/media/caf\xe9")}));
}

TEST(DroppedUris, NonLocalAndMalformedUrisAreSkipped) {
    EXPECT_EQ(paths_of({"https://example.com/a", "file:///ok", "file://remote-host/x", "not a uri"}),
              (std::vector<std::filesystem::path>{"/ok"}));
    EXPECT_TRUE(vesk::gtk::paths_from_uris(nullptr).empty());
}

TEST(DroppedUris, ThisMachineMayBeNamed) {
    // The list holds bare pointers, so this string has to outlive the call that reads it.
    std::string here = std::string("file://") + g_get_host_name() + "/media/A";
    EXPECT_EQ(paths_of({"file://localhost/media/B", here.c_str()}),
              (std::vector<std::filesystem::path>{"/media/B", "/media/A"}));
}

}  // namespace
