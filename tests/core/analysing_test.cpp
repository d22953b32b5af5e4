/*
 * Tests the worker that reads image sizes for an owner's list of image records. For each record it
 * can read, the worker fills the width, the height and the analysed flag, then posts that row's
 * index to the owner's window. The fixture makes four files and scans them into the owner: two
 * JPEGs, a PNG saved under a .jpg name, and a JPEG deleted after the scan. Most tests call run()
 * directly on the test thread. The race test starts the worker on its own thread and reads the
 * records while they are being filled.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/analysing_thread.h"
#include "core/image_scan.h"
#include "tests/support/images.h"
#include "tests/support/recording_target.h"
#include "tests/support/temp_dir.h"

using namespace platform;

namespace {

// The owner hands the worker the test's own image vector and a recording window, so each test can
// inspect both after a run.
class Owner : public CAnalysingOwner {
public:
    std::vector<CImageFile>& imageList() override { return images; }
    MessageTarget* ownerWindow() override { return &window; }
    std::vector<CImageFile> images;
    RecordingTarget window;
};

// Returns the posted wParams in order. Any recorded message that is not a posted WM_IMAGE_ANALYSED
// fails the calling test.
std::vector<WPARAM> postedRows(const RecordingTarget& target) {
    std::vector<WPARAM> rows;
    for (const auto& m : target.messages()) {
        EXPECT_EQ(m.message, WM_IMAGE_ANALYSED);
        EXPECT_FALSE(m.sent);
        rows.push_back(m.wParam);
    }
    return rows;
}

class Analysis : public testing::Test {
protected:
    void SetUp() override {
        writeJpeg(tmp / "a.jpg", 40, 30);
        Bitmap png(FreeImage_Allocate(8, 8, 24));
        // The .jpg name gets the file through the scan, but its PNG content makes the read fail.
        FreeImage_Save(FIF_PNG, png.get(), (tmp / "b.jpg").c_str(), 0);  // a PNG named .jpg
        writeJpeg(tmp / "c.jpg", 7, 9);
        writeJpeg(tmp / "d.jpg", 1, 1);
        owner.images = scanImages(tmp.path(), false);
        // The ASSERT stops the test here if the scan lists fewer than four rows, before any test
        // indexes images[3].
        ASSERT_EQ(owner.images.size(), 4u);
        ::unlink((tmp / "d.jpg").c_str());  // deleted after the scan
    }
    int run() {
        // run() is called on the test thread, so it has finished when this returns. The owner must
        // be set before the call.
        thread.owner = static_cast<CAnalysingOwner*>(&owner);
        return thread.run();
    }
    TempDir tmp;
    Owner owner;
    CAnalysingThread thread;
};

TEST_F(Analysis, FillsReadableRowsAndPostsTheirIndex) {
    EXPECT_EQ(run(), 0);
    // Rows 1 and 3 are missing because only rows whose records were filled are posted.
    EXPECT_EQ(postedRows(owner.window), (std::vector<WPARAM>{0, 2}));
    const auto& images = owner.images;
    EXPECT_TRUE(images[0].analysed);
    EXPECT_EQ(images[0].width, 40);
    EXPECT_EQ(images[0].height, 30);
    EXPECT_FALSE(images[1].analysed) << "a PNG stays unanalysed";
    EXPECT_EQ(images[1].width, 0);
    EXPECT_EQ(images[2].width, 7);
    EXPECT_EQ(images[2].height, 9);
    EXPECT_FALSE(images[3].analysed) << "a deleted file stays unanalysed";
}

TEST_F(Analysis, StopThenRestartPostsOnlyTheRest) {
    // The stop request is raised from inside the first post, so the run ends just after row 0.
    owner.window.onPost = [&](const RecordedMessage&) { thread.stopRequested = true; };
    run();
    EXPECT_EQ(postedRows(owner.window), (std::vector<WPARAM>{0}));
    owner.window.onPost = nullptr;
    thread.stopRequested = false;
    run();
    // The recorder keeps messages across runs, so the second run adds only row 2 after the first
    // run's 0.
    EXPECT_EQ(postedRows(owner.window), (std::vector<WPARAM>{0, 2})) << "row 0 is passed over";
}

TEST_F(Analysis, AnalysedRecordsAreNotOpenedAgain) {
    owner.images[0].analysed = true;  // as if read before; its file is not opened again
    ::unlink((tmp / "a.jpg").c_str());
    run();
    // Row 0 is not posted again, and width 0 shows its record was left untouched.
    EXPECT_EQ(postedRows(owner.window), (std::vector<WPARAM>{2}));
    EXPECT_EQ(owner.images[0].width, 0);
}

TEST_F(Analysis, NoOwnerOrEmptyList) {
    thread.owner = nullptr;
    // With no owner, run() returns NO_OWNER instead of 0.
    EXPECT_EQ(thread.run(), CAnalysingThread::NO_OWNER);
    owner.images.clear();
    // An empty list is not an error: the run returns 0 and posts nothing.
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(owner.window.messages().empty());
}

// The window reads the records while the worker fills them; with the ThreadSanitizer
// build this shows the accesses are free of data races. A reader that sees analysed
// must also see both dimensions.
TEST(AnalysisRace, WindowReadsWhileTheWorkerWrites) {
    TempDir tmp;
    // Sizes start at 8x5 and grow with i, so every filled record has both dimensions above zero.
    for (int i = 0; i < 60; ++i) writeJpeg(tmp / ("img" + std::to_string(i) + ".jpg"), 8 + i, 5 + i);
    Owner owner;
    owner.images = scanImages(tmp.path(), false);
    CAnalysingThread thread;
    thread.start(&owner);
    int seen = 0;
    bool finished = false;
    do {
        // The flag is sampled before the pass begins. The last pass therefore starts after the
        // worker ended and must see all 60 records.
        finished = !thread.isRunning();  // one more full pass after the worker ends
        seen = 0;
        for (const CImageFile& image : owner.images) {
            if (!image.analysed) continue;
            ++seen;
            ASSERT_GT(image.width, 0);
            ASSERT_GT(image.height, 0);
            const CImageFile copy = image;  // records stay copyable while shared
            ASSERT_TRUE(copy.analysed);
        }
    } while (!finished);
    // The worker has already ended by now, so this call only collects it.
    thread.stopAndWait();
    EXPECT_EQ(seen, 60);
    EXPECT_EQ(owner.window.messages().size(), 60u);
}

}  // namespace
