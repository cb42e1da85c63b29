/*
 * Drives the credentials file dialog through a fake dialog and checks what each poll returns and
 * what can be taken afterwards. A dialog can be opened only once its earlier outcome has been
 * polled. Polling returns 1 while no answer has arrived, then a single nonzero value once an
 * answer arrives, then 0. A loaded result is taken at most once, and a failed load leaves an
 * earlier loaded result in place.
 */
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CredentialsDialog.h"
#include "CredentialsSamples.h"
#include "FakeFileDialog.h"
#include "TempDir.h"

namespace {

class CredentialsDialogTest : public ::testing::Test {
protected:
    // The fake's show counter is static and shared by every test, so each test starts it at zero.
    void SetUp() override { FakeFileDialog::shown = 0; }
    // Polling and then taking the result clears the dialog's state between tests, so a dialog left
    // open or an untaken result cannot make the next test's first open fail.
    void TearDown() override
    {
        pollCredentialsFileDialog();
        takeCredentialsFileDialogResult();
    }
    TempDir dir_;
};

TEST_F(CredentialsDialogTest, OpensOnceUntilTheOutcomeIsPolled)
{
    EXPECT_TRUE(openCredentialsFileDialog(FakeFileDialog::show));
    // The second open is refused while the first is outstanding, and the fake is not shown again.
    EXPECT_FALSE(openCredentialsFileDialog(FakeFileDialog::show));
    EXPECT_EQ(FakeFileDialog::shown, 1);
    EXPECT_EQ(FakeFileDialog::filters,
              (std::vector<std::pair<std::string, std::string>>{{"Credentials files", "bin"}, {"All files", "*"}}));
    EXPECT_FALSE(FakeFileDialog::withWindow);
    EXPECT_FALSE(FakeFileDialog::withLocation);
    EXPECT_FALSE(FakeFileDialog::allowMany);
    EXPECT_EQ(pollCredentialsFileDialog(), 1u);

    // Even after an empty answer, opening stays refused until a poll has delivered that answer's
    // outcome.
    FakeFileDialog::answer({});
    EXPECT_FALSE(openCredentialsFileDialog(FakeFileDialog::show));
    EXPECT_EQ(pollCredentialsFileDialog(), 3u);
    EXPECT_EQ(pollCredentialsFileDialog(), 0u);
    EXPECT_TRUE(openCredentialsFileDialog(FakeFileDialog::show));
    FakeFileDialog::answer({}, true);
    EXPECT_EQ(pollCredentialsFileDialog(), 3u);
}

TEST_F(CredentialsDialogTest, LoadedCredentialsAreTakenOnce)
{
    dir_.write("credentials.bin", sampleFile);
    ASSERT_TRUE(openCredentialsFileDialog(FakeFileDialog::show));
    FakeFileDialog::answer({(dir_.path() / "credentials.bin").string()});
    EXPECT_EQ(pollCredentialsFileDialog(), 2u);
    EXPECT_EQ(pollCredentialsFileDialog(), 0u);
    std::optional<Credentials> taken = takeCredentialsFileDialogResult();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->id, sampleId);
    EXPECT_EQ(taken->secret, sampleSecret);
    EXPECT_FALSE(takeCredentialsFileDialogResult().has_value());
}

TEST_F(CredentialsDialogTest, UnreadableFileFailsAndKeepsAnEarlierResult)
{
    dir_.write("credentials.bin", sampleFile);
    ASSERT_TRUE(openCredentialsFileDialog(FakeFileDialog::show));
    FakeFileDialog::answer({(dir_.path() / "credentials.bin").string()});
    EXPECT_EQ(pollCredentialsFileDialog(), 2u);

    // One trailing byte added to a readable file makes its load fail.
    dir_.write("broken.bin", sampleFile + "x");
    ASSERT_TRUE(openCredentialsFileDialog(FakeFileDialog::show));
    FakeFileDialog::answer({(dir_.path() / "broken.bin").string()});
    EXPECT_EQ(pollCredentialsFileDialog(), 4u);
    EXPECT_EQ(pollCredentialsFileDialog(), 0u);
    std::optional<Credentials> taken = takeCredentialsFileDialogResult();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->id, sampleId);
}

}  // namespace
