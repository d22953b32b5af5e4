#include <gtest/gtest.h>

#include "core/registry_key.h"
#include "core/settings_store.h"
#include "platform/filesystem.h"
#include "platform/registry_hive.h"
#include "tests/support/temp_dir.h"

using namespace platform;

namespace {

class Settings : public testing::Test {
protected:
    void SetUp() override { setUserHivePath(tmp / "quorvex/user.reg"); }
    void TearDown() override { setUserHivePath(""); }

    // Stores a value as another tool would, with any type.
    void putRaw(const std::string& name, RegValue value) {
        ASSERT_TRUE(updateHive(userHivePath(), [&](RegistryHive& h) {
            h.createKey(SETTINGS_KEY);
            return h.setValue(SETTINGS_KEY, name, value);
        }, false));
    }
    TempDir tmp;
};

TEST_F(Settings, FirstRunKeepsEveryDefault) {
    CStoredSettings s;
    s.job.jpegQuality = 80;
    EXPECT_FALSE(loadSettings(s));
    EXPECT_EQ(s.job.inputDirectory, "");
    EXPECT_EQ(s.job.outputDirectory, "");
    EXPECT_EQ(s.recursiveCheck, 1);
    EXPECT_EQ(s.job.jpegQuality, 80);
    EXPECT_EQ(s.job.resize.type, CResizeObj::UNDEFINED);
    EXPECT_EQ(s.job.resize.isoStd, 3);
    EXPECT_EQ(s.job.method, 0);
    EXPECT_FALSE(pathExists(userHivePath())) << "loading writes nothing";
}

TEST_F(Settings, SaveThenLoadGivesEveryValueBack) {
    CStoredSettings saved;
    CJobSettings& j = saved.job;
    j.inputDirectory = "/home/me/Photos";
    j.outputDirectory = "/home/me/small \"quoted\"\\";
    j.textToAppend = "_s";
    j.jpegQuality = 93;
    j.method = 5;
    saved.recursiveCheck = 0;
    j.resize.setIsoRatio(0.333);
    j.resize.setIsoFixedW(1000);
    j.resize.setIsoFixedH(700);
    j.resize.setAniRatio(1.25, 0.5);
    j.resize.setAniFixed(800, 600);
    j.resize.setAniStd(5);
    j.resize.setIsoStd(1);
    saveSettings(saved);

    CStoredSettings loaded;
    ASSERT_TRUE(loadSettings(loaded));
    const CJobSettings& l = loaded.job;
    EXPECT_EQ(l.inputDirectory, j.inputDirectory);
    EXPECT_EQ(l.outputDirectory, j.outputDirectory);
    EXPECT_EQ(l.textToAppend, "_s");
    EXPECT_EQ(l.jpegQuality, 93);
    EXPECT_EQ(l.method, 5);
    EXPECT_EQ(loaded.recursiveCheck, 0);
    EXPECT_FALSE(l.recursiveSearch);
    EXPECT_EQ(l.resize.type, CResizeObj::ISO_STD);
    EXPECT_EQ(l.resize.isoRatio, 0.333);
    EXPECT_EQ(l.resize.isoFixedW, 1000);
    EXPECT_EQ(l.resize.isoFixedH, 700);
    EXPECT_EQ(l.resize.isoStd, 1);
    EXPECT_EQ(l.resize.aniRatioW, 1.25);
    EXPECT_EQ(l.resize.aniRatioH, 0.5);
    EXPECT_EQ(l.resize.aniFixedW, 800);
    EXPECT_EQ(l.resize.aniFixedH, 600);
    EXPECT_EQ(l.resize.aniStd, 5);

    CRegistryKey key;
    ASSERT_TRUE(key.setKey(SETTINGS_KEY, false));
    EXPECT_EQ(key.valueType("InputDirectory"), REG_SZ);
    EXPECT_EQ(key.valueType("JPEGQuality"), REG_BINARY);
    EXPECT_EQ(key.valueType("IsoRatio"), REG_BINARY);
}

TEST_F(Settings, ValuesWrittenByOtherToolsOrByHand) {
    putRaw("JPEGQuality", RegValue{REG_DWORD, {95, 0, 0, 0}});           // a DWORD still loads
    putRaw("InputDirectory", RegValue{REG_DWORD, {1, 0, 0, 0}});         // not a text: default
    putRaw("IsoStd", RegValue{REG_BINARY, {9, 0, 0, 0}});                // out of range: 3
    putRaw("AniStd", RegValue{REG_BINARY, {5, 0, 0, 0}});
    putRaw("Method", RegValue{REG_BINARY, {1, 2, 3, 4, 5}});             // too long: default
    putRaw("ResizeType", RegValue{REG_BINARY, {9, 0, 0, 0}});            // taken unchanged
    putRaw("RecursiveSearch", RegValue{REG_BINARY, {7, 0, 0, 0}});       // the number as stored
    CStoredSettings s;
    ASSERT_TRUE(loadSettings(s));
    EXPECT_EQ(s.job.jpegQuality, 95);
    EXPECT_EQ(s.job.inputDirectory, "");
    EXPECT_EQ(s.job.resize.isoStd, 3);
    EXPECT_EQ(s.job.resize.aniStd, 5);
    EXPECT_EQ(s.job.method, 0);
    EXPECT_EQ(s.job.resize.type, 9);
    EXPECT_EQ(s.recursiveCheck, 7);
    EXPECT_TRUE(s.job.recursiveSearch);
}

TEST_F(Settings, LongDirectoryIsNotSavedAndTheOldOneComesBack) {
    CStoredSettings s;
    s.job.inputDirectory = "/old";
    saveSettings(s);
    s.job.inputDirectory = "/" + std::string(254, 'x');  // 255 characters
    saveSettings(s);
    CStoredSettings loaded;
    loadSettings(loaded);
    EXPECT_EQ(loaded.job.inputDirectory, "/old");

    s.job.inputDirectory = "/" + std::string(253, 'y');  // 254 characters: kept
    saveSettings(s);
    loadSettings(loaded);
    EXPECT_EQ(loaded.job.inputDirectory, s.job.inputDirectory);
}

TEST_F(Settings, RegistryKeyTypedReads) {
    CRegistryKey key;
    EXPECT_FALSE(key.setKey(SETTINGS_KEY, false));
    EXPECT_EQ(key.lastError, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.keyPath, "");
    EXPECT_TRUE(key.setKey(SETTINGS_KEY, true));
    EXPECT_EQ(key.keyPath, SETTINGS_KEY);

    putRaw("Short", RegValue{REG_BINARY, {0x34, 0x12}});
    putRaw("Text255", RegValue{REG_SZ, std::vector<std::uint8_t>(256, 'a')});
    putRaw("Expand", RegValue{REG_EXPAND_SZ, {'%', 'X', '%', 0}});
    putRaw("Neg", RegValue{REG_BINARY, {0xFE, 0xFF, 0xFF, 0xFF}});
    EXPECT_EQ(key.readInt("Short", -1), 0x1234) << "a short value fills the low bytes";
    EXPECT_EQ(key.readInt("Neg", 0), -2);
    EXPECT_EQ(key.readString("Text255", "dflt"), "dflt") << "needs more than 255 bytes";
    EXPECT_EQ(key.readString("Expand", ""), "%X%") << "returned unexpanded";
    EXPECT_EQ(key.readString("Missing", "dflt"), "dflt");
    EXPECT_EQ(key.valueType("Missing"), 0u);
    EXPECT_EQ(key.lastError, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.readDouble("Short", 0.5), key.readDouble("Short", 0.5));
    EXPECT_EQ(key.readDouble("Missing", 0.5), 0.5);
    EXPECT_TRUE(key.writeDouble("D", -2.75));
    EXPECT_EQ(key.readDouble("D", 0), -2.75);
    EXPECT_EQ(key.readInt("D", 11), 11) << "8 bytes are too many for an int";

    EXPECT_FALSE(key.writeString("Long", std::string(255, 'z')));
    EXPECT_TRUE(key.writeString("Long", std::string(254, 'z')));
    EXPECT_TRUE(key.setKey("", false));
    EXPECT_EQ(key.keyPath, "");
    EXPECT_FALSE(key.writeInt("NoKey", 1)) << "writes need a key";
}

TEST_F(Settings, RootsWithoutAHive) {
    CRegistryKey key;
    EXPECT_FALSE(key.setRootKey(0x1234));
    EXPECT_EQ(key.rootKey, HKEY_CURRENT_USER);
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS}) {
        EXPECT_TRUE(key.setRootKey(root));
        EXPECT_FALSE(key.setKey("Software", true));
        EXPECT_FALSE(key.setKey("Software", false));
    }
    EXPECT_TRUE(key.setRootKey(HKEY_CURRENT_USER));
}

}  // namespace
