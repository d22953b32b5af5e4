/*
 * Tests the directory scanner in three parts: glob matching of one pattern, matching against a
 * semicolon-separated list, and scanImages. scanImages walks a root, optionally with
 * sub-directories, and returns image rows with relative paths and list indexes. The fixture tree
 * mixes upper, lower and mixed-case extensions, hidden entries, a text file and a directory named
 * x.jpg. Later tests cover row order, symlink loops and links leading outside the tree, and
 * folders the scan cannot read, whether from missing permissions or an over-long path. They also
 * cover non-regular files and the exclude patterns of CScanOptions.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include <filesystem>

#include "core/dir_scanner.h"
#include "core/image_scan.h"
#include "tests/support/as_user.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(Patterns, SinglePattern) {
    struct Case {
        const char *pattern, *name;
        bool match;
    };
    // '?' takes exactly one character and '*' any run, including none. Matching is case-sensitive,
    // so "*.jpg" rejects "a.JPG".
    const Case cases[] = {
        {"*.jpg", "a.jpg", true},      {"*.jpg", ".jpg", true},      {"*.jpg", "jpg", false},
        {"*.jpg", "a.JPG", false},     {"*.jpg", "a.jpg.txt", false}, {"*.jpg", "Xjpg", false},
        {"a?c", "abc", true},          {"a?c", "abcd", false},       {"abc", "ab", false},
        {"abc", "abc", true},          {"*", "", true},              {"*", "anything", true},
        {"a*", "a", true},             {"a*", "ba", false},          {"*b*", "abc", true},
        {"*x*", "abc", false},         {"a*?*d", "abcd", true},      {"*c*a*", "abc", true},  // runs in any order
        {"ab*ba", "aba", true},        // head and tail may overlap
        {"*.jpeg", "x.jpeg", true},    {"?", "", false},             {"", "", true},
    };
    // matchPattern takes the pattern first, while matchPatternList takes the name first.
    for (const Case& c : cases)
        EXPECT_EQ(CDirScanner::matchPattern(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(Patterns, JpegList) {
    struct Case {
        const char* name;
        bool listed;
    };
    // The table shows that all-lower and all-upper jpg/jpeg endings are listed, while mixed-case
    // endings such as .Jpg are not.
    const Case cases[] = {{"a.jpg", true},       {"b.JPG", true},  {"c.jpeg", true}, {"d.JPEG", true},
                          {"e.Jpg", false},      {"x.jPeG", false}, {"f.jpeg.txt", false}, {"jpg", false},
                          {"Xjpg", false},       {".jpg", true}};
    for (const Case& c : cases) EXPECT_EQ(CDirScanner::matchPatternList(c.name, JPEG_PATTERNS), c.listed) << c.name;
    // An empty list matches nothing. An empty entry between two ';' is passed over, and the
    // entries after it are still tried.
    EXPECT_FALSE(CDirScanner::matchPatternList("a.jpg", ""));
    EXPECT_TRUE(CDirScanner::matchPatternList("a.png", "*.gif;;*.png"));
}

std::vector<std::string> rows(const std::vector<CImageFile>& images) {
    std::vector<std::string> r;
    for (const CImageFile& f : images) r.push_back(f.relativePath);
    return r;
}

class Scan : public testing::Test {
protected:
    void SetUp() override {
        // A recursive scan finds 8 of these 10 files. c.txt is not an image name and e.Jpg has a
        // mixed-case extension. The directory x.jpg is entered, and only the file inside it is
        // listed.
        for (const char* f : {"a.jpg", "b/c.jpg", "b/c.txt", "d.jpg", "B.JPG", "e.Jpg", ".hidden.jpg",
                              ".secret/s.jpeg", "x.jpg/inside.jpg", "b/deeper/z.JPEG"})
            writeFile(tmp / f, "x");
    }
    TempDir tmp;
};

TEST_F(Scan, RecursiveDepthFirstInNameOrder) {
    const auto images = scanImages(tmp.path(), true);
    // Sub-directory hits come at the sub-directory's place; names compare without case.
    EXPECT_EQ(rows(images), (std::vector<std::string>{"/.hidden.jpg", "/.secret/s.jpeg", "/a.jpg", "/b/c.jpg",
                                                      "/b/deeper/z.JPEG", "/B.JPG", "/d.jpg",
                                                      "/x.jpg/inside.jpg"}));
    // Each row's listIndex equals its position in the result. Every row starts unanalysed with a
    // zero width.
    for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].listIndex, int(i));
        EXPECT_FALSE(images[i].analysed);
        EXPECT_EQ(images[i].width, 0);
    }
    // fullPath is the directory the file was found in joined with its name. fileName holds only
    // the name.
    EXPECT_EQ(images[3].fullPath, tmp / "b/c.jpg");
    EXPECT_EQ(images[3].fileName, "c.jpg");
}

TEST_F(Scan, NotRecursiveListsOnlyTheRootFiles) {
    // A directory named x.jpg is never listed itself.
    EXPECT_EQ(rows(scanImages(tmp.path(), false)),
              (std::vector<std::string>{"/.hidden.jpg", "/a.jpg", "/B.JPG", "/d.jpg"}));
}

TEST_F(Scan, TrailingSeparatorOnTheRoot) {
    // A root given with a trailing separator yields relative paths without a leading "/". fullPath
    // still joins to tmp/a.jpg with a single separator.
    const auto images = scanImages(tmp.path() + "/", false);
    EXPECT_EQ(rows(images), (std::vector<std::string>{".hidden.jpg", "a.jpg", "B.JPG", "d.jpg"}));
    EXPECT_EQ(images[1].fullPath, tmp / "a.jpg");
}

TEST_F(Scan, MissingRootGivesNothing) {
    // A missing root yields an empty list rather than an error. The count text always ends with
    // three spaces.
    EXPECT_TRUE(scanImages(tmp / "nowhere", true).empty());
    EXPECT_EQ(imageCountText(0), "Number of images found : 0   ");
    EXPECT_EQ(imageCountText(12), "Number of images found : 12   ");
}

TEST_F(Scan, LinkLoopIsNotFollowedForever) {
    // b/loop points at the root and b/deeper/up points at b. Both lead back onto the current walk,
    // so the count stays at the 8 found without links.
    std::filesystem::create_directory_symlink(tmp.path(), tmp / "b/loop");
    std::filesystem::create_directory_symlink(tmp / "b", tmp / "b/deeper/up");
    const auto images = scanImages(tmp.path(), true);
    EXPECT_EQ(images.size(), 8u) << "each link leads back onto the walk's path";
}

TEST_F(Scan, LinkToAnotherDirectoryIsFollowed) {
    TempDir elsewhere;
    writeFile(elsewhere / "far.jpg", "x");
    std::filesystem::create_directory_symlink(elsewhere.path(), tmp / "link");
    // The link is walked like a folder of its own. "/link" sorts after "/d.jpg" (index 6) and
    // before "/x.jpg/inside.jpg", so its image lands at index 7.
    const auto images = scanImages(tmp.path(), true);
    EXPECT_EQ(rows(images).at(7), "/link/far.jpg");
}

// What a scan finds when another user runs it: a child that gives up root (uid 65534)
// scans and reports "<hits> <problem folder>:<errno>...". Empty when no such user can be taken on.
std::string scanAsNobody(const std::string& root) {
    // Only root can switch users. runAsUser gives no value on failure, and that also becomes an
    // empty report.
    if (::geteuid() != 0) return {};
    return runAsUser(65534, [&] {
        std::vector<CScanProblem> problems;
        std::string report = std::to_string(scanImages(root, true, &problems).size());
        // For example "5 /tmp/x/.secret:13" means five hits and one folder that failed with errno
        // 13.
        for (const CScanProblem& p : problems) report += " " + p.directory + ":" + std::to_string(p.error);
        return report;
    }).value_or(std::string());
}

TEST_F(Scan, UnreadableFoldersAreNamed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the scan as another user (uid 65534)";
    ::chmod(tmp.path().c_str(), 0755);
    // Every folder is opened to all users first, so the two chmods below are the only things that
    // hide images from uid 65534.
    for (const char* d : {"b", "b/deeper", ".secret", "x.jpg"}) ::chmod((tmp / d).c_str(), 0755);
    // Not readable at all, and listable but not searchable: both leave images out.
    ::chmod((tmp / "b").c_str(), 0700);
    ::chmod((tmp / ".secret").c_str(), 0744);
    // Mode 0700 on b gives others nothing. Mode 0744 on .secret lets them list it but not enter
    // it.
    const std::string report = scanAsNobody(tmp.path());
    ASSERT_FALSE(report.empty());
    // Three of the 8 recursive hits are lost: /.secret/s.jpeg, /b/c.jpg and /b/deeper/z.JPEG,
    // which leaves 5. Both folders fail with EACCES, and .secret is reported before b.
    EXPECT_EQ(report, "5 " + tmp / ".secret" + ":" + std::to_string(EACCES) + " " + tmp / "b" + ":" +
                          std::to_string(EACCES));
}

TEST_F(Scan, FolderPastThePathLimitIsNamed) {
    // Built with relative steps, since its full path is longer than the system takes.
    std::string deep = tmp / "long";
    std::filesystem::create_directory(deep);
    // Each level is made and opened relative to the previous descriptor, so no single call needs
    // the whole path.
    const int top = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    int fd = top;
    const std::string part(200, 'd');
    // 25 levels of 200-character names make a path of over 5000 characters.
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(::mkdirat(fd, part.c_str(), 0755), 0);
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
        // The first descriptor, top, stays open until the end. Each later one is closed once the
        // next level is open.
        if (fd != top) ::close(fd);
        fd = next;
        deep += "/" + part;
    }
    const int file = ::openat(fd, "lost.jpg", O_WRONLY | O_CREAT, 0644);
    ::close(file);
    ::close(fd);
    ::close(top);
    std::vector<CScanProblem> problems;
    const auto images = scanImages(tmp.path(), true, &problems);
    // lost.jpg is never reached and the count stays 8. The folder that could not be read is
    // reported once, with ENAMETOOLONG.
    EXPECT_EQ(images.size(), 8u);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].error, ENAMETOOLONG);
    EXPECT_GT(problems[0].directory.size(), size_t(PATH_MAX));
    // The problem text includes the system's message for the error number.
    EXPECT_NE(unreadableFoldersText(problems).find("File name too long"), std::string::npos);
    std::filesystem::remove_all(tmp / "long");
}

// Folders that link to one another: each real folder is walked once, so k folders give
// k images, not k! copies.
TEST(ScanLinks, SiblingLinksWalkEachFolderOnce) {
    TempDir tmp;
    const int k = 6;
    for (int i = 0; i < k; ++i) writeFile(tmp / ("f" + std::to_string(i) + "/img.jpg"), "x");
    // Each folder links to every other one: k*(k-1) links, 30 for k=6.
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
            if (i != j)
                std::filesystem::create_directory_symlink(tmp / ("f" + std::to_string(j)),
                                                          tmp / ("f" + std::to_string(i) + "/to" + std::to_string(j)));
    std::vector<CScanProblem> problems;
    // Reaching a folder a second time through a link is neither walked nor reported as a problem.
    EXPECT_EQ(scanImages(tmp.path(), true, &problems).size(), size_t(k));
    EXPECT_TRUE(problems.empty());
}

TEST(ScanLinks, OnlyRegularFilesAreImages) {
    TempDir tmp;
    writeFile(tmp / "real.jpg", "x");
    ASSERT_EQ(::mkfifo((tmp / "fifo.jpg").c_str(), 0644), 0);
    std::filesystem::create_symlink(tmp / "real.jpg", tmp / "link.jpg");
    std::filesystem::create_symlink(tmp / "gone.jpg", tmp / "dangling.jpg");
    std::filesystem::create_symlink("/dev/null", tmp / "device.jpg");
    // The FIFO, the dangling link and the link to a device are all dropped. A link to a regular
    // file is kept, and it sorts before real.jpg.
    EXPECT_EQ(rows(scanImages(tmp.path(), false)), (std::vector<std::string>{"/link.jpg", "/real.jpg"}));
}

TEST(ScanRoot, RootDirectoryGivesRowsWithoutLeadingSeparator) {
    CImageFile f;
    // With "/" as the input directory, the relative path begins without a separator.
    f.setPaths("/", "photo.jpg", "/sub");
    EXPECT_EQ(f.relativePath, "sub/photo.jpg");
}

TEST(ScanOptions, ExcludePatterns) {
    TempDir tmp;
    for (const char* f : {"keep.jpg", "skip_me.jpg", "cache/c.jpg", "sub/s.jpg"}) writeFile(tmp / f, "x");
    // Scanning through CDirScanner directly: file names are tested against excludeFilePatterns,
    // and directory names against excludeDirPatterns.
    CScanOptions options;
    options.rootDirectory = tmp.path();
    options.recursive = true;
    options.includePatterns = "*.jpg";
    options.excludeFilePatterns = "skip*";
    options.excludeDirPatterns = "cache";
    CDirScanner scanner(options);
    scanner.scan();
    std::vector<std::string> names;
    for (const CScanHit& hit : scanner.hits) names.push_back(hit.findData.name);
    // skip_me.jpg is dropped by the file pattern and cache/c.jpg by the directory pattern. Each
    // hit records the name and the directory it was found in.
    EXPECT_EQ(names, (std::vector<std::string>{"keep.jpg", "s.jpg"}));
    EXPECT_EQ(scanner.hits[1].directory, tmp / "sub");
    scanner.scan();
    EXPECT_EQ(scanner.hits.size(), 2u) << "a new scan starts empty";
}

}  // namespace
