// Job titles for the folders people drop: a card's Avid tree is titled by the card, every other
// folder by its own name.
#include "gui/state/job_title.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vesk {
namespace {

TEST(JobTitle, AvidTreeIsTitledByTheVolumeThatHoldsIt) {
    struct Case {
        std::filesystem::path folder;
        std::string title;
    };
    const Case cases[] = {
        // A card mounted by the desktop, and the same card as a second one of that name.
        {"/media/editor/CARD_A/Avid MediaFiles/MXF/1", "CARD_A \u00b7 MXF/1"},
        {"/media/editor/CARD_A1/Avid MediaFiles/MXF/1/", "CARD_A1 \u00b7 MXF/1"},
        // Avid's next folder once 1 is full, and the one a second system writes beside it.
        {"/media/editor/A002_0314/Avid MediaFiles/MXF/2", "A002_0314 \u00b7 MXF/2"},
        {"/mnt/raid/SHOW/Avid MediaFiles/MXF/EDIT-BAY-3.1", "SHOW \u00b7 MXF/EDIT-BAY-3.1"},
        // The tree's upper folders dropped themselves.
        {"/media/editor/CARD_A/Avid MediaFiles/MXF", "CARD_A \u00b7 MXF"},
        {"/media/editor/CARD_A/Avid MediaFiles", "CARD_A \u00b7 Avid MediaFiles"},
        {"/media/editor/CARD_A", "CARD_A"},
        // An exFAT card written elsewhere, and a card copied to a backup drive.
        {"/media/editor/B_CAM/AVID MEDIAFILES/MXF/1", "B_CAM \u00b7 MXF/1"},
        {"/srv/backup/2024-03-14/DAY_03/C_CAM/Avid MediaFiles/MXF/1", "C_CAM \u00b7 MXF/1"},
        // A folder beneath the numbered one keeps its place after it.
        {"/media/editor/CARD_A/Avid MediaFiles/MXF/1/proxies", "CARD_A \u00b7 MXF/1/proxies"},
        // A tree at the top of the file system has no holder to name.
        {"/Avid MediaFiles/MXF/1", "MXF/1"},
        {"Avid MediaFiles/MXF/1", "MXF/1"},
        // Names that only look alike are ordinary folders.
        {"/media/editor/CARD_A/Avid MediaFiles Old/MXF/1", "1"},
        {"/media/editor/OMFI MediaFiles/1", "1"},
        // ".." makes the holder a guess; the plain rule applies.
        {"/media/editor/CARD_A/Avid MediaFiles/MXF/1/../2", "2"},
        {"/media/editor/CARD_A/Avid MediaFiles/MXF/..", "Job"},
        // Names from the card are shown as text, bad bytes replaced.
        {"/media/editor/B\xff" "CAM/Avid MediaFiles/MXF/1", "B\xef\xbf\xbd" "CAM \u00b7 MXF/1"},
    };
    for (const Case& c : cases) EXPECT_EQ(job_title(c.folder), c.title) << c.folder;
}

}  // namespace
}  // namespace vesk
