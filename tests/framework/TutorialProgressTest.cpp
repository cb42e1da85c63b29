/*
 * Checks that tutorial progress round-trips through userdata/progress.ini under a given folder,
 * with a [tutorial] section of states and an [attempts] section of counts.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "TutorialProgress.h"

namespace {

TEST(TutorialProgress, MissingFileIsEmptyAndEmptySaveWritesHeaders)
{
    TempDir dir;
    TutorialProgress progress = loadTutorialProgress(dir.string());
    EXPECT_TRUE(progress.states.empty());
    EXPECT_TRUE(progress.attempts.empty());
    saveTutorialProgress(dir.string(), progress);
    // Both headers are written even when empty, with a blank line between the sections.
    EXPECT_EQ(dir.read("userdata/progress.ini"), "[tutorial]\n\n[attempts]\n");
}

TEST(TutorialProgress, WritesOnlyDoneStatesAndPositiveCounts)
{
    TempDir dir;
    TutorialProgress progress;
    // NotDone states and zero counts are dropped on save, so they are also absent when loaded
    // back.
    progress.states = {{0, Completed}, {2, Skipped}, {3, NotDone}};
    progress.attempts = {{0, 2}, {1, 0}, {2, 1}};
    saveTutorialProgress(dir.string(), progress);
    EXPECT_EQ(dir.read("userdata/progress.ini"), "[tutorial]\n0=completed\n2=skipped\n\n[attempts]\n0=2\n2=1\n");

    TutorialProgress back = loadTutorialProgress(dir.string());
    EXPECT_EQ(back.states, (std::map<int32_t, TutorialState>{{0, Completed}, {2, Skipped}}));
    EXPECT_EQ(back.attempts, (std::map<int32_t, int32_t>{{0, 2}, {2, 1}}));
}

TEST(TutorialProgress, ReadsLeniently)
{
    struct Case {
        const char* file;
        std::map<int32_t, TutorialState> states;
        std::map<int32_t, int32_t> attempts;
    };
    // A key keeps its leading digits, empty or overflowing keys are dropped, state names must
    // match exactly, only an exact header opens a section, lines outside a section or without '='
    // are skipped, counts below 1 are ignored and a later duplicate wins.
    const Case cases[] = {
        {"[tutorial]\n  3 \t=\t completed\n", {{3, Completed}}, {}},
        {"[tutorial]\n3=completed \n4=Completed\n5=to_do\n", {}, {}},
        {"[tutorial]\n12abc=skipped\nabc=completed\n=completed\n99999999999=completed\n1=completed\n",
         {{12, Skipped}, {1, Completed}},
         {}},
        {"[Tutorial]\n1=completed\n[tutorial] \n2=completed\n[tutorial]\n3=completed\n", {{3, Completed}}, {}},
        {"1=completed\n[attempts]\n1=0\n2=-2\n3=7\n3=9\n", {}, {{3, 9}}},
        {"[tutorial]\r\n1=completed\r\n[attempts]\n4=5\r\n", {}, {{4, 5}}},
        {"[attempts]\nno equals here\n6=3", {}, {{6, 3}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("userdata/progress.ini", c.file);
        TutorialProgress progress = loadTutorialProgress(dir.string());
        EXPECT_EQ(progress.states, c.states) << c.file;
        EXPECT_EQ(progress.attempts, c.attempts) << c.file;
    }
}

TEST(TutorialProgress, FolderThatCannotBeCreatedIsAnError)
{
    TempDir dir;
    // A file named userdata blocks creating the folder, and the save reports this by throwing.
    dir.write("userdata", "a file where the folder should be");
    EXPECT_THROW(saveTutorialProgress(dir.string(), TutorialProgress{}), std::filesystem::filesystem_error);
}

}  // namespace
