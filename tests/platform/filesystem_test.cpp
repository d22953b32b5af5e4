/*
 * Tests for platform::enumerateDirectory, which fills a vector of FindData entries for one folder
 * and returns whether it could be listed, checking name order, entry flags and failure on paths
 * that are no folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/filesystem.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(EnumerateDirectory, NameOrderHiddenAndDirectories) {
    TempDir tmp;
    // Writing sub/x makes a subfolder, yet only sub is expected below, so the listing does not
    // descend into it.
    for (const char* f : {"b.jpg", "B.jpg", "a.jpg", "A2.jpg", ".hidden", "sub/x"}) writeFile(tmp / f, "12345");
    std::vector<platform::FindData> entries;
    ASSERT_TRUE(platform::enumerateDirectory(tmp.path(), entries));
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    // The expected order compares names without case and puts B.jpg before b.jpg on a tie; a.jpg
    // precedes A2.jpg because '.' sorts below '2'.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a.jpg", "A2.jpg", "B.jpg", "b.jpg", "sub"}));
    EXPECT_TRUE(entries[0].hidden);
    EXPECT_FALSE(entries[1].hidden);
    EXPECT_TRUE(entries[5].isDirectory);
    EXPECT_FALSE(entries[1].isDirectory);
    EXPECT_GT(entries[1].writeTime, 0);
}

TEST(EnumerateDirectory, LinksMissingAndFiles) {
    TempDir tmp;
    writeFile(tmp / "d/f", "x");
    std::filesystem::create_directory_symlink(tmp / "d", tmp / "link");
    std::filesystem::create_symlink(tmp / "nowhere", tmp / "dangling");
    std::vector<platform::FindData> entries;
    ASSERT_TRUE(platform::enumerateDirectory(tmp.path(), entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "d");
    EXPECT_EQ(entries[1].name, "dangling");
    EXPECT_FALSE(entries[1].isDirectory);
    EXPECT_TRUE(entries[1].isSymlink);
    EXPECT_TRUE(entries[2].isDirectory) << "a link to a directory is a directory";
    // The link reports its target's inode, so its fields describe what it points to.
    EXPECT_EQ(entries[2].inode, entries[0].inode);

    EXPECT_FALSE(platform::enumerateDirectory(tmp / "missing", entries));
    // The failed call leaves the vector empty although it held three entries from the call above.
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(platform::enumerateDirectory(tmp / "d/f", entries)) << "a file is no directory";
}

}  // namespace
