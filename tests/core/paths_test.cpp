/*
 * Tests the path helpers used to place output files. joinPath joins a directory and a name with
 * one separator, and appendToFileName inserts text before the extension. CImageFile::setPaths
 * splits a found file into name, full path and path relative to the input directory.
 * createDirectoriesFor makes the parent folders of a target file. Output names are built by
 * joining an output directory with a row's relative path and then appending a suffix, and the
 * tests check this never doubles a separator.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/image_file.h"
#include "core/paths.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(Paths, JoinPath) {
    struct Case {
        const char *dir, *name, *expected;
    };
    // Exactly one separator goes between the two parts, and an empty part leaves the other
    // unchanged.
    const Case cases[] = {
        {"/out", "/2007/a.jpg", "/out/2007/a.jpg"},
        {"/out/", "/2007/a.jpg", "/out/2007/a.jpg"},   // one separator, not two
        {"/out", "2007/a.jpg", "/out/2007/a.jpg"},
        {"/out/", "a.jpg", "/out/a.jpg"},
        {"/", "a.jpg", "/a.jpg"},
        {"/out", "", "/out"},
        {"", "a.jpg", "a.jpg"},
        {"/out", "c:d.jpg", "/out/c:d.jpg"},          // a colon is an ordinary character here
    };
    for (const Case& c : cases) EXPECT_EQ(joinPath(c.dir, c.name), c.expected) << c.dir << " + " << c.name;
}

TEST(Paths, AppendToFileName) {
    struct Case {
        const char *path, *text, *expected;
    };
    // Text goes before the last dot of the final path component only, and no dot means it is
    // appended at the end.
    const Case cases[] = {
        {"/out/a.jpg", "_s", "/out/a_s.jpg"},
        {"/out/a.JPEG", "_s", "/out/a_s.JPEG"},           // extension keeps its case
        {"/out/a.b.jpg", "_s", "/out/a.b_s.jpg"},         // last dot only
        {"/out/a.jpg", "", "/out/a.jpg"},
        {"/out/noext", "_s", "/out/noext_s"},
        {"/out/dir.v2/noext", "_s", "/out/dir.v2/noext_s"},  // a dot in a directory name
    };
    for (const Case& c : cases) EXPECT_EQ(appendToFileName(c.path, c.text), c.expected) << c.path;
}

TEST(Paths, SetPathsRelativeToInputDirectory) {
    struct Case {
        const char *input, *name, *foundIn, *full, *relative;
    };
    // relativePath is the found folder minus the input directory, plus the name. It starts with a
    // separator except when the input is the root.
    const Case cases[] = {
        {"/photos", "a.jpg", "/photos/2007/trip", "/photos/2007/trip/a.jpg", "/2007/trip/a.jpg"},
        {"/photos", "a.jpg", "/photos", "/photos/a.jpg", "/a.jpg"},
        {"/", "a.jpg", "/2007", "/2007/a.jpg", "2007/a.jpg"},  // root: no leading separator
    };
    for (const Case& c : cases) {
        CImageFile f;
        f.setPaths(c.input, c.name, c.foundIn);
        EXPECT_EQ(f.fileName, c.name);
        EXPECT_EQ(f.fullPath, c.full);
        EXPECT_EQ(f.relativePath, c.relative);
        // Joining any of these relative paths to an output folder and adding a suffix never
        // produces "//".
        EXPECT_EQ(appendToFileName(joinPath("/small", f.relativePath), "_s").find("//"), std::string::npos);
    }
}

// stat follows links, so a link to a directory also counts.
bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(Paths, CreateDirectoriesForMakesMissingParents) {
    TempDir tmp;
    // Only the parents are made. The final component is left for the file itself.
    EXPECT_TRUE(createDirectoriesFor(tmp / "a/b/c/img.jpg"));
    EXPECT_TRUE(isDirectory(tmp / "a/b/c"));
    EXPECT_FALSE(isDirectory(tmp / "a/b/c/img.jpg"));
    EXPECT_TRUE(createDirectoriesFor(tmp / "a/b/c/img.jpg")) << "existing directories are fine";
    // A file directly under the root needs no folder to be made.
    EXPECT_TRUE(createDirectoriesFor("/img.jpg")) << "the root always exists";
}

TEST(Paths, CreateDirectoriesForFailures) {
    TempDir tmp;
    writeFile(tmp / "file", "x");
    // A relative path and an empty path are both refused.
    EXPECT_FALSE(createDirectoriesFor("relative/dir/img.jpg"));
    EXPECT_FALSE(createDirectoriesFor(""));
    // A file stands where a directory must be created.
    EXPECT_FALSE(createDirectoriesFor(tmp / "file/sub/img.jpg"));
    // The failed call leaves no directory under the file.
    EXPECT_FALSE(isDirectory(tmp / "file/sub"));
}

}  // namespace
