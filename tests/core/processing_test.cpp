/*
 * Drives CProcessingThread::run over small generated JPEG trees and checks both the files it
 * writes and the ordered messages it gives the owner's window. Each test fills a TestOwner with
 * images and settings, then runs the thread on the calling thread through runHere (or on its own
 * thread in one test), and reads back a RecordingTarget and a RecordingMessageBoxSink. For each
 * image the run emits FILE, PROGRESS, TARGET and SIZES, and it posts DONE once at the end; skips,
 * failures and stop requests show up as shortened sequences. The last tests cover look-ahead, the
 * fast-decode scale rule and how close a scaled decode stays to a full one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "core/jpeg_decode.h"
#include "core/processing_thread.h"
#include "platform/filesystem.h"
#include "platform/message_box.h"
#include "tests/support/images.h"
#include "tests/support/recording_target.h"
#include "tests/support/temp_dir.h"

using namespace platform;

namespace {

// Owner that hands the thread a fixed image list, settings and window; tests edit the public
// fields between runs.
class TestOwner : public CProcessingOwner {
public:
    const std::vector<CImageFile>& imageList() const override { return images; }
    const CJobSettings& jobSettings() const override { return settings; }
    // Returns null for the first windowAfterCalls calls and then the window, so a test can make
    // the run wait for a window that appears late. The counter is mutable so that this const
    // override can count it down, and atomic because the run may call this from the thread that
    // start() launches.
    MessageTarget* processingWindow() const override {
        if (windowAfterCalls > 0) {
            --windowAfterCalls;
            return nullptr;
        }
        return window;
    }

    std::vector<CImageFile> images;
    CJobSettings settings;
    MessageTarget* window = nullptr;
    mutable std::atomic<int> windowAfterCalls{0};
};

struct Size {
    unsigned width, height;
};

// Reads back the size of a written JPEG. A file that does not load gives 0 x 0, so size checks
// fail instead of touching a null bitmap.
Size jpegSize(const std::string& path) {
    Bitmap bmp(FreeImage_Load(FIF_JPEG, path.c_str(), JPEG_ACCURATE));
    if (!bmp) return {0, 0};
    return {FreeImage_GetWidth(bmp.get()), FreeImage_GetHeight(bmp.get())};
}

class ProcessingRun : public testing::Test {
protected:
    // Every test starts with a 0.5 isotropic ratio and "_s" appended to each output name before
    // its extension. So a.jpg becomes a_s.jpg, and a name without an extension such as noext
    // becomes noext_s.
    void SetUp() override {
        in = tmp / "in";
        out = tmp / "out";
        owner.settings.inputDirectory = in;
        owner.settings.outputDirectory = out;
        owner.settings.textToAppend = "_s";
        owner.settings.jpegQuality = 85;
        owner.settings.method = 4;
        owner.settings.resize.setIsoRatio(0.5);
        owner.window = &target;
    }

    // Writes a real JPEG under the input folder and lists it. The last writeJpeg argument is the
    // image's 1-based position in the list, so each file gets a different value.
    void addImage(const std::string& relativeDir, const std::string& name, unsigned w, unsigned h) {
        const std::string dir = relativeDir.empty() ? in : in + "/" + relativeDir;
        writeJpeg(dir + "/" + name, w, h, unsigned(owner.images.size()) + 1);
        addListed(dir, name);
    }
    // Lists a file without writing it, for tests that place broken content themselves; listIndex
    // matches the position in the list.
    void addListed(const std::string& dir, const std::string& name) {
        CImageFile f;
        f.setPaths(in, name, dir);
        f.listIndex = int(owner.images.size());
        owner.images.push_back(f);
    }

    // Runs on the calling thread and returns run()'s result. Tests may call this several times,
    // and each run reuses the same list, settings and recorded messages.
    int runHere() {
        thread.owner = static_cast<CProcessingOwner*>(&owner);
        return thread.run();
    }

    std::vector<unsigned> kinds() const {
        std::vector<unsigned> k;
        for (const auto& m : target.messages()) k.push_back(m.message);
        return k;
    }

    TempDir tmp;
    std::string in, out;
    TestOwner owner;
    RecordingTarget target;
    RecordingMessageBoxSink boxes;
    // The scope is declared after the sink it installs, so the sink outlives it and every box
    // shown during a test lands in boxes.
    ScopedMessageBoxSink boxScope{boxes};
    CProcessingThread thread;
};

TEST_F(ProcessingRun, MirrorsTheTreeWithMessagesInOrder) {
    addImage("", "a.jpg", 40, 30);
    addImage("2007/trip", "b.JPEG", 21, 10);
    addImage("2007", "noext", 8, 8);

    EXPECT_EQ(runHere(), 0);

    // Output paths mirror each image's folder below the input folder under the output folder.
    const std::string targets[] = {out + "/a_s.jpg", out + "/2007/trip/b_s.JPEG", out + "/2007/noext_s"};
    // b.JPEG shows rounding: 21 x 0.5 = 10.5 becomes 11, while 10 gives 5.
    const std::string sizes[] = {"Original image dimensions are 40 x 30 - New dimensions are : 20 x 15",
                                 "Original image dimensions are 21 x 10 - New dimensions are : 11 x 5",
                                 "Original image dimensions are 8 x 8 - New dimensions are : 4 x 4"};
    const auto messages = target.messages();
    // Four messages per image and one DONE: 3 x 4 + 1 = 13.
    ASSERT_EQ(messages.size(), 13u);
    for (size_t i = 0; i < 3; ++i) {
        const RecordedMessage* m = &messages[i * 4];
        EXPECT_EQ(m[0].message, WM_PROCESS_FILE);
        EXPECT_TRUE(m[0].sent);
        EXPECT_EQ(m[0].text, "Processing file " + owner.images[i].fullPath);
        EXPECT_EQ(m[1].message, WM_PROCESS_PROGRESS);
        // Progress counts the image being started as done: 1/3 comes with the first FILE message
        // and 3/3 with the last.
        EXPECT_DOUBLE_EQ(m[1].progress, double(i + 1) / 3.0);
        EXPECT_EQ(m[2].message, WM_PROCESS_TARGET);
        EXPECT_EQ(m[2].text, "The new image file will be stored in : " + targets[i]);
        EXPECT_EQ(m[3].message, WM_PROCESS_SIZES);
        EXPECT_EQ(m[3].text, sizes[i]);
    }
    EXPECT_EQ(messages[12].message, WM_PROCESS_DONE);
    // FILE is sent, while DONE is posted rather than sent.
    EXPECT_FALSE(messages[12].sent);

    const Size expected[] = {{20, 15}, {11, 5}, {4, 4}};
    for (int i = 0; i < 3; ++i) {
        const Size got = jpegSize(targets[i]);
        EXPECT_EQ(got.width, expected[i].width) << targets[i];
        EXPECT_EQ(got.height, expected[i].height) << targets[i];
    }
    // A clean run shows no message box.
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(ProcessingRun, ReplacesAnExistingOutput) {
    addImage("", "a.jpg", 40, 30);
    // The old content is not a JPEG, so reading back 20 x 15 proves the output was replaced rather
    // than kept.
    writeFile(out + "/a_s.jpg", "an old file that is not even a JPEG");
    runHere();
    const Size got = jpegSize(out + "/a_s.jpg");
    EXPECT_EQ(got.width, 20u);
    EXPECT_EQ(got.height, 15u);
}

TEST_F(ProcessingRun, UsesTheQualitySetting) {
    addImage("", "a.jpg", 200, 150);
    // At ratio 1.0 both runs write a 200 x 150 image, so only the quality changes the file size.
    // The second run replaces the first output.
    owner.settings.resize.setIsoRatio(1.0);
    owner.settings.jpegQuality = 5;
    runHere();
    const size_t low = readFile(out + "/a_s.jpg").size();
    owner.settings.jpegQuality = 100;
    runHere();
    EXPECT_LT(low, readFile(out + "/a_s.jpg").size());
}

TEST_F(ProcessingRun, CorruptFileIsSkippedSilently) {
    addImage("", "a.jpg", 40, 30);
    // The data starts like a JPEG but cannot be decoded.
    writeFile(in + "/bad.jpg", "\xFF\xD8\xFF garbage that no decoder takes");
    addListed(in, "bad.jpg");
    addImage("", "c.jpg", 10, 10);

    runHere();
    // bad.jpg gets FILE, PROGRESS and TARGET but no SIZES. The decode failure comes after the
    // target is announced and before the sizes, and it raises no box.
    EXPECT_EQ(kinds(), (std::vector<unsigned>{WM_PROCESS_FILE, WM_PROCESS_PROGRESS, WM_PROCESS_TARGET,
                                              WM_PROCESS_SIZES, WM_PROCESS_FILE, WM_PROCESS_PROGRESS,
                                              WM_PROCESS_TARGET, WM_PROCESS_FILE, WM_PROCESS_PROGRESS,
                                              WM_PROCESS_TARGET, WM_PROCESS_SIZES, WM_PROCESS_DONE}));
    EXPECT_FALSE(platform::pathExists(out + "/bad_s.jpg"));
    // c.jpg is 10 x 10 at ratio 0.5.
    EXPECT_EQ(jpegSize(out + "/c_s.jpg").width, 5u);
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(ProcessingRun, ZeroSizeIsSkippedSilently) {
    addImage("", "tiny.jpg", 2, 2);
    addImage("", "big.jpg", 40, 40);
    owner.settings.resize.setIsoRatio(0.1);  // 2 x 2 gives 0 x 0
    runHere();
    const auto messages = target.messages();
    // messages[3] is the first image's SIZES, which is still sent even though the new size is
    // zero.
    EXPECT_EQ(messages[3].text, "Original image dimensions are 2 x 2 - New dimensions are : 0 x 0");
    EXPECT_FALSE(platform::pathExists(out + "/tiny_s.jpg"));
    // 40 x 0.1 = 4.
    EXPECT_EQ(jpegSize(out + "/big_s.jpg").width, 4u);
    EXPECT_EQ(messages.back().message, WM_PROCESS_DONE);
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(ProcessingRun, FailedDirectoryCreationEndsTheRun) {
    addImage("", "a.jpg", 40, 30);
    addImage("sub/deeper", "b.jpg", 40, 30);
    addImage("", "c.jpg", 40, 30);
    // out/sub exists, but as a file: out/sub/deeper cannot be created in it.
    writeFile(out + "/sub", "a file where a directory must go");

    // a.jpg is written, b.jpg fails while creating out/sub/deeper, and the run ends there.
    runHere();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{
                                 "Problem in directory creation for storing image : " + out + "/sub/deeper/b_s.jpg"});
    EXPECT_TRUE(platform::pathExists(out + "/a_s.jpg"));
    EXPECT_FALSE(platform::pathExists(out + "/c_s.jpg")) << "no image after the failure is touched";
    // These are a.jpg's four messages plus b.jpg's FILE, PROGRESS and TARGET; the box takes the
    // place of SIZES.
    EXPECT_EQ(kinds().size(), 4u + 3u) << "no DONE, nothing for c.jpg";
}

TEST_F(ProcessingRun, RelativeOutputDirectoryFailsAtTheFirstImage) {
    addImage("", "a.jpg", 40, 30);
    owner.settings.outputDirectory = "relative/out";
    // A relative output folder is refused when the first image's folder is created, after its
    // TARGET message and with no DONE.
    runHere();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{
                                 "Problem in directory creation for storing image : relative/out/a_s.jpg"});
    EXPECT_EQ(kinds(), (std::vector<unsigned>{WM_PROCESS_FILE, WM_PROCESS_PROGRESS, WM_PROCESS_TARGET}));
}

TEST_F(ProcessingRun, FailedSaveIsReportedAndTheRunGoesOn) {
    addImage("", "a.jpg", 40, 30);
    addImage("", "b.jpg", 40, 30);
    ASSERT_TRUE(platform::createDirectory(out));
    ASSERT_TRUE(platform::createDirectory(out + "/a_s.jpg"));  // a directory cannot be written as a file
    // The save fails at a_s.jpg, but unlike a folder failure the run goes on with b.jpg and ends
    // with DONE.
    runHere();
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{"Problem occur in the creation of file : " + out + "/a_s.jpg"});
    EXPECT_EQ(jpegSize(out + "/b_s.jpg").width, 20u);
    EXPECT_EQ(target.messages().back().message, WM_PROCESS_DONE);
}

TEST_F(ProcessingRun, StopDuringTheLastImageFinishesItWithoutDone) {
    addImage("", "a.jpg", 40, 30);
    addImage("", "b.jpg", 40, 30);
    // The hook runs for each sent message. a.jpg's SIZES arrives while at most four messages are
    // recorded, so only b.jpg's SIZES sets the stop flag.
    target.onSend = [&](const RecordedMessage& m) {
        if (m.message == WM_PROCESS_SIZES && m.text.find("40 x 30") != std::string::npos &&
            target.messages().size() > 4)
            thread.stopRequested = true;  // the user presses Stop while b.jpg is in progress
    };
    // A stopped run returns 0, like a finished one.
    EXPECT_EQ(runHere(), 0);
    EXPECT_EQ(jpegSize(out + "/b_s.jpg").width, 20u) << "the image in progress is completed";
    // Once stopped, the run posts no DONE, even though every image was handled.
    EXPECT_NE(target.messages().back().message, WM_PROCESS_DONE);
}

TEST_F(ProcessingRun, StopIsSeenBeforeTheNextImage) {
    addImage("", "a.jpg", 40, 30);
    addImage("", "b.jpg", 40, 30);
    addImage("", "c.jpg", 40, 30);
    // Stop is requested as a.jpg starts. The flag is read only before each image, so a.jpg is
    // finished and b.jpg never starts.
    target.onSend = [&](const RecordedMessage& m) {
        if (m.message == WM_PROCESS_FILE && m.text.find("a.jpg") != std::string::npos)
            thread.stopRequested = true;
    };
    runHere();
    EXPECT_TRUE(platform::pathExists(out + "/a_s.jpg"));
    EXPECT_FALSE(platform::pathExists(out + "/b_s.jpg"));
    // These are the four messages of a.jpg only.
    EXPECT_EQ(kinds().size(), 4u);
}

TEST_F(ProcessingRun, SingleImageProgressIsWholeFromTheStart) {
    addImage("", "a.jpg", 40, 30);
    runHere();
    // With one image, the first PROGRESS is already 1/1.
    EXPECT_EQ(target.messages().at(1).progress, 1.0);
}

TEST_F(ProcessingRun, WaitsForTheWindowAndGivesUpAfterASecond) {
    addImage("", "a.jpg", 40, 30);
    // The first five window lookups return null; the run keeps asking and then proceeds normally.
    owner.windowAfterCalls = 5;
    EXPECT_EQ(runHere(), 0);
    EXPECT_EQ(target.messages().back().message, WM_PROCESS_DONE);

    RecordingTarget unused;
    owner.window = nullptr;
    const auto started = std::chrono::steady_clock::now();
    // With no window at all, the run gives up with NO_WINDOW after about a second; the check
    // allows some slack with 900 ms.
    EXPECT_EQ(runHere(), CProcessingThread::NO_WINDOW);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    // The first run left a_s.jpg and five messages, so this holds only if the windowless run added
    // no message.
    EXPECT_FALSE(platform::pathExists(out + "/a_s.jpg") && target.messages().size() > 5);
}

TEST_F(ProcessingRun, NoOwnerOrEmptyListDoesNothing) {
    // A null owner returns 0 at once. The second call sees an empty list because no image was
    // added.
    thread.owner = nullptr;
    EXPECT_EQ(thread.run(), 0);
    EXPECT_EQ(runHere(), 0);  // empty list
    EXPECT_TRUE(target.messages().empty());
}

TEST_F(ProcessingRun, RunsOnItsOwnThread) {
    for (int i = 0; i < 4; ++i) addImage("d" + std::to_string(i), "img.jpg", 30, 20);
    // start() runs the same work on another thread, and the test polls the recorded messages until
    // DONE arrives.
    thread.start(&owner);
    while (target.messages().empty() || target.messages().back().message != WM_PROCESS_DONE)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // stopAndWait returns the finished run's result, and running is false afterwards.
    EXPECT_EQ(thread.stopAndWait(), 0);
    EXPECT_FALSE(thread.running);
    // Each image lands in its own d<i> folder, 30 x 0.5 = 15 wide.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(jpegSize(out + "/d" + std::to_string(i) + "/img_s.jpg").width, 15u);
}

}  // namespace

namespace {

// Looking ahead changes when an image is decoded, never what the run does or writes.
TEST_F(ProcessingRun, LookAheadGivesTheSameBytesAndMessages) {
    addImage("", "a.jpg", 300, 200);
    addImage("sub", "b.jpg", 64, 48);
    writeFile(in + "/c.jpg", "not a JPEG");
    addListed(in, "c.jpg");
    addImage("", "d.jpg", 1, 1);
    addImage("sub/deeper", "e.jpg", 500, 90);
    // Index 0 holds the run without look-ahead and index 1 the run with it.
    std::vector<std::string> texts[2];
    std::string bytes[2];
    for (int ahead = 0; ahead < 2; ++ahead) {
        owner.settings.lookAhead = ahead == 1;
        // Each pass writes to its own folder and window, so neither run sees the other's output.
        owner.settings.outputDirectory = out + std::to_string(ahead);
        RecordingTarget window;
        owner.window = &window;
        EXPECT_EQ(runHere(), 0);
        for (const RecordedMessage& m : window.messages()) {
            std::string text = m.text;
            // The output folder differs between passes, so its first occurrence is cut out of each
            // text before the comparison.
            const auto at = text.find(owner.settings.outputDirectory);
            if (at != std::string::npos) text.erase(at, owner.settings.outputDirectory.size());
            texts[ahead].push_back(std::to_string(m.message) + " " + text + " " + std::to_string(m.progress));
        }
        // Only the images expected to decode are concatenated: c.jpg is not a JPEG, and d.jpg's
        // output is not read.
        for (const char* f : {"/a_s.jpg", "/sub/b_s.jpg", "/sub/deeper/e_s.jpg"}) bytes[ahead] += readFile(owner.settings.outputDirectory + f);
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(bytes[0], bytes[1]);
    // Guards against both passes reading nothing and so comparing equal.
    EXPECT_FALSE(bytes[0].empty());
}

TEST(FastDecode, ScaleKeepsTwiceTheTargetBothWays) {
    const struct {
        int w, h;
        CImageSize target;
        int scale;
    } cases[] = {
        {6000, 4000, {1024, 683}, 2}, {6000, 4000, {320, 213}, 8},  {6000, 4000, {750, 500}, 4},
        {6000, 4000, {751, 500}, 2},  {4000, 6000, {512, 768}, 2},  {640, 480, {320, 240}, 1},
        {641, 481, {160, 120}, 2},    {100, 100, {1000, 1000}, 1},  {6000, 4000, {2000, 100}, 1},
        {6001, 4001, {375, 250}, 8},
    };
    // The expected scale is the largest power of two that keeps the decoded width and height each
    // at least twice the target. From 6000 x 4000, a 750 x 500 target allows 4, since 1500 x 1000
    // is exactly twice; 751 x 500 needs 1502 wide, so it gets 2. A target above half the image,
    // such as 1000 x 1000 from 100 x 100 or 2000 wide from 6000, gives 1.
    for (const auto& c : cases)
        EXPECT_EQ(fastDecodeScale(c.w, c.h, c.target), c.scale) << c.w << "x" << c.h << " -> " << c.target.width;
}

TEST_F(ProcessingRun, FastDecodeReportsTheWholeSizeAndStaysClose) {
    addImage("", "a.jpg", 1600, 1200);
    owner.settings.resize.setIsoStd(0);  // 320 x 240: decoded at 1/2, 800 x 600
    owner.settings.fastDecode = true;
    owner.settings.outputDirectory = out + "-fast";
    runHere();
    // SIZES reports the file's full 1600 x 1200, not the 800 x 600 that was actually decoded.
    EXPECT_EQ(target.messages().at(3).text, "Original image dimensions are 1600 x 1200 - New dimensions are : 320 x 240");
    owner.settings.fastDecode = false;
    owner.settings.outputDirectory = out;
    runHere();
    Bitmap fast(FreeImage_Load(FIF_JPEG, (out + "-fast/a_s.jpg").c_str(), JPEG_ACCURATE));
    Bitmap full(FreeImage_Load(FIF_JPEG, (out + "/a_s.jpg").c_str(), JPEG_ACCURATE));
    ASSERT_TRUE(fast && full);
    ASSERT_EQ(FreeImage_GetWidth(fast.get()), 320u);
    ASSERT_EQ(FreeImage_GetHeight(fast.get()), 240u);
    // Sum of squared differences over every byte of the 320 x 240 scan lines, read as three bytes
    // per pixel.
    double squared = 0;
    for (unsigned y = 0; y < 240; ++y) {
        const BYTE* a = FreeImage_GetScanLine(fast.get(), int(y));
        const BYTE* b = FreeImage_GetScanLine(full.get(), int(y));
        for (unsigned x = 0; x < 320 * 3; ++x) squared += double(a[x] - b[x]) * double(a[x] - b[x]);
    }
    // PSNR in decibels is 10 log10(255² / mean squared error), so above 30 dB means a mean squared
    // error under about 65 per byte. Identical images give zero error and an infinite PSNR, which
    // still passes.
    const double psnr = 10 * std::log10(255.0 * 255.0 / (squared / (320 * 240 * 3)));
    EXPECT_GT(psnr, 30.0) << "a DCT-scaled decode differs little from the full one";
}

}  // namespace
