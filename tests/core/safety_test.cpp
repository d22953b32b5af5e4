// A run never harms an original, writes outputs whole or not at all, and gets through
// hostile and broken input with every other image processed.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>


#include <filesystem>
#include <map>

#include "core/image_scan.h"
#include "core/jpeg_decode.h"
#include "core/jpeg_header_reader.h"
#include "core/output_file.h"
#include "core/processing_thread.h"
#include "platform/filesystem.h"
#include "platform/message_box.h"
#include "tests/support/images.h"
#include "tests/support/jpeg_variants.h"
#include "tests/support/processing_owner.h"
#include "tests/support/recording_target.h"
#include "tests/support/temp_dir.h"

namespace {

// Serves as both the owner and its own run observer, so outcomes reported during a run collect in
// outcomes. The window is a member and becomes the owner's window on construction.
struct Owner : TestProcessingOwner, CRunObserver {
    Owner() { TestProcessingOwner::window = &window; }
    // The accessor is const, so const_cast is needed to hand out a mutable observer pointer to
    // this object.
    CRunObserver* runObserver() const override { return const_cast<Owner*>(this); }
    // Unless a test fills originals, the images being processed are also the ones protected as
    // originals.
    const std::vector<CImageFile>& originalImages() const override { return originals.empty() ? images : originals; }
    void imageDone(const CImageOutcome& outcome) override { outcomes.push_back(outcome); }
    RecordingTarget window;
    std::vector<CImageOutcome> outcomes;
    std::vector<CImageFile> originals;
};

// Every file below a folder with its bytes, to show that a run left the originals alone.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    if (!platform::pathExists(dir)) return files;
    for (auto it = std::filesystem::recursive_directory_iterator(dir); it != std::filesystem::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && !it->is_symlink()) files[it->path()] = readFile(it->path());
    return files;
}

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
    // Each call rescans the input folder, forgets earlier outcomes and fails the test if any file
    // under the input folder changed. Outputs of earlier runs stay in place.
    int run() {
        owner.images = scanImages(in, true);
        owner.outcomes.clear();
        thread.owner = static_cast<CProcessingOwner*>(&owner);
        const auto before = snapshot(in);
        const int result = thread.run();
        EXPECT_EQ(snapshot(in), before) << "an original was touched";
        return result;
    }
    // The outcome of the image whose relative path is given.
    const CImageOutcome* outcomeOf(const std::string& relative) {
        for (const CImageOutcome& o : owner.outcomes)
            if (owner.images[o.index].relativePath == relative) return &o;
        return nullptr;
    }
    // Checks only that the file loads as a JPEG and has the given width.
    bool decodes(const std::string& path, unsigned width) {
        Bitmap b(FreeImage_Load(FIF_JPEG, path.c_str(), 0));
        return b && FreeImage_GetWidth(b.get()) == width;
    }
    // Lists every file under dir whose name holds the marker the writer gives its temporary files;
    // the list is empty when dir does not exist.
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
    // The scope follows the sink it installs, so it is torn down first.
    platform::ScopedMessageBoxSink scope{boxes};
};

TEST_F(Run, NeverWritesOverAnOriginal) {
    writeJpeg(in + "/a.jpg", 40, 30);
    writeJpeg(in + "/b.jpg", 40, 30);
    const std::string original = readFile(in + "/a.jpg");
    // The output folder is the input folder under another name...
    std::filesystem::create_directory_symlink(in, tmp / "alias");
    // This fixture appends no text, so each target has the input's own name, which here is the
    // original file itself.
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
    // A hard link shares the original's data and a symbolic link leads to it, so writing through
    // either would change in/a.jpg or in/b.jpg.
    std::filesystem::create_hard_link(in + "/a.jpg", out + "/a.jpg");
    std::filesystem::create_symlink(in + "/b.jpg", out + "/b.jpg");
    run();
    EXPECT_EQ(readFile(in + "/a.jpg"), original);
    // Both outputs are refused, with one box each.
    EXPECT_EQ(boxes.texts().size(), 2u);
}

TEST_F(Run, HostileAndBrokenInput) {
    writeJpeg(in + "/good.jpg", 64, 48);
    const std::string jpeg = readFile(in + "/good.jpg");
    // Prefixes of a valid file, from empty up to two bytes short of whole, each stored under cut/.
    for (size_t cut : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(10), size_t(20), size_t(100), size_t(200),
                       jpeg.size() / 2, jpeg.size() - 2})
        writeFile(in + "/cut/at" + std::to_string(cut) + ".jpg", jpeg.substr(0, cut));
    Bitmap png(FreeImage_Allocate(8, 8, 24));
    // PNG data under a .jpg name.
    FreeImage_Save(FIF_PNG, png.get(), (in + "/png.jpg").c_str(), 0);
    writeFile(in + "/text.jpg", "just text");
    // A header that declares 65000 x 65000 over a few bytes of data.
    std::string huge = jpeg;
    const size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // The same 16-bit value, high byte first, goes at offsets 5-6 and 7-8 past the marker, which
    // are the frame header's two dimension fields.
    huge[sof + 5] = huge[sof + 7] = char(0xFD);
    huge[sof + 6] = huge[sof + 8] = char(0xE8);
    // Only the first sof + 400 bytes are kept, so few bytes follow the header.
    writeFile(in + "/huge.jpg", huge.substr(0, std::min(huge.size(), sof + 400)));
    Bitmap grey(FreeImage_Allocate(30, 20, 8));
    // Saved from an 8-bit bitmap.
    FreeImage_Save(FIF_JPEG, grey.get(), (in + "/grey.jpg").c_str(), 80);
    // Names with a space, a newline, a leading dash, and bytes that are not valid UTF-8.
    for (const char* name : {"with space.jpg", "new\nline.jpg", "-dash.jpg", "bad\xFF\xFEutf8.jpg"})
        writeJpeg(in + "/names/" + name, 20, 10);
    // Folders nest until the path passes 1100 characters.
    std::string deep = in;
    while (deep.size() < 1100) deep += "/a-rather-long-folder-name-for-depth";
    writeJpeg(deep + "/deep.jpg", 20, 10);

    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(decodes(out + "/good.jpg", 32));
    EXPECT_TRUE(decodes(out + "/grey.jpg", 15));
    for (const char* name : {"with space.jpg", "new\nline.jpg", "-dash.jpg", "bad\xFF\xFEutf8.jpg"})
        EXPECT_TRUE(decodes(out + "/names/" + name, 10)) << name;
    // The output keeps the same deep relative path under out.
    EXPECT_TRUE(decodes(out + deep.substr(in.size()) + "/deep.jpg", 10));
    EXPECT_FALSE(platform::pathExists(out + "/huge.jpg")) << "skipped before decoding";
    EXPECT_FALSE(platform::pathExists(out + "/png.jpg"));
    EXPECT_FALSE(platform::pathExists(out + "/text.jpg"));
    // None of the broken inputs raises a box, and no temporary file is left in the output tree.
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_TRUE(leftovers(out).empty());
    EXPECT_EQ(owner.window.messages().back().message, platform::WM_PROCESS_DONE);
}

TEST_F(Run, PixelLimitIsASetting) {
    writeJpeg(in + "/a.jpg", 2000, 600);  // 1.2 megapixels
    // 2000 x 600 is 1.2 megapixels, which is over a limit of 1.
    owner.settings.maxMegapixels = 1;
    run();
    EXPECT_FALSE(platform::pathExists(out + "/a.jpg"));
    owner.settings.maxMegapixels = 2;
    // With the limit raised to 2, the same image is written at half size.
    run();
    EXPECT_TRUE(decodes(out + "/a.jpg", 1000));
}

TEST_F(Run, EveryImageGetsItsOutcome) {
    writeJpeg(in + "/good.jpg", 64, 48);
    const std::string jpeg = readFile(in + "/good.jpg");
    const size_t sos = jpeg.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    // Keeps up to 14 bytes past the scan marker, so the headers come with hardly any image data.
    writeFile(in + "/header-only.jpg", jpeg.substr(0, sos + 14));
    // Cut halfway between the scan marker and the end of the file.
    writeFile(in + "/half.jpg", jpeg.substr(0, (sos + jpeg.size()) / 2));
    writeFile(in + "/almost.jpg", jpeg.substr(0, jpeg.size() - 40));
    // A run of garbage in the middle of the data, as a bad transfer leaves.
    std::string hole = jpeg;
    // A fixed seed gives the same noise on every run. Each step computes noise x 1103515245 +
    // 12345 and keeps the bits from 16 up, for 200 bytes from that halfway point.
    unsigned noise = 12345;
    for (size_t i = (sos + jpeg.size()) / 2; i < (sos + jpeg.size()) / 2 + 200; ++i) hole[i] = char((noise = noise * 1103515245 + 12345) >> 16);
    writeFile(in + "/hole.jpg", hole);
    writeJpeg(tmp / "other.jpg", 64, 48, 9);
    const std::string other = readFile(tmp / "other.jpg");
    // The first half of one image followed by the last two thirds of a different one.
    writeFile(in + "/splice.jpg", jpeg.substr(0, (sos + jpeg.size()) / 2) + other.substr(other.size() / 3));
    // A harmless first warning (junk between header markers) must not hide a cut: the
    // decoder names only its first.
    std::string masked = jpeg;
    // Junk inserted before the frame marker, then the file cut to three quarters.
    masked.insert(masked.find("\xFF\xC0"), "abc");
    writeFile(in + "/masked.jpg", masked.substr(0, masked.size() * 3 / 4));
    // An empty file.
    writeFile(in + "/empty.jpg", "");
    writeFile(in + "/text.jpg", "just text");
    Bitmap png(FreeImage_Allocate(8, 8, 24));
    FreeImage_Save(FIF_PNG, png.get(), (in + "/png.jpg").c_str(), 0);
    // A few hundred bytes that declare 22360 x 22360: under the pixel limit, but no JPEG
    // that small can hold that many pixels.
    std::string declared = jpeg.substr(0, sos + 300);
    const size_t sof = declared.find("\xFF\xC0");
    // 22360 x 22360 = 499,969,600 pixels, just under 500 million.
    declared[sof + 5] = declared[sof + 7] = char(22360 >> 8);
    declared[sof + 6] = declared[sof + 8] = char(22360 & 255);
    writeFile(in + "/declared.jpg", declared);
    declared[sof + 5] = declared[sof + 7] = char(0xFD);
    declared[sof + 6] = declared[sof + 8] = char(0xE8);  // 65000 x 65000: over the 500 megapixels
    writeFile(in + "/huge.jpg", declared);
    // The 0.4 ratio set below turns 1 x 1 into 0 x 0.
    writeJpeg(in + "/dot.jpg", 1, 1);
    // An Exif block that claims 65535 entries in a few bytes (FreeImage's own Exif parser
    // crashed the whole run on it): the image is decoded without it.
    const std::string exif = std::string("Exif\0\0II*\0\x08\0\0\0\xFF\xFF", 16) + std::string(30, '\0');
    // The segment length counts its own two bytes, hence size + 2, written high byte first.
    const size_t exifLength = exif.size() + 2;
    // The segment goes right after the first two bytes of the file, ahead of the rest.
    writeFile(in + "/hostile-exif.jpg", jpeg.substr(0, 2) + "\xFF\xE1" + char(exifLength >> 8) + char(exifLength & 255) +
                                            exif + jpeg.substr(2));
    // A FIFO named like an image; opening it for reading would block with no writer.
    ASSERT_EQ(::mkfifo((in + "/fifo.jpg").c_str(), 0644), 0);
    std::filesystem::create_symlink(tmp / "nowhere.jpg", in + "/dangling.jpg");
    // At 0.4, good.jpg becomes 64 x 0.4 = 25.6, written as 26 wide, and dot.jpg becomes zero.
    owner.settings.resize.setIsoRatio(0.4);

    run();
    using K = COutcomeKind;
    using R = COutcomeReason;
    const struct {
        const char* path;
        K kind;
        R reason;
    } expected[] = {
        {"/good.jpg", K::Written, R::None},          {"/header-only.jpg", K::Skipped, R::Damaged},
        {"/half.jpg", K::Skipped, R::Damaged},       {"/almost.jpg", K::Skipped, R::Damaged},
        {"/hole.jpg", K::Skipped, R::Damaged},       {"/splice.jpg", K::Skipped, R::Damaged},
        {"/masked.jpg", K::Skipped, R::Damaged},     {"/hostile-exif.jpg", K::Written, R::None},
        {"/empty.jpg", K::Skipped, R::NotReadable},  {"/text.jpg", K::Skipped, R::NotReadable},
        {"/png.jpg", K::Skipped, R::NotReadable},    {"/declared.jpg", K::Skipped, R::TooFewBytes},
        {"/huge.jpg", K::Skipped, R::OverPixelLimit}, {"/dot.jpg", K::Skipped, R::TooSmall},
    };
    for (const auto& e : expected) {
        const CImageOutcome* o = outcomeOf(e.path);
        ASSERT_TRUE(o) << e.path;
        // Enums are compared as ints so that failures print numbers, with the detail text shown
        // beside them.
        EXPECT_EQ(int(o->kind), int(e.kind)) << e.path << " " << o->detail;
        EXPECT_EQ(int(o->reason), int(e.reason)) << e.path << " " << o->detail;
        // Only written images leave an output file.
        EXPECT_EQ(platform::pathExists(out + e.path), e.kind == K::Written) << e.path;
    }
    // The FIFO and the dangling link never enter the scanned list, so the number of images equals
    // the number of outcomes.
    EXPECT_EQ(owner.outcomes.size(), owner.images.size()) << "one outcome per image";
    EXPECT_FALSE(outcomeOf("/fifo.jpg")) << "a FIFO is not an image";
    EXPECT_FALSE(outcomeOf("/dangling.jpg")) << "a dangling link is not an image";
    EXPECT_EQ(outcomeOf("/good.jpg")->newWidth, 26);
    // The detail passes on the decoder's own warning text.
    EXPECT_NE(outcomeOf("/half.jpg")->detail.find("Premature end of JPEG file"), std::string::npos);
    EXPECT_EQ(owner.window.messages().back().message, platform::WM_PROCESS_DONE);
}

TEST_F(Run, DamagedImagesAreWrittenOnlyWhenAsked) {
    writeJpeg(in + "/whole.jpg", 64, 48);
    const std::string jpeg = readFile(in + "/whole.jpg");
    // Two thirds of a valid file.
    writeFile(in + "/cut.jpg", jpeg.substr(0, jpeg.size() * 2 / 3));
    owner.settings.writeDamaged = true;
    run();
    const CImageOutcome* cut = outcomeOf("/cut.jpg");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->kind, COutcomeKind::Written);
    EXPECT_TRUE(cut->damaged) << "still reported";
    // Written at 64 x 0.5 = 32 wide despite the damage.
    EXPECT_TRUE(decodes(out + "/cut.jpg", 32));
    EXPECT_FALSE(outcomeOf("/whole.jpg")->damaged);
}

// No whole file of any coding is taken for a damaged one, and none is refused for its size.
TEST(Decode, WholeFilesOfEveryCodingAreWhole) {
    TempDir tmp;
    const struct {
        const char* what;
        JpegVariant v;
    } cases[] = {
        {"baseline 4:2:0", {}},
        {"progressive", {.progressive = true}},
        {"restart markers", {.restartRows = 1}},
        {"arithmetic", {.arithmetic = true}},
        {"progressive arithmetic", {.progressive = true, .arithmetic = true}},
        {"grey", {.grey = true}},
        {"4:2:2", {.hSampling = 2, .vSampling = 1}},
        {"4:4:4", {.hSampling = 1, .vSampling = 1}},
        {"optimised tables", {.optimize = true}},
        {"with Exif", {.exif = true}},
        {"odd size", {.width = 37, .height = 19}},
        // The fewest bytes per pixel a Huffman-coded photo can reach: one colour, progressive, 4:2:0.
        {"uniform progressive 2000x2000", {.width = 2000, .height = 2000, .progressive = true, .optimize = true, .uniform = true}},
        {"uniform grey 2000x2000", {.width = 2000, .height = 2000, .grey = true, .progressive = true, .uniform = true}},
    };
    // The base file already carries Exif; the block built below goes in after the first two bytes,
    // ahead of it.
    std::string exifWithThumbnail = encodeJpegVariant({.exif = true});
    {
        // A whole file whose Exif holds a thumbnail, itself a JPEG with its own scan and end.
        const std::string thumb = encodeJpegVariant({.width = 16, .height = 12});
        const std::string app1 = std::string("Exif\0\0", 6) + thumb;
        const size_t size = app1.size() + 2;
        // The length counts its own two bytes, hence size + 2, written high byte first.
        exifWithThumbnail.insert(2, std::string("\xFF\xE1", 2) + char(size >> 8) + char(size & 255) + app1);
    }
    for (const auto& c : cases) {
        const std::string path = tmp / "v.jpg";
        writeFile(path, encodeJpegVariant(c.v));
        const CDecodeResult r = decodeJpeg(path, JPEG_ACCURATE);
        EXPECT_EQ(int(r.status), int(CDecodeStatus::Ok)) << c.what << ": " << r.detail;
        ASSERT_TRUE(r.bitmap) << c.what;
        // For cases that set no size, a JpegVariant left at its defaults supplies the expected
        // width.
        EXPECT_EQ(FreeImage_GetWidth(r.bitmap.get()), unsigned(c.v.width)) << c.what;
    }
    writeFile(tmp / "thumb.jpg", exifWithThumbnail);
    EXPECT_EQ(int(decodeJpeg(tmp / "thumb.jpg", JPEG_ACCURATE).status), int(CDecodeStatus::Ok));
    // Cutting 200 bytes from the end removes the outer image's end, while the thumbnail's end
    // marker stays inside the Exif block.
    writeFile(tmp / "thumb-cut.jpg", exifWithThumbnail.substr(0, exifWithThumbnail.size() - 200));
    EXPECT_EQ(int(decodeJpeg(tmp / "thumb-cut.jpg", JPEG_ACCURATE).status), int(CDecodeStatus::Damaged))
        << "the thumbnail's end is not the image's";
    // Arithmetic coding can hold one colour in a few hundred bytes: refused for its size,
    // and said so, not called damaged.
    writeFile(tmp / "flat.jpg", encodeJpegVariant({.width = 4000, .height = 4000, .arithmetic = true, .uniform = true}));
    EXPECT_EQ(int(decodeJpeg(tmp / "flat.jpg", JPEG_ACCURATE).status), int(CDecodeStatus::TooSmallForSize));
}

TEST(Decode, SomethingNotARegularFileIsRefusedWithoutWaiting) {
    TempDir tmp;
    // A FIFO, a folder and a missing file all get Unreadable; the test would hang if the decoder
    // opened the FIFO and waited for a writer.
    ASSERT_EQ(::mkfifo((tmp / "fifo.jpg").c_str(), 0644), 0);
    std::filesystem::create_directory(tmp / "dir.jpg");
    for (const char* name : {"fifo.jpg", "dir.jpg", "missing.jpg"}) {
        const CDecodeResult r = decodeJpeg(tmp / name, JPEG_ACCURATE);
        EXPECT_EQ(int(r.status), int(CDecodeStatus::Unreadable)) << name;
        EXPECT_FALSE(r.bitmap);
    }
    EXPECT_EQ(decodeJpeg(tmp / "fifo.jpg", JPEG_ACCURATE).detail, "not a regular file");
    // A zero width means readDimensions gave no size.
    EXPECT_EQ(readDimensions(tmp / "fifo.jpg").width, 0) << "the header reader does not wait either";
}

TEST_F(Run, TargetsNeverLeaveTheOutputFolder) {
    writeJpeg(in + "/a.jpg", 40, 30);
    writeJpeg(in + "/sub/s.jpg", 40, 30);
    // A text to append that climbs out (as a hand-edited setting could hold)...
    owner.settings.textToAppend = "/../../escaped";
    // a.jpg's target is out/a/../../escaped.jpg, which resolves to tmp/escaped.jpg, outside out.
    run();
    EXPECT_EQ(outcomeOf("/a.jpg")->reason, COutcomeReason::OutsideOutput);
    EXPECT_FALSE(platform::pathExists(tmp / "escaped.jpg"));
    // The same name is checked one level higher as well.
    EXPECT_FALSE(platform::pathExists(tmp.path() + "/../escaped.jpg"));

    // ...and a link inside the output tree that leads elsewhere.
    owner.settings.textToAppend = "_x";
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(tmp / "elsewhere");
    // out/sub is a link to a folder outside out, so sub/s.jpg's target leads out of the output
    // tree.
    std::filesystem::create_directory_symlink(tmp / "elsewhere", out + "/sub");
    run();
    // a.jpg's target stays inside, so it is written as a_x.jpg.
    EXPECT_EQ(outcomeOf("/a.jpg")->kind, COutcomeKind::Written);
    const CImageOutcome* s = outcomeOf("/sub/s.jpg");
    EXPECT_EQ(s->kind, COutcomeKind::Failed);
    EXPECT_EQ(s->reason, COutcomeReason::OutsideOutput);
    // Nothing was written through the link.
    EXPECT_TRUE(std::filesystem::is_empty(tmp / "elsewhere"));
}

TEST_F(Run, OriginalsAreTheWholeListNotOnlyTheShare) {
    writeJpeg(in + "/s.jpg", 40, 30);
    writeJpeg(in + "/s_x.jpg", 40, 30);
    // The output folder is the input folder under another name, and _x makes s.jpg's target
    // alias/s_x.jpg, which is the original in/s_x.jpg.
    owner.settings.outputDirectory = tmp / "alias";
    std::filesystem::create_directory_symlink(in, tmp / "alias");
    owner.settings.textToAppend = "_x";
    owner.originals = scanImages(in, true);
    // Only s.jpg is processed, but s_x.jpg is still an original.
    owner.images = {owner.originals[0]};
    owner.outcomes.clear();
    thread.owner = static_cast<CProcessingOwner*>(&owner);
    const std::string before = readFile(in + "/s_x.jpg");
    // The fixture's run() is bypassed here, because it would rescan and turn every image into a
    // processed one.
    thread.run();
    EXPECT_EQ(readFile(in + "/s_x.jpg"), before);
    ASSERT_EQ(owner.outcomes.size(), 1u);
    // The write is refused only because originalImages returns the whole scan, which includes
    // s_x.jpg.
    EXPECT_EQ(owner.outcomes[0].reason, COutcomeReason::WouldReplaceOriginal);
}

TEST_F(Run, StaleTemporariesOfDeadWritersAreRemoved) {
    writeJpeg(in + "/a.jpg", 40, 30);
    std::filesystem::create_directories(out);
    // A pid that no process has: fork a child and wait for it.
    const pid_t dead = ::fork();
    // _exit ends the child without running the parent's exit handlers or flushing its streams.
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    // Temporaries are named .<name>.<marker>-<pid>-<suffix>. Here stale pairs a dead pid with an
    // old time, live has this process's pid, recent pairs a dead pid with a fresh time, and
    // unrelated lacks the pid and suffix.
    const std::string stale = out + "/.a.jpg.quorvex-" + std::to_string(dead) + "-Ab12Cd";
    const std::string live = out + "/.b.jpg.quorvex-" + std::to_string(::getpid()) + "-Ab12Cd";
    const std::string recent = out + "/.c.jpg.quorvex-" + std::to_string(dead) + "-Ef34Gh";
    const std::string unrelated = out + "/.notes.quorvex-123";
    for (const std::string& f : {stale, live, recent, unrelated}) writeFile(f, "partial");
    // Left alone for an hour, as after a kill -9 long ago.
    const timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    // Sets both access and modification times an hour back; recent keeps its fresh time.
    for (const std::string& f : {stale, live, unrelated}) ::utimes(f.c_str(), hourAgo);
    run();
    // Only a temporary whose writer is dead and which has sat for an hour is removed.
    EXPECT_FALSE(platform::pathExists(stale));
    EXPECT_TRUE(platform::pathExists(live)) << "its writer is still running";
    EXPECT_TRUE(platform::pathExists(recent)) << "a writer elsewhere may be at work on it";
    EXPECT_TRUE(platform::pathExists(unrelated));
}

// Outputs on a small file system of their own: read-only, then full.
class SmallDisk : public Run {
protected:
    // Mounting a 64 KiB tmpfs over the output folder needs root; without it, or if the mount
    // fails, the test is skipped.
    void SetUp() override {
        Run::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
        std::filesystem::create_directories(out);
        if (::mount("tmpfs", out.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "tmpfs cannot be mounted here";
        mounted = true;
    }
    void TearDown() override {
        // Unmounts only if the mount succeeded; skipped tests leave mounted false.
        if (mounted) ::umount(out.c_str());
    }
    bool mounted = false;
};

TEST_F(SmallDisk, ReadOnlyOutputIsReportedAndNothingIsLeft) {
    writeJpeg(in + "/a.jpg", 40, 30);
    // Remounting read-only makes every write fail.
    ASSERT_EQ(::mount("tmpfs", out.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
    run();
    // One box, naming the target that could not be created.
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Problem occur in the creation of file : " + out + "/a.jpg"});
}

TEST_F(SmallDisk, FullDiskKeepsTheOldOutputWhole) {
    writeJpeg(in + "/big.jpg", 800, 600, 3);
    writeJpeg(in + "/small.jpg", 8, 6);
    // The test relies on an 800 x 600 output at ratio 1 and quality 100 not fitting in 64 KiB,
    // while the 8 x 6 one does.
    owner.settings.resize.setIsoRatio(1.0);
    owner.settings.jpegQuality = 100;
    const std::string old = "an older output that must survive";
    writeFile(out + "/big.jpg", old);
    run();
    EXPECT_EQ(readFile(out + "/big.jpg"), old) << "a failed write leaves the old file as it was";
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Problem occur in the creation of file : " + out + "/big.jpg"});
    EXPECT_TRUE(decodes(out + "/small.jpg", 8)) << "the next image still fits";
    // The failed write leaves no temporary file behind.
    EXPECT_TRUE(leftovers(out).empty());
}

}  // namespace
