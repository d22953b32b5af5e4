// quorvex-batch run as a user runs it: a separate process, its exit status, its output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <limits>
#include <optional>
#include <set>
#include <sstream>

#include "core/settings_store.h"
#include "core/validation.h"
#include "platform/filesystem.h"
#include "tests/support/images.h"
#include "tests/support/settings_file.h"
#include "tests/support/temp_dir.h"

// Passed to posix_spawn, so the spawned program inherits this process's environment.
extern char** environ;

namespace {

// status stays -1 until a child's exit is collected.
struct Result {
    int status = -1;
    std::string out, err;
};

// Starts the program without waiting. Standard output goes to outFile (truncated), and standard
// error is a copy of errFd, so a caller can read errors from a pipe while the child runs.
pid_t spawnBatch(const std::vector<std::string>& args, const std::string& outFile, int errFd) {
    std::vector<std::string> all = {QV_BATCH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // execv-style argv needs non-const char*; the strings in all must outlive the spawn call.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    pid_t pid = -1;
    posix_spawn(&pid, QV_BATCH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int exitStatus(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal becomes 128 plus the signal number, as shells report it: SIGINT gives 130,
    // SIGALRM gives 142.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Declared ahead because the first tests call run, while Child and runChild are defined further
// down.
struct Child;
Result runChild(const std::vector<std::string>& args, const Child& c);
Result run(const std::vector<std::string>& args);

// A trailing newline gives no empty last element, so a plan of n images gives n lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

struct Size {
    unsigned w = 0, h = 0;
    bool operator==(const Size&) const = default;
};
// An unreadable or missing file gives Size{0, 0}, which matches no expected size.
Size decodedSize(const std::string& path) {
    Bitmap bmp(FreeImage_Load(FIF_JPEG, path.c_str(), JPEG_ACCURATE));
    return bmp ? Size{FreeImage_GetWidth(bmp.get()), FreeImage_GetHeight(bmp.get())} : Size{};
}

// Paths are relative to dir and sorted, so they compare with a literal list. A missing folder
// gives an empty list.
std::vector<std::string> filesBelow(const std::string& dir) {
    std::vector<std::string> files;
    if (!platform::pathExists(dir)) return files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), dir).string());
    std::sort(files.begin(), files.end());
    return files;
}

class Batch : public testing::Test {
protected:
    // Three JPEGs at three depths with the extensions .jpg, .JPG and .jpeg, plus a text file.
    // Later tests count on four files below in and three images.
    void SetUp() override {
        in = tmp / "in";
        out = tmp / "out";
        writeJpeg(in + "/a.jpg", 40, 30);
        writeJpeg(in + "/sub/b.JPG", 20, 10);
        writeJpeg(in + "/sub/deep/c.jpeg", 9, 9);
        writeFile(in + "/notes.txt", "not an image");
    }
    TempDir tmp;
    std::string in, out;
};

TEST_F(Batch, MirrorsTheTreeAndReportsTheCounts) {
    const Result r = run({"--ratio", "50%", "--append", "_s", "--progress", "none", in, out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesBelow(out), (std::vector<std::string>{"a_s.jpg", "sub/b_s.JPG", "sub/deep/c_s.jpeg"}));
    // 50% of 40x30 is 20x15. Below, 9 × 0.5 = 4.5 comes out as 5.
    EXPECT_EQ(decodedSize(out + "/a_s.jpg"), (Size{20, 15}));
    EXPECT_EQ(decodedSize(out + "/sub/b_s.JPG"), (Size{10, 5}));
    EXPECT_EQ(decodedSize(out + "/sub/deep/c_s.jpeg"), (Size{5, 5}));
    // notes.txt is counted neither as skipped nor as failed: only image names enter the counts.
    EXPECT_NE(r.out.find("3 written, 0 skipped, 0 failed"), std::string::npos) << r.out;
}

TEST_F(Batch, SkippedImagesGiveExitOne) {
    // A .jpg whose content cannot be decoded, and a 1x1 image, which at 0.4 would shrink below one
    // pixel.
    writeFile(in + "/broken.jpg", "\xFF\xD8 not really");
    writeJpeg(in + "/tiny.jpg", 1, 1);
    const Result r = run({"--ratio", "0.4", "--progress", "lines", in, out});
    // Any skipped image turns a run that otherwise succeeds into exit status 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("3 written, 2 skipped, 0 failed"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("skipped: " + in + "/broken.jpg (damaged: Premature end of JPEG file)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("skipped: " + in + "/tiny.jpg (new size below 1 pixel)"), std::string::npos) << r.err;
}

TEST_F(Batch, FitsStandardSizesAndHonoursMethodAndRecursion) {
    // 40x30 has the 4:3 shape of 320x240, so it is enlarged to exactly that. --no-recursive leaves
    // the images in sub out.
    const Result r = run({"--fit", "320x240", "--method", "bicubic-sharp", "--no-recursive", "--progress", "none",
                          in, out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesBelow(out), std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(decodedSize(out + "/a.jpg"), (Size{320, 240}));
}

TEST_F(Batch, RefusalsWriteNothing) {
    // A link to the input, so the same folder reached by another path is also refused.
    std::filesystem::create_directory_symlink(in, tmp / "link");
    struct Case {
        std::vector<std::string> args;
        std::string text;
    };
    // Each case must be refused before anything happens: status 2, the text on standard error, no
    // output folder, and the input still four files. An empty text matches any output, so the last
    // three cases check the status only.
    const Case cases[] = {
        {{"--ratio", "0.5", tmp / "missing", out}, "The input directory cannot be read"},
        {{"--ratio", "0.5", in, in}, SAME_OUTPUT_TEXT},
        {{"--ratio", "0.5", in, in + "/"}, SAME_OUTPUT_TEXT},
        {{"--ratio", "0.5", in, tmp / "link"}, SAME_OUTPUT_TEXT},
        {{"--ratio", "0.5", in, in + "/resized"}, "inside the input directory"},
        {{in, out}, NO_GEOMETRY_TEXT},
        {{"--ratio", "0.0009", in, out}, RATIO_RANGE_TEXT},
        {{"--ratio", "1001%", in, out}, RATIO_RANGE_TEXT},
        {{"--ratios", "0.5x20", in, out}, RATIO_RANGE_TEXT},
        {{"--width", "0", in, out}, FIXED_WIDTH_RANGE_TEXT},
        {{"--height", "10001", in, out}, FIXED_HEIGHT_RANGE_TEXT},
        {{"--size", "0x5", in, out}, CUSTOM_WIDTH_RANGE_TEXT},
        {{"--size", "5x10001", in, out}, CUSTOM_HEIGHT_RANGE_TEXT},
        {{"--fit", "1000x700", in, out}, "not a standard screen size"},
        {{"--exact", "abc", in, out}, "Expected AxB"},
        {{"--width", "12.5", in, out}, "Not an integer"},
        {{"--ratio", "0.5", "--append", "a b", in, out}, APPEND_TEXT_RULE},
        {{"--ratio", "0.5", "--quality", "0", in, out}, "between 1 and 100"},
        {{"--ratio", "0.5", "--method", "fancy", in, out}, "Unknown method"},
        {{"--ratio", "0.5", "--shard", "4/4", in, out}, "--shard"},
        {{"--ratio", "0.5", "--width", "100", in, out}, ""},                 // two geometries
        {{"--ratio", "0.5", "--progress", "sometimes", in, out}, ""},        // not a style
        {{"--ratio", "0.5", "--recursive", "--no-recursive", in, out}, ""},  // both
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.text;
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
        EXPECT_FALSE(platform::pathExists(out)) << c.text;
        EXPECT_EQ(filesBelow(in).size(), 4u) << c.text;
    }
    // Without recursion an output folder inside the input is never scanned: allowed.
    EXPECT_EQ(run({"--ratio", "0.5", "--no-recursive", "--progress", "none", in, in + "/resized"}).status, 0);
}

TEST_F(Batch, DryRunPrintsThePlanAndWritesNothing) {
    writeFile(in + "/fake.jpg", "text");
    const Result r = run({"--width", "10", "--dry-run", "--append", "_x", in, out});
    // A file that cannot be read would be skipped, so even a dry run ends with status 1.
    EXPECT_EQ(r.status, 1) << "one image would be skipped: " << r.err;
    EXPECT_NE(r.err.find("would be skipped: " + in + "/fake.jpg (not a JPEG or unreadable)"), std::string::npos) << r.err;
    EXPECT_FALSE(platform::pathExists(out));
    // Plan lines hold six tab-separated fields: the path below the input, the old width and
    // height, the new width and height, and the target. --width 10 gives 40x30 → 10x8 (7.5 rounded
    // up), 20x10 → 10x5 and 9x9 → 10x10; an unreadable file gives zeros.
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{
                                "/a.jpg\t40\t30\t10\t8\t" + out + "/a_x.jpg",
                                "/fake.jpg\t0\t0\t0\t0\t" + out + "/fake_x.jpg",
                                "/sub/b.JPG\t20\t10\t10\t5\t" + out + "/sub/b_x.JPG",
                                "/sub/deep/c.jpeg\t9\t9\t10\t10\t" + out + "/sub/deep/c_x.jpeg",
                            }));
}

TEST_F(Batch, ShardsPartitionTheListExactly) {
    // Ten images in all: the three from SetUp plus seven.
    for (int i = 0; i < 7; ++i) writeJpeg(in + "/more/m" + std::to_string(i) + ".jpg", 4, 4);
    const auto whole = lines(run({"--ratio", "1", "--dry-run", in, out}).out);
    ASSERT_EQ(whole.size(), 10u);
    std::multiset<std::string> united;
    for (int i = 0; i < 3; ++i) {
        const auto part = lines(run({"--ratio", "1", "--dry-run", "--shard", std::to_string(i) + "/3", in, out}).out);
        // Shard i of 3 gets the lines i, i + 3, i + 6 … of the whole plan, in the same order.
        for (size_t k = 0; k < part.size(); ++k) EXPECT_EQ(part[k], whole[3 * k + size_t(i)]);
        united.insert(part.begin(), part.end());
    }
    // Together the shards hold every line exactly once, which the multiset comparison checks.
    EXPECT_EQ(united, std::multiset<std::string>(whole.begin(), whole.end()));
}

TEST_F(Batch, StartsFromTheWindowsSettings) {
    const std::string config = tmp / "config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    CStoredSettings saved;
    saved.job.resize.setAniFixed(7, 3);
    saved.job.textToAppend = "_w";
    saved.job.jpegQuality = 70;
    // With recursion off, only a.jpg is planned; its stored size is 7x3 and its append text _w.
    saved.recursiveCheck = 0;
    saveSettings(saved);
    const Result r = run({"--use-settings", "--dry-run", in, out});
    // Options override the stored values: --recursive brings back all three images, and _o
    // replaces _w.
    const Result overridden = run({"--use-settings", "--dry-run", "--recursive", "--append", "_o", in, out});
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(lines(r.out), std::vector<std::string>{"/a.jpg\t40\t30\t7\t3\t" + out + "/a_w.jpg"}) << r.err;
    EXPECT_EQ(lines(overridden.out).size(), 3u);
    EXPECT_NE(overridden.out.find(out + "/a_o.jpg"), std::string::npos);
}


// The search resumes one character after each match, so overlapping matches are counted too.
size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// How a child runs quorvex-batch: as another user (0: as we are), with its own
// XDG_CONFIG_HOME, a limit on its address space (0: none), killed by SIGALRM after the
// given seconds so that a hang shows as status 142.
struct Child {
    uid_t uid = 0;
    std::string config;
    rlim_t addressSpace = 0;
    unsigned seconds = 60;
};
// Exit status of a child that cannot switch user. It differs from the program's statuses 0, 1 and
// 2 and from 121, used when execv fails.
constexpr int CHILD_CANNOT_SWITCH = 120;

Result runChild(const std::vector<std::string>& args, const Child& c) {
    TempDir io;
    ::chmod(io.path().c_str(), 0777);
    const int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Groups and gid are dropped before setuid, because after setuid the process can no longer
        // change them.
        if (c.uid && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(c.uid) != 0))
            ::_exit(CHILD_CANNOT_SWITCH);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Set only in the child, so the parent's environment stays as it was.
        if (!c.config.empty()) ::setenv("XDG_CONFIG_HOME", c.config.c_str(), 1);
        if (c.addressSpace) {
            // Soft and hard limits are equal, so the program cannot raise its own limit.
            const rlimit limit{c.addressSpace, c.addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::alarm(c.seconds);
        std::vector<std::string> all = {QV_BATCH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(QV_BATCH, argv.data());
        ::_exit(121);
    }
    ::close(out);
    ::close(err);
    Result r;
    // The output files are read only after the child has exited, so they are complete.
    r.status = exitStatus(pid);
    r.out = readFile(io / "out");
    r.err = readFile(io / "err");
    return r;
}

// quorvex-batch run as we are, its output and status kept.
Result run(const std::vector<std::string>& args) { return runChild(args, Child{}); }

// quorvex-batch run as another user (a child that gives up root), with its own
// XDG_CONFIG_HOME; nullopt when that user cannot be taken on.
std::optional<Result> runAs(uid_t uid, const std::string& config, const std::vector<std::string>& args) {
    // Uses the default Child limits: no address-space limit and 60 seconds.
    Result r = runChild(args, Child{uid, config});
    if (r.status == CHILD_CANNOT_SWITCH) return std::nullopt;
    return r;
}

// Stored values outside the ranges that typed options must keep are not obeyed: each
// falls back to its default, and one line on standard error names them.
TEST_F(Batch, StoredValuesOutOfRangeAreResetAndNamedOnce) {
    // The notice must appear exactly once, followed by the reset names in the order the program
    // gives them.
    const std::string config = tmp / "config";
    const std::string notice = "Some stored settings were out of range and have been reset to their defaults: ";
    struct Case {
        const char* what;
        std::string values;
        std::vector<std::string> extra;
        int status;
        std::string outPart;  // expected in standard output (dry-run line or summary)
        std::string named;    // the value names in the notice
    };
    // status 2 marks cases where the reset leaves no geometry. outPart is empty there, and an
    // empty string matches any output.
    const Case cases[] = {
        // A geometry whose own value was reset is no geometry: nothing runs at a size nobody chose.
        {"ratio 2000 %", num("ResizeType", 0) + dbl("IsoRatio", 20), {"--dry-run"}, 2, "", "IsoRatio, ResizeType"},
        {"ratio infinite", num("ResizeType", 0) + dbl("IsoRatio", std::numeric_limits<double>::infinity()), {"--dry-run"}, 2,
         "", "IsoRatio, ResizeType"},
        {"ratio 1e300", num("ResizeType", 4) + dbl("AniRatioW", 1e300) + dbl("AniRatioH", 0.5), {"--dry-run"}, 2, "",
         "AniRatioW, ResizeType"},
        {"another type's value", num("ResizeType", 1) + num("IsoFixedW", 20) + dbl("IsoRatio", 1e300), {"--dry-run"}, 0,
         "/a.jpg\t40\t30\t20\t15\t", "IsoRatio"},
        {"fixed width 100000", num("ResizeType", 1) + num("IsoFixedW", 100000), {"--dry-run"}, 2, "",
         "IsoFixedW, ResizeType"},
        {"size 70000 x 70000", num("ResizeType", 5) + num("AniFixedW", 70000) + num("AniFixedH", 70000), {"--dry-run"},
         2, "", "AniFixedW, AniFixedH, ResizeType"},
        {"an option replaces the reset geometry", num("ResizeType", 1) + num("IsoFixedW", 100000),
         {"--dry-run", "--width", "20"}, 0, "/a.jpg\t40\t30\t20\t15\t", "IsoFixedW, ResizeType"},
        {"quality 500, method 9", num("ResizeType", 0) + dbl("IsoRatio", 0.5) + num("JPEGQuality", 500) +
                                      num("Method", 9),
         {"--progress", "none"}, 0, "3 written", "JPEGQuality, Method"},
    };
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case rewrites the same settings file and removes the output, so no case sees
        // another's results.
        writeFile(config + "/quorvex/user.reg", settingsFile(c.values));
        std::filesystem::remove_all(out);
        std::vector<std::string> args = {"--use-settings"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.insert(args.end(), {in, out});
        const Result r = run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.out.find(c.outPart), std::string::npos) << r.out;
        EXPECT_EQ(occurrences(r.err, notice), 1u) << r.err;
        EXPECT_NE(r.err.find(notice + c.named + "\n"), std::string::npos) << r.err;
        // A refused geometry must also give the usual no-geometry refusal.
        if (c.status == 2) {
            EXPECT_NE(r.err.find(NO_GEOMETRY_TEXT), std::string::npos) << r.err;
        }
    }
    ::unsetenv("XDG_CONFIG_HOME");
}

// A settings folder that another user controls is not read: the terminal says why
// once and goes on with the options alone. Run as root (giving the folder away) and as
// an unprivileged user (uid 65534) facing folders of root.
TEST_F(Batch, SettingsOthersControlAreNotRead) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: only root can give a folder to another user (uid 65534) or run as one";
    ::chmod(tmp.path().c_str(), 0755);  // the unprivileged user must reach the images
    // A 7x3 size. When the settings are read, the plan line shows 7 and 3. When they are refused,
    // there is no geometry and the status is 2.
    const std::string stored = settingsFile(num("ResizeType", 5) + num("AniFixedW", 7) + num("AniFixedH", 3));
    struct Case {
        const char* what;
        uid_t runAs, dirOwner;
        mode_t dirMode;
        const char* refusal;  // part of the reason on standard error, null when the settings are read
    };
    const Case cases[] = {
        {"root, folder of another user", 0, 65534, 0700, "is owned by another user"},
        {"root, own folder", 0, 0, 0700, nullptr},
        {"user, root's folder writable by all", 65534, 0, 0777, "may be changed by other users"},
        {"user, root's folder read-only to others", 65534, 0, 0755, nullptr},
        {"user, own folder", 65534, 65534, 0700, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home;
        ::chmod(home.path().c_str(), 0755);
        const std::string config = home / "config", dir = config + "/quorvex";
        writeFile(dir + "/user.reg", stored);
        // The file and its folder both get the case's owner, with group 65534.
        ASSERT_EQ(::chown((dir + "/user.reg").c_str(), c.dirOwner, 65534), 0);
        ASSERT_EQ(::chown(dir.c_str(), c.dirOwner, 65534), 0);
        ASSERT_EQ(::chmod(dir.c_str(), c.dirMode), 0);
        const std::vector<std::string> args = {"--use-settings", "--dry-run", "--no-recursive", in, out};
        std::optional<Result> r;
        // Root runs in this process's environment; the other user gets its config folder passed to
        // the child.
        if (c.runAs == 0) {
            ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            r = run(args);
            ::unsetenv("XDG_CONFIG_HOME");
        } else {
            r = runAs(c.runAs, config, args);
        }
        ASSERT_TRUE(r) << "could not run as uid " << c.runAs;
        if (c.refusal) {
            EXPECT_EQ(r->status, 2);
            EXPECT_EQ(occurrences(r->err, c.refusal), 1u) << r->err;
            EXPECT_NE(r->err.find(NO_GEOMETRY_TEXT), std::string::npos) << "the stored geometry is not used";
        } else {
            EXPECT_EQ(r->status, 0) << r->err;
            // No append text is stored, so the target keeps the name a.jpg.
            EXPECT_EQ(lines(r->out), std::vector<std::string>{"/a.jpg\t40\t30\t7\t3\t" + out + "/a.jpg"}) << r->err;
        }
        // In every case the settings file is left as it was, whether it was read or refused.
        EXPECT_EQ(readFile(dir + "/user.reg"), stored);
    }
}

TEST_F(Batch, HostileInputIsSkippedAndTheRestWritten) {
    const std::string jpeg = readFile(in + "/a.jpg");
    // A file cut to half its length, an empty file, a JPEG whose header declares the size noted
    // below, and a name starting with a dash, which must be taken as a file, not an option.
    writeFile(in + "/cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    writeFile(in + "/empty.jpg", "");
    std::string huge = jpeg;
    // Only four bytes at fixed offsets after the first match change, so the file keeps its length.
    const size_t sof = huge.find("\xFF\xC0");
    huge[sof + 5] = huge[sof + 7] = char(0xFD);
    huge[sof + 6] = huge[sof + 8] = char(0xE8);  // 65000 x 65000
    writeFile(in + "/huge.jpg", huge);
    writeJpeg(in + "/-dash name.jpg", 20, 20);
    const Result r = run({"--ratio", "0.5", "--progress", "lines", in, out});
    EXPECT_EQ(r.status, 1);
    // Written: a, sub/b, sub/deep/c and the dash name. Skipped: cut, empty and huge.
    EXPECT_NE(r.out.find("4 written, 3 skipped, 0 failed"), std::string::npos) << r.out;
    EXPECT_EQ(decodedSize(out + "/-dash name.jpg"), (Size{10, 10}));
    EXPECT_FALSE(platform::pathExists(out + "/huge.jpg"));
}

// uid 0 means no user switch, and an empty config leaves XDG_CONFIG_HOME as inherited.
Result runLimited(const std::vector<std::string>& args, rlim_t addressSpace = 0, unsigned seconds = 60) {
    return runChild(args, Child{0, "", addressSpace, seconds});
}

// Every regular file below a folder with a checksum of its bytes.
std::map<std::string, size_t> snapshot(const std::string& dir) {
    std::map<std::string, size_t> files;
    for (auto it = std::filesystem::recursive_directory_iterator(dir); it != std::filesystem::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && !it->is_symlink()) files[it->path()] = std::hash<std::string>()(readFile(it->path()));
    return files;
}

// Mounts from at to as a bind mount; throws when it cannot be done here.
void bindMount(const std::string& from, const std::string& to) {
    std::filesystem::create_directories(to);
    // Bind mounts need privileges; the exception lets the caller skip the case.
    if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0) throw std::runtime_error("mount");
}

// An output folder that is the input, or part of it, in disguise: no original is ever
// written over, with or without shards.
TEST(Disguise, OriginalsSurviveEveryDisguise) {
    // status 1 when the run goes on but refuses the disguised targets; 2 when the whole run is
    // refused before it starts.
    struct Case {
        const char* what;
        bool needsMount;
        std::function<void(const std::string& in, const std::string& out)> disguise;
        int status;
    };
    const Case cases[] = {
        {"a sub-folder of the output links into the input", false,
         [](const std::string&, const std::string& out) {
             std::filesystem::create_directories(out);
             // The relative target is resolved from out, so out/sub leads to in/sub.
             std::filesystem::create_directory_symlink("../in/sub", out + "/sub");
         },
         1},
        {"the input bind-mounted as the output", true,
         [](const std::string& in, const std::string& out) { bindMount(in, out); },
         2},
        {"a sub-folder of the input bind-mounted inside the output", true,
         [](const std::string& in, const std::string& out) { bindMount(in + "/sub", out + "/sub"); },
         1},
        {"a sub-folder of the input bind-mounted as the output", true,
         [](const std::string& in, const std::string& out) { bindMount(in + "/sub", out); },
         2},
        {"a folder of the input without photos bind-mounted inside the output", true,
         [](const std::string& in, const std::string& out) {
             std::filesystem::create_directories(in + "/notes");
             bindMount(in + "/notes", out + "/sub");
         },
         1},
        {"a link inside the input leads to the output", false,
         [](const std::string& in, const std::string& out) {
             std::filesystem::create_directories(out);
             std::filesystem::create_directory_symlink(out, in + "/store");
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsMount && ::geteuid() != 0) {
            std::cout << "[ skipped ] " << c.what << ": mounting needs root\n";
            continue;
        }
        TempDir tmp;
        const std::string in = tmp / "in", out = tmp / "out";
        writeJpeg(in + "/sub/s.jpg", 40, 30);
        // With --append _x, the output name of s.jpg is s_x.jpg, which also exists as an original
        // in in/sub: a disguised output folder would put that name on it.
        writeJpeg(in + "/sub/s_x.jpg", 40, 30, 2);
        writeJpeg(in + "/t.jpg", 40, 30, 3);
        try {
            c.disguise(in, out);
        } catch (const std::exception&) {
            std::cout << "[ skipped ] " << c.what << ": cannot mount here\n";
            continue;
        }
        const auto before = snapshot(in);
        // Each half of a two-way split, then the whole list as a single shard.
        for (const char* shard : {"0/2", "1/2", "0/1"}) {
            const Result r = run({"--ratio", "50%", "--append", "_x", "--shard", shard, "--progress", "lines", in, out});
            EXPECT_EQ(r.status, c.status) << shard << "\n" << r.err;
            EXPECT_EQ(snapshot(in), before) << shard << ": an original was written over";
        }
        // In each case only one of the two paths is a mount point; the other unmount fails, and
        // its result is not checked.
        if (c.needsMount) {
            ::umount2((out + "/sub").c_str(), MNT_DETACH);
            ::umount2(out.c_str(), MNT_DETACH);
        }
    }
}

// A report path in the input tree is refused with status 2, both in a dry run and in a real run.
// The file named is neither written over nor created.
TEST(Disguise, TheReportNeverLandsInTheInput) {
    TempDir tmp;
    const std::string in = tmp / "in", out = tmp / "out";
    writeJpeg(in + "/sub/a.jpg", 40, 30);
    const std::string before = readFile(in + "/sub/a.jpg");
    for (const std::string& report : {in + "/sub/a.jpg", in + "/report.tsv"}) {
        for (const char* mode : {"--dry-run", "--progress"}) {
            std::vector<std::string> args = {"--ratio", "50%", "--report", report, mode};
            // --progress needs the value "none", while --dry-run takes none.
            if (std::string(mode) == "--progress") args.push_back("none");
            args.insert(args.end(), {in, out});
            const Result r = run(args);
            EXPECT_EQ(r.status, 2) << report << " " << r.err;
            EXPECT_NE(r.err.find("in the input tree"), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(readFile(in + "/sub/a.jpg"), before);
    EXPECT_FALSE(platform::pathExists(in + "/report.tsv"));
}

// What the terminal program says must reach its file: a full disk is a failure.
TEST(Outcomes, OutputThatCannotBeWrittenIsAFailure) {
    TempDir tmp;
    const std::string in = tmp / "in", out = tmp / "out";
    writeJpeg(in + "/a.jpg", 40, 30);
    // Every write to /dev/full fails, so a report that cannot be written gives status 1.
    EXPECT_EQ(run({"--ratio", "0.5", "--progress", "none", "--report", "/dev/full", in, out}).status, 1);
    // A plan sent to a full device.
    const int err = ::open((tmp / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard output of a dry run goes to /dev/full, so the plan cannot be written whole.
    const pid_t pid = spawnBatch({"--ratio", "0.5", "--dry-run", in, out}, "/dev/full", err);
    ::close(err);
    EXPECT_EQ(exitStatus(pid), 1);
    EXPECT_NE(readFile(tmp / "err").find("standard output could not be written whole"), std::string::npos);
}

TEST(Outcomes, TheDryRunPlansWithTheRunsRules) {
    TempDir tmp;
    const std::string in = tmp / "in", out = tmp / "out";
    writeJpeg(in + "/a.jpg", 40, 30);
    writeJpeg(in + "/sub/b.jpg", 40, 30);
    // A second frame header, which the decoder refuses.
    std::string twice = readFile(in + "/a.jpg");
    const size_t sof = twice.find("\xFF\xC0");
    // The two bytes after the marker are read high byte first as a length. The marker's two bytes
    // plus that many are then copied in front of the original, so the header appears twice in a
    // row.
    const size_t length = size_t((unsigned char)twice[sof + 2]) << 8 | (unsigned char)twice[sof + 3];
    twice.insert(sof, twice.substr(sof, length + 2));
    writeFile(in + "/twice.jpg", twice);
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(tmp / "elsewhere");
    // out/sub links outside the output, so b.jpg's target would leave the output folder.
    std::filesystem::create_directory_symlink(tmp / "elsewhere", out + "/sub");
    const Result plan = run({"--ratio", "0.5", "--dry-run", in, out});
    const Result real = run({"--ratio", "0.5", "--progress", "lines", in, out});
    EXPECT_EQ(plan.status, 1);
    EXPECT_EQ(real.status, 1);
    // The plan reports the same outcome as the real run, and both end with status 1.
    EXPECT_NE(plan.err.find("would fail: " + in + "/sub/b.jpg (outside the output folder)"), std::string::npos) << plan.err;
    EXPECT_NE(real.err.find("failed: " + in + "/sub/b.jpg (outside the output folder"), std::string::npos) << real.err;
    EXPECT_NE(plan.err.find("would be skipped: " + in + "/twice.jpg (not a JPEG or unreadable)"), std::string::npos)
        << plan.err;
    EXPECT_NE(real.err.find("skipped: " + in + "/twice.jpg"), std::string::npos) << real.err;
}

TEST(Names, OptionErrorsAreEscapedToo) {
    TempDir tmp;
    // An unknown option that contains control bytes: the error must show them as \x escapes, never
    // as raw bytes.
    const Result r = run({"--ratio", "50%", "--\x1b]0;X\x07", tmp / "in", tmp / "out"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\\x1b]0;X\\x07"), std::string::npos) << r.err;
    // 4294967297 is 2^32 + 1, beyond a 32-bit unsigned count, and must be refused with status 2.
    EXPECT_EQ(run({"--ratio", "50%", "--shard", "0/4294967297", tmp.path(), tmp / "out"}).status, 2);
}

TEST(Folders, UnreadableFoldersAreNamedAndFailTheRun) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run quorvex-batch as another user (uid 65534)";
    TempDir tmp;
    ::chmod(tmp.path().c_str(), 0777);
    const std::string in = tmp / "in", out = tmp / "out";
    writeJpeg(in + "/a.jpg", 40, 30);
    writeJpeg(in + "/locked/b.jpg", 40, 30);
    ::chmod(in.c_str(), 0755);
    ::chmod((in + "/locked").c_str(), 0700);
    const auto r = runAs(65534, tmp / "config", {"--ratio", "0.5", "--progress", "none", in, out});
    ASSERT_TRUE(r) << "uid 65534 cannot be taken on here";
    EXPECT_EQ(r->status, 1) << r->err;
    EXPECT_NE(r->err.find("cannot read folder " + in + "/locked (Permission denied)"), std::string::npos) << r->err;
    // a.jpg is still written, and the unreadable folder alone makes the status 1.
    EXPECT_NE(r->out.find("1 written, 0 skipped, 0 failed"), std::string::npos) << r->out;
    const auto dry = runAs(65534, tmp / "config", {"--ratio", "0.5", "--dry-run", in, out});
    EXPECT_EQ(dry->status, 1);
}

TEST(Names, NoNameActsOnTheTerminalAndEachPlanStaysOneLine) {
    TempDir tmp;
    const std::string in = tmp / "in", out = tmp / "out";
    // Names with a control sequence, a tab, a newline, a backslash, an invalid byte and valid
    // UTF-8; one more name holds bytes that must not reach standard error.
    const std::vector<std::string> names = {"title\x1b]0;pwned\x07.jpg", "tab\there.jpg", "new\nline.jpg",
                                            "back\\slash.jpg", "c1\xC2\x9B" "2J.jpg", "bad\xFF.jpg", "caf\xC3\xA9.jpg"};
    for (const std::string& n : names) writeJpeg(in + "/" + n, 20, 10);
    const Result r = run({"--ratio", "0.5", "--progress", "lines", in, out});
    EXPECT_EQ(r.status, 0) << r.err;
    // None of these bytes may reach standard error raw.
    for (const char bad : {'\x1b', '\x07', '\t'}) EXPECT_EQ(r.err.find(bad), std::string::npos) << int(bad);
    EXPECT_EQ(r.err.find("\xC2\x9B"), std::string::npos);
    EXPECT_NE(r.err.find("title\\x1b]0;pwned\\x07.jpg"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("caf\xC3\xA9.jpg"), std::string::npos) << "valid UTF-8 is kept";

    const Result plan = run({"--ratio", "0.5", "--dry-run", in, out});
    const auto planLines = lines(plan.out);
    ASSERT_EQ(planLines.size(), names.size()) << plan.out;
    // Exactly five tabs per line means six fields, even for the name containing a tab.
    for (const std::string& line : planLines) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 5) << line;
    // A tab in a name shows as \t, a newline as \n, and a backslash is doubled, so each line still
    // splits the same way.
    EXPECT_NE(plan.out.find("/tab\\there.jpg\t20\t10\t10\t5\t"), std::string::npos) << plan.out;
    EXPECT_NE(plan.out.find("/new\\nline.jpg\t"), std::string::npos);
    EXPECT_NE(plan.out.find("/back\\\\slash.jpg\t"), std::string::npos);
}

TEST(Folders, FifoNamedLikeAPhotoNeverBlocks) {
    TempDir tmp;
    const std::string in = tmp / "in", out = tmp / "out";
    writeJpeg(in + "/a.jpg", 40, 30);
    // Opening a FIFO for reading blocks until a writer appears, so a program that opened it would
    // hang.
    ASSERT_EQ(::mkfifo((in + "/f.jpg").c_str(), 0644), 0);
    // After 30 seconds the alarm ends the child, so a hang shows as status 142 instead of stopping
    // the suite.
    const Result r = runLimited({"--ratio", "0.5", "--progress", "none", in, out}, 0, 30);
    EXPECT_EQ(r.status, 0) << "status 142 means it hung\n" << r.err;
    EXPECT_NE(r.out.find("1 written"), std::string::npos);
    const Result plan = runLimited({"--ratio", "0.5", "--dry-run", in, out}, 0, 30);
    EXPECT_EQ(plan.status, 0) << plan.err;
    // The FIFO is not even listed in the plan.
    EXPECT_EQ(lines(plan.out).size(), 1u);
}

TEST(Outcomes, DamagedOutOfMemoryAndTheReport) {
    TempDir tmp;
    const std::string in = tmp / "in", out = tmp / "out", report = tmp / "report.tsv";
    writeJpeg(in + "/a.jpg", 40, 30);
    writeJpeg(tmp / "big.jpg", 400, 300);
    const std::string jpeg = readFile(tmp / "big.jpg");
    // Two thirds of a 400x300 JPEG: its header gives the size, but its data ends early.
    writeFile(in + "/cut.jpg", jpeg.substr(0, jpeg.size() * 2 / 3));

    Result r = run({"--ratio", "0.5", "--progress", "lines", "--report", report, in, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("skipped: " + in + "/cut.jpg (damaged: Premature end of JPEG file)"), std::string::npos) << r.err;
    EXPECT_FALSE(platform::pathExists(out + "/cut.jpg"));
    // A header line and then one row per image. A skipped image has new size 0x0 but keeps its
    // target column.
    EXPECT_EQ(lines(readFile(report)),
              (std::vector<std::string>{"path\toutcome\treason\twidth\theight\tnew_width\tnew_height\ttarget",
                                        "/a.jpg\twritten\t\t40\t30\t20\t15\t" + out + "/a.jpg",
                                        "/cut.jpg\tskipped\tdamaged: Premature end of JPEG file\t400\t300\t0\t0\t" + out +
                                            "/cut.jpg"}));

    // For someone rescuing photos: written, and still said.
    r = run({"--ratio", "0.5", "--progress", "lines", "--write-damaged", in, out});
    // --write-damaged writes the cut image at 200x150, and the run ends with status 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("written: " + in + "/cut.jpg (400x300 -> 200x150) (damaged, written as asked"), std::string::npos)
        << r.err;
    EXPECT_EQ(decodedSize(out + "/cut.jpg"), (Size{200, 150}));

    // A result that does not fit in memory is a failure, never a success.
    std::filesystem::remove_all(out);
    std::filesystem::remove(in + "/cut.jpg");
    // 250u << 20 is 262 144 000 bytes of address space, while a 10000x10000 result has 100 000 000
    // pixels.
    r = runLimited({"--size", "10000x10000", "--progress", "lines", in, out}, 250u << 20);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("failed: " + in + "/a.jpg (out of memory"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("0 written"), std::string::npos) << r.out;
    EXPECT_TRUE(filesBelow(out).empty());
}

// Ctrl-C finishes the image in progress and ends; a second one ends at once. Either way
// no partial output and no temporary file is left.
class Interrupt : public testing::TestWithParam<int> {};

TEST_P(Interrupt, LeavesOnlyCompleteOutputs) {
    TempDir tmp;
    const std::string in = tmp / "in", out = tmp / "out";
    // Forty 900x700 images at ratio 0.9 give 810x630 each. One thread processes them one at a
    // time.
    for (int i = 0; i < 40; ++i) writeJpeg(in + "/img" + std::to_string(i) + ".jpg", 900, 700, unsigned(i));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = spawnBatch({"--ratio", "0.9", "--threads", "1", "--progress", "lines", in, out}, tmp / "stdout",
                                 pipeFds[1]);
    ::close(pipeFds[1]);
    // Wait for the first image to be done, then press Ctrl-C.
    std::string err;
    char c;
    while (err.find('\n') == std::string::npos && ::read(pipeFds[0], &c, 1) == 1) err += c;
    // The parameter gives one or two SIGINTs; either way the expected exit status is 130.
    for (int i = 0; i < GetParam(); ++i) ::kill(pid, SIGINT);
    while (::read(pipeFds[0], &c, 1) == 1) err += c;
    ::close(pipeFds[0]);
    EXPECT_EQ(exitStatus(pid), 130) << err;

    const auto files = filesBelow(out);
    EXPECT_LT(files.size(), 40u) << "the run ended early";
    for (const std::string& f : files) {
        EXPECT_EQ(f.find(".quorvex-"), std::string::npos) << "temporary file left: " << f;
        // Every file left must be a complete 810x630 image, never a partial one.
        EXPECT_EQ(decodedSize(out + "/" + f), (Size{810, 630})) << f;
    }
    if (GetParam() == 1) {
        // After a single Ctrl-C, the program still prints its summary.
        EXPECT_NE(readFile(tmp / "stdout").find("written"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(CtrlC, Interrupt, testing::Values(1, 2));

}  // namespace

namespace {

TEST(Photos, ShrinkOnlyBoxAndIncrementalRuns) {
    TempDir tmp;
    const std::string in = tmp / "in", out = tmp / "out";
    writeJpeg(in + "/small.jpg", 50, 40);
    writeJpeg(in + "/wide.jpg", 1200, 300);
    writeJpeg(in + "/tall.jpg", 300, 1200);

    // Never enlarged: the small image keeps its size, and the plan says so first.
    const Result plan = run({"--fit", "640x480", "--shrink-only", "--dry-run", in, out});
    // 50x40 already fits in 640x480, so with --shrink-only its new size equals its old one.
    EXPECT_NE(plan.out.find("/small.jpg\t50\t40\t50\t40\t"), std::string::npos) << plan.out;
    Result r = run({"--fit", "640x480", "--shrink-only", "--progress", "lines", in, out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("written: " + in + "/small.jpg (50x40 -> 50x40) (not enlarged)"), std::string::npos) << r.err;
    EXPECT_EQ(decodedSize(out + "/small.jpg"), (Size{50, 40}));
    // 1200x300 fitted to width 640 becomes 640x160.
    EXPECT_EQ(decodedSize(out + "/wide.jpg"), (Size{640, 160}));

    // Any box, with the isotropic rounding; sizes outside 1..10000 refused.
    std::filesystem::remove_all(out);
    r = run({"--box", "500x500", "--progress", "none", in, out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(decodedSize(out + "/wide.jpg"), (Size{500, 125}));
    EXPECT_EQ(decodedSize(out + "/tall.jpg"), (Size{125, 500}));
    // Without --shrink-only, a box enlarges: 50x40 becomes 500x400. The wide and tall images
    // become 500x125 and 125x500.
    EXPECT_EQ(decodedSize(out + "/small.jpg"), (Size{500, 400}));
    EXPECT_EQ(run({"--box", "0x500", in, out}).status, 2);
    EXPECT_EQ(run({"--box", "500x10001", in, out}).status, 2);
    EXPECT_EQ(run({"--box", "500x500", "--width", "20", in, out}).status, 2) << "one geometry only";

    // A second run over an unchanged tree writes nothing and says so; a touched source
    // is done again.
    r = run({"--box", "500x500", "--skip-existing", "--progress", "lines", in, out});
    EXPECT_EQ(r.status, 0) << r.err;
    // Outputs that are not older than their sources are skipped as up to date.
    EXPECT_NE(r.out.find("0 written, 3 skipped"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Everything is up to date"), std::string::npos) << r.err;
    // Setting the source five seconds after its output's time makes the source newer, so only
    // wide.jpg is done again.
    const auto later = std::filesystem::last_write_time(out + "/wide.jpg") + std::chrono::seconds(5);
    std::filesystem::last_write_time(in + "/wide.jpg", later);
    r = run({"--box", "500x500", "--skip-existing", "--progress", "lines", in, out});
    EXPECT_NE(r.out.find("1 written, 2 skipped"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("skipped: " + in + "/small.jpg (up to date)"), std::string::npos) << r.err;
}

}  // namespace
