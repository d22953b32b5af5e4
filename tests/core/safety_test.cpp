// A run never harms an original, writes outputs whole or not at all, and gets through
// hostile and broken input with every other image processed.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

#include "core/image_scan.h"
#include "core/output_file.h"
#include "core/processing_thread.h"
#include "platform/filesystem.h"
#include "platform/message_box.h"
#include "tests/support/images.h"
#include "tests/support/processing_owner.h"
#include "tests/support/recording_target.h"
#include "tests/support/temp_dir.h"

namespace {

struct Owner : TestProcessingOwner {
    Owner() { TestProcessingOwner::window = &window; }
    RecordingTarget window;
};

class Run : public testing::Test {
protected:
    void SetUp() override {
        in = tmp / "in";
        out = tmp / "out";
        owner.settings.inputDirectory = in;
        owner.settings.outputDirectory = out;
        owner.settings.jpegQuality = 80;
        owner.settings.resize.setIsoRatio(0.5);
    }
    int run() {
        owner.images = scanImages(in, true);
        thread.owner = static_cast<CProcessingOwner*>(&owner);
        return thread.run();
    }
    bool decodes(const std::string& path, unsigned width) {
        Bitmap b(FreeImage_Load(FIF_JPEG, path.c_str(), 0));
        return b && FreeImage_GetWidth(b.get()) == width;
    }
    std::vector<std::string> leftovers(const std::string& dir) {
        std::vector<std::string> found;
        if (!platform::pathExists(dir)) return found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (e.path().filename().string().find(".quorvex-") != std::string::npos) found.push_back(e.path());
        return found;
    }
    TempDir tmp;
    std::string in, out;
    Owner owner;
    CProcessingThread thread;
    platform::RecordingMessageBoxSink boxes;
    platform::ScopedMessageBoxSink scope{boxes};
};

TEST_F(Run, NeverWritesOverAnOriginal) {
    writeJpeg(in + "/a.jpg", 40, 30);
    writeJpeg(in + "/b.jpg", 40, 30);
    const std::string original = readFile(in + "/a.jpg");
    // The output folder is the input folder under another name...
    std::filesystem::create_directory_symlink(in, tmp / "alias");
    owner.settings.outputDirectory = tmp / "alias";
    run();
    EXPECT_EQ(readFile(in + "/a.jpg"), original);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{
                                 "The new image file would replace an original image, it is not written : " + tmp / "alias/a.jpg",
                                 "The new image file would replace an original image, it is not written : " + tmp / "alias/b.jpg"}));
    EXPECT_EQ(owner.window.messages().back().message, platform::WM_PROCESS_DONE) << "the run goes on to the end";

    // ...or an output is a hard link or a symbolic link to an original.
    boxes.clear();
    owner.settings.outputDirectory = out;
    std::filesystem::create_directories(out);
    std::filesystem::create_hard_link(in + "/a.jpg", out + "/a.jpg");
    std::filesystem::create_symlink(in + "/b.jpg", out + "/b.jpg");
    run();
    EXPECT_EQ(readFile(in + "/a.jpg"), original);
    EXPECT_EQ(boxes.texts().size(), 2u);
}

TEST_F(Run, HostileAndBrokenInput) {
    writeJpeg(in + "/good.jpg", 64, 48);
    const std::string jpeg = readFile(in + "/good.jpg");
    for (size_t cut : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(10), size_t(20), size_t(100), size_t(200),
                       jpeg.size() / 2, jpeg.size() - 2})
        writeFile(in + "/cut/at" + std::to_string(cut) + ".jpg", jpeg.substr(0, cut));
    Bitmap png(FreeImage_Allocate(8, 8, 24));
    FreeImage_Save(FIF_PNG, png.get(), (in + "/png.jpg").c_str(), 0);
    writeFile(in + "/text.jpg", "just text");
    // A header that declares 65000 x 65000 over a few bytes of data.
    std::string huge = jpeg;
    const size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    huge[sof + 5] = huge[sof + 7] = char(0xFD);
    huge[sof + 6] = huge[sof + 8] = char(0xE8);
    writeFile(in + "/huge.jpg", huge.substr(0, std::min(huge.size(), sof + 400)));
    Bitmap grey(FreeImage_Allocate(30, 20, 8));
    FreeImage_Save(FIF_JPEG, grey.get(), (in + "/grey.jpg").c_str(), 80);
    for (const char* name : {"with space.jpg", "new\nline.jpg", "-dash.jpg", "bad\xFF\xFEutf8.jpg"})
        writeJpeg(in + "/names/" + name, 20, 10);
    std::string deep = in;
    while (deep.size() < 1100) deep += "/a-rather-long-folder-name-for-depth";
    writeJpeg(deep + "/deep.jpg", 20, 10);

    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(decodes(out + "/good.jpg", 32));
    EXPECT_TRUE(decodes(out + "/grey.jpg", 15));
    for (const char* name : {"with space.jpg", "new\nline.jpg", "-dash.jpg", "bad\xFF\xFEutf8.jpg"})
        EXPECT_TRUE(decodes(out + "/names/" + name, 10)) << name;
    EXPECT_TRUE(decodes(out + deep.substr(in.size()) + "/deep.jpg", 10));
    EXPECT_FALSE(platform::pathExists(out + "/huge.jpg")) << "skipped before decoding";
    EXPECT_FALSE(platform::pathExists(out + "/png.jpg"));
    EXPECT_FALSE(platform::pathExists(out + "/text.jpg"));
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_TRUE(leftovers(out).empty());
    EXPECT_EQ(owner.window.messages().back().message, platform::WM_PROCESS_DONE);
}

TEST_F(Run, PixelLimitIsASetting) {
    writeJpeg(in + "/a.jpg", 2000, 600);  // 1.2 megapixels
    owner.settings.maxMegapixels = 1;
    run();
    EXPECT_FALSE(platform::pathExists(out + "/a.jpg"));
    owner.settings.maxMegapixels = 2;
    run();
    EXPECT_TRUE(decodes(out + "/a.jpg", 1000));
}

// Outputs on a small file system of their own: read-only, then full.
class SmallDisk : public Run {
protected:
    void SetUp() override {
        Run::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
        std::filesystem::create_directories(out);
        if (::mount("tmpfs", out.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "tmpfs cannot be mounted here";
        mounted = true;
    }
    void TearDown() override {
        if (mounted) ::umount(out.c_str());
    }
    bool mounted = false;
};

TEST_F(SmallDisk, ReadOnlyOutputIsReportedAndNothingIsLeft) {
    writeJpeg(in + "/a.jpg", 40, 30);
    ASSERT_EQ(::mount("tmpfs", out.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
    run();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Problem occur in the creation of file : " + out + "/a.jpg"});
}

TEST_F(SmallDisk, FullDiskKeepsTheOldOutputWhole) {
    writeJpeg(in + "/big.jpg", 800, 600, 3);
    writeJpeg(in + "/small.jpg", 8, 6);
    owner.settings.resize.setIsoRatio(1.0);
    owner.settings.jpegQuality = 100;
    const std::string old = "an older output that must survive";
    writeFile(out + "/big.jpg", old);
    run();
    EXPECT_EQ(readFile(out + "/big.jpg"), old) << "a failed write leaves the old file as it was";
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Problem occur in the creation of file : " + out + "/big.jpg"});
    EXPECT_TRUE(decodes(out + "/small.jpg", 8)) << "the next image still fits";
    EXPECT_TRUE(leftovers(out).empty());
}

}  // namespace
