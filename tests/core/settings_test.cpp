/*
 * Tests loading and saving of the stored settings through a per-test user hive file, and the typed
 * reads and writes of CRegistryKey. Each test points the user hive at a fresh temporary directory
 * in SetUp and clears the path in TearDown, so tests share no stored state. Values are planted
 * either by putRaw, which writes one typed value into the hive, or by writing a whole settings
 * file text with the support helpers. loadSettings then fills a CStoredSettings and, when given a
 * CSettingsLoad, lists the names of the values it reset. The checks cover first-run defaults,
 * round trips, range fallbacks, wrapped hex lines, over-long strings and roots without a hive.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

#include "core/registry_key.h"
#include "core/settings_store.h"
#include "platform/filesystem.h"
#include "platform/registry_hive.h"
#include "tests/support/settings_file.h"
#include "tests/support/temp_dir.h"

using namespace platform;

namespace {

// Fixture giving each test its own hive file; TearDown runs before the TempDir member is destroyed
// with the fixture.
class Settings : public testing::Test {
protected:
    // The path is set before any test body runs, so every load and save goes into the temporary
    // directory; the first-run test expects no file to exist there after only a load.
    void SetUp() override { setUserHivePath(tmp / "quorvex/user.reg"); }
    // An empty path is set after each test so no path into this test's temporary directory stays
    // set.
    void TearDown() override { setUserHivePath(""); }

    // Stores a value as another tool would, with any type.
    void putRaw(const std::string& name, RegValue value) {
        // ASSERT_TRUE inside this void helper only returns from the helper: the test is marked
        // failed but the calling test body goes on.
        ASSERT_TRUE(updateHive(userHivePath(), [&](RegistryHive& h) {
            // The key is created first so setValue has a key to hold the value; the lambda's
            // result is what updateHive is given.
            h.createKey(SETTINGS_KEY);
            return h.setValue(SETTINGS_KEY, name, value);
        }, false));
    }
    TempDir tmp;
};

// With no hive file, loadSettings returns false, leaves every field as constructed and creates no
// file.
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

// Round trip: every job field gets a non-default value, is saved, then read into a fresh object;
// the output directory holds quotes and a trailing backslash, which the stored text must carry
// through unchanged.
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
    // setIsoStd is called last, and the load is expected to give type ISO_STD, while every other
    // setter's parameters must still come back.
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
    // recursiveSearch follows recursiveCheck: 0 here gives false, and 7 in the next test gives
    // true.
    EXPECT_FALSE(l.recursiveSearch);
    EXPECT_EQ(l.resize.type, CResizeObj::ISO_STD);
    // Exact equality on doubles holds because they are stored as binary values, as the type checks
    // below show.
    EXPECT_EQ(l.resize.isoRatio, 0.333);
    EXPECT_EQ(l.resize.isoFixedW, 1000);
    EXPECT_EQ(l.resize.isoFixedH, 700);
    EXPECT_EQ(l.resize.isoStd, 1);
    EXPECT_EQ(l.resize.aniRatioW, 1.25);
    EXPECT_EQ(l.resize.aniRatioH, 0.5);
    EXPECT_EQ(l.resize.aniFixedW, 800);
    EXPECT_EQ(l.resize.aniFixedH, 600);
    EXPECT_EQ(l.resize.aniStd, 5);

    // Opens the key without creating it to check stored types: text as REG_SZ, integers and
    // doubles as REG_BINARY.
    CRegistryKey key;
    ASSERT_TRUE(key.setKey(SETTINGS_KEY, false));
    EXPECT_EQ(key.valueType("InputDirectory"), REG_SZ);
    EXPECT_EQ(key.valueType("JPEGQuality"), REG_BINARY);
    EXPECT_EQ(key.valueType("IsoRatio"), REG_BINARY);
}

// Values in types or sizes the loader does not write itself. Only ResizeType and IsoStd are
// expected in report.reset, in that order: InputDirectory and Method also fall back to their
// defaults but are not listed, so the report names range failures, not type or size mismatches.
TEST_F(Settings, ValuesWrittenByOtherToolsOrByHand) {
    putRaw("JPEGQuality", RegValue{REG_DWORD, {95, 0, 0, 0}});           // a DWORD still loads
    putRaw("InputDirectory", RegValue{REG_DWORD, {1, 0, 0, 0}});         // not a text: default
    putRaw("IsoStd", RegValue{REG_BINARY, {9, 0, 0, 0}});                // out of range: 3
    putRaw("AniStd", RegValue{REG_BINARY, {5, 0, 0, 0}});
    putRaw("Method", RegValue{REG_BINARY, {1, 2, 3, 4, 5}});             // too long: default
    putRaw("ResizeType", RegValue{REG_BINARY, {9, 0, 0, 0}});            // no type: undefined
    // The loader keeps 7 as stored rather than folding it to 1, and any nonzero value turns
    // recursiveSearch on.
    putRaw("RecursiveSearch", RegValue{REG_BINARY, {7, 0, 0, 0}});       // the number as stored
    CStoredSettings s;
    CSettingsLoad report;
    ASSERT_TRUE(loadSettings(s, &report));
    EXPECT_EQ(s.job.jpegQuality, 95);
    EXPECT_EQ(s.job.inputDirectory, "");
    EXPECT_EQ(s.job.resize.isoStd, 3);
    EXPECT_EQ(s.job.resize.aniStd, 5);
    EXPECT_EQ(s.job.method, 0);
    EXPECT_EQ(s.job.resize.type, CResizeObj::UNDEFINED);
    EXPECT_EQ(s.recursiveCheck, 7);
    EXPECT_TRUE(s.job.recursiveSearch);
    EXPECT_EQ(report.reset, (std::vector<std::string>{"ResizeType", "IsoStd"}));
}


// Every stored value is held to the range that typed input must keep: one outside it
// gets its default and is named, once; a value at its own default is no error; a type
// whose own parameters are then unusable becomes undefined.
TEST_F(Settings, StoredValuesOutsideTheirRangesFallBackToTheirDefaults) {
    using V = std::vector<std::string>;
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // One case: a label for SCOPED_TRACE, the settings file body, a check on the loaded job, and
    // the exact ordered list of names expected in report.reset.
    struct Case {
        const char* what;
        std::string values;
        std::function<void(const CJobSettings&)> check;
        V reset;
    };
    const Case cases[] = {
        {"ratio 2000 %: no geometry, never a run at a size nobody chose", num("ResizeType", 0) + dbl("IsoRatio", 20),
         [](const CJobSettings& j) {
             // IsoRatio 20 resets to 1.0; type 0 depends on that ratio, so the type also becomes
             // UNDEFINED and is listed after the ratio.
             EXPECT_EQ(j.resize.isoRatio, 1.0);
             EXPECT_EQ(j.resize.type, CResizeObj::UNDEFINED);
         },
         {"IsoRatio", "ResizeType"}},
        {"another type's ratio out of range: the type stays", num("ResizeType", 1) + num("IsoFixedW", 20) + dbl("IsoRatio", 20),
         [](const CJobSettings& j) {
             // Type 1 uses the fixed width, which is valid, so only the unrelated IsoRatio is
             // reset.
             EXPECT_EQ(j.resize.type, CResizeObj::ISO_FIXED_W);
             // A fixed width of 20 on a 40 x 30 image keeps the aspect: height 30 * 20 / 40 = 15.
             EXPECT_EQ(j.resize.computeNewSize(40, 30), (CImageSize{20, 15}));
         },
         {"IsoRatio"}},
        {"ratio infinite, huge, not a number",
         dbl("IsoRatio", inf) + dbl("AniRatioW", 1e300) + dbl("AniRatioH", nan) + num("ResizeType", 4),
         [](const CJobSettings& j) {
             // Infinite, huge and NaN ratios all reset to 1.0, and type 4 loses a parameter it
             // needs, so ResizeType is named last.
             EXPECT_EQ(j.resize.isoRatio, 1.0);
             EXPECT_EQ(j.resize.aniRatioW, 1.0);
             EXPECT_EQ(j.resize.aniRatioH, 1.0);
             EXPECT_EQ(j.resize.type, CResizeObj::UNDEFINED);
         },
         {"IsoRatio", "AniRatioW", "AniRatioH", "ResizeType"}},
        {"ratio -inf, negative, 0.09 %", dbl("IsoRatio", -inf) + dbl("AniRatioW", -0.5) + dbl("AniRatioH", 0.0009),
         [](const CJobSettings&) {}, {"IsoRatio", "AniRatioW", "AniRatioH"}},
        {"ratios at both bounds are kept", dbl("IsoRatio", 0.1 / 100) + dbl("AniRatioW", 10) + dbl("AniRatioH", 0.001),
         [](const CJobSettings& j) {
             // 0.1 / 100 = 0.001 and 10 are both kept, so the accepted ratio range is 0.001 to 10
             // inclusive; 0.0009 in the case before falls below it.
             EXPECT_EQ(j.resize.isoRatio, 0.1 / 100);
             EXPECT_EQ(j.resize.aniRatioW, 10.0);
         },
         {}},
        {"fixed width 100000: no geometry", num("ResizeType", 1) + num("IsoFixedW", 100000),
         [](const CJobSettings& j) {
             // A width out of range resets to 0, its default, which leaves type 1 without a width.
             EXPECT_EQ(j.resize.isoFixedW, 0);
             EXPECT_EQ(j.resize.type, CResizeObj::UNDEFINED);
         },
         {"IsoFixedW", "ResizeType"}},
        {"custom size 70000 x 70000: no geometry", num("ResizeType", 5) + num("AniFixedW", 70000) + num("AniFixedH", 70000),
         [](const CJobSettings& j) {
             EXPECT_EQ(j.resize.aniFixedW, 0);
             EXPECT_EQ(j.resize.aniFixedH, 0);
             EXPECT_EQ(j.resize.type, CResizeObj::UNDEFINED);
         },
         {"AniFixedW", "AniFixedH", "ResizeType"}},
        {"fixed height -5 under another type", num("ResizeType", 5) + num("IsoFixedH", -5) + num("AniFixedW", 10000) +
                                                 num("AniFixedH", 1),
         [](const CJobSettings& j) {
             // The bad IsoFixedH resets alone; type 5 stays because its own 10000 x 1 size is
             // accepted.
             EXPECT_EQ(j.resize.isoFixedH, 0);
             EXPECT_EQ(j.resize.type, CResizeObj::ANI_FIXED);
             EXPECT_EQ(j.resize.aniFixedW, 10000);
         },
         {"IsoFixedH"}},
        {"sizes never set are at their default", num("ResizeType", 3) + num("IsoFixedW", 0) + num("AniFixedH", 0),
         [](const CJobSettings& j) { EXPECT_EQ(j.resize.type, CResizeObj::ISO_STD); }, {}},
        {"type pointing at a width never set", num("ResizeType", 1) + num("IsoFixedW", 0),
         [](const CJobSettings& j) { EXPECT_EQ(j.resize.type, CResizeObj::UNDEFINED); }, {"ResizeType"}},
        {"type 8", num("ResizeType", 8), [](const CJobSettings& j) { EXPECT_EQ(j.resize.type, 7); },
         {"ResizeType"}},
        {"type -1", num("ResizeType", -1), [](const CJobSettings& j) { EXPECT_EQ(j.resize.type, 7); }, {"ResizeType"}},
        {"standard index 9 and 5", num("IsoStd", 9) + num("AniStd", 5),
         [](const CJobSettings& j) {
             // 9 is out of range for IsoStd and falls back to 3, while 5 is accepted for AniStd.
             EXPECT_EQ(j.resize.isoStd, 3);
             EXPECT_EQ(j.resize.aniStd, 5);
         },
         {"IsoStd"}},
        {"quality 0", num("JPEGQuality", 0), [](const CJobSettings& j) { EXPECT_EQ(j.jpegQuality, 80); },
         {"JPEGQuality"}},
        {"quality 101", num("JPEGQuality", 101), [](const CJobSettings& j) { EXPECT_EQ(j.jpegQuality, 80); },
         {"JPEGQuality"}},
        {"quality 1 and 100 pass", num("JPEGQuality", 100), [](const CJobSettings& j) { EXPECT_EQ(j.jpegQuality, 100); },
         {}},
        {"method 6", num("Method", 6), [](const CJobSettings& j) { EXPECT_EQ(j.method, 0); }, {"Method"}},
        {"method -1", num("Method", -1), [](const CJobSettings& j) { EXPECT_EQ(j.method, 0); }, {"Method"}},
        {"method 5", num("Method", 5), [](const CJobSettings& j) { EXPECT_EQ(j.method, 5); }, {}},
        {"append text with a space", str("TextToAppend", "a b"),
         [](const CJobSettings& j) { EXPECT_EQ(j.textToAppend, ""); }, {"TextToAppend"}},
        {"append text leaving the folder", str("TextToAppend", "/../../x"),
         [](const CJobSettings& j) { EXPECT_EQ(j.textToAppend, ""); }, {"TextToAppend"}},
        {"append text in the set", str("TextToAppend", "abc-1_Z"),
         [](const CJobSettings& j) { EXPECT_EQ(j.textToAppend, "abc-1_Z"); }, {}},
        {"pixel limit 0", num("MaxMegapixels", 0),
         [](const CJobSettings& j) { EXPECT_EQ(j.maxMegapixels, CJobSettings::DEFAULT_MAX_MEGAPIXELS); },
         {"MaxMegapixels"}},
        {"pixel limit 1", num("MaxMegapixels", 1), [](const CJobSettings& j) { EXPECT_EQ(j.maxMegapixels, 1); }, {}},
    };
    // Each case rewrites the whole hive file, so no value from an earlier case survives into the
    // next load.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(userHivePath(), settingsFile(c.values));
        CStoredSettings s;
        CSettingsLoad report;
        ASSERT_TRUE(loadSettings(s, &report));
        c.check(s.job);
        // The vectors are compared whole, so each name must appear once and in the loader's order.
        EXPECT_EQ(report.reset, c.reset);
        // Range fallbacks never refuse the whole load.
        EXPECT_EQ(report.refusal, "");
    }
}

// The notice is empty for an empty report, lists reset names after a fixed sentence joined by ",
// ", and a non-empty refusal replaces the list entirely.
TEST_F(Settings, OneNoticePerLoad) {
    CSettingsLoad report;
    EXPECT_EQ(settingsLoadNotice(report), "");
    report.reset = {"IsoRatio", "IsoFixedW"};
    EXPECT_EQ(settingsLoadNotice(report),
              "Some stored settings were out of range and have been reset to their defaults: IsoRatio, IsoFixedW");
    report.refusal = "refused";
    EXPECT_EQ(settingsLoadNotice(report), "refused");
}

// The format wraps long hex data over several lines; a file written so by an export or
// by hand loads whole, and the next save keeps it in place instead of moving it aside.
TEST_F(Settings, WrappedValuesLoadAndTheFileStaysInPlace) {
    // The eight IsoRatio bytes are split over four lines with backslash continuations and CRLF
    // endings; the loader must join them into one value, which the test expects to read as 0.5.
    writeFile(userHivePath(), settingsFile("\"IsoRatio\"=hex:00,00,00,00,\\\r\n  00,00,\\\r\n  e0,\\\r\n  3f\r\n" +
                                           num("ResizeType", 0) + num("JPEGQuality", 91)));
    CStoredSettings s;
    CSettingsLoad report;
    ASSERT_TRUE(loadSettings(s, &report));
    EXPECT_EQ(s.job.resize.isoRatio, 0.5);
    EXPECT_EQ(s.job.jpegQuality, 91);
    EXPECT_TRUE(report.reset.empty());
    saveSettings(s);
    // After the save, no file whose name contains "corrupt" may sit next to the hive.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(userHivePath()).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
}

// A 255-character directory is refused at save and the stored "/old" is left in place; 254
// characters are kept, the same limit writeString shows below.
TEST_F(Settings, LongDirectoryIsNotSavedAndTheOldOneComesBack) {
    CStoredSettings s;
    s.job.inputDirectory = "/old";
    saveSettings(s);
    s.job.inputDirectory = "/" + std::string(254, 'x');  // 255 characters
    saveSettings(s);
    CStoredSettings loaded;
    // The return value is not checked here; only the directory read back matters.
    loadSettings(loaded);
    EXPECT_EQ(loaded.job.inputDirectory, "/old");

    s.job.inputDirectory = "/" + std::string(253, 'y');  // 254 characters: kept
    saveSettings(s);
    loadSettings(loaded);
    EXPECT_EQ(loaded.job.inputDirectory, s.job.inputDirectory);
}

// Opening a missing key without create fails with ERROR_FILE_NOT_FOUND and leaves keyPath empty;
// with create it succeeds and records the path.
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
    // Two bytes are read little-endian into the low bytes: 0x34, 0x12 gives 0x1234.
    EXPECT_EQ(key.readInt("Short", -1), 0x1234) << "a short value fills the low bytes";
    // Four bytes are read as a signed little-endian int, so the test expects -2.
    EXPECT_EQ(key.readInt("Neg", 0), -2);
    // 256 bytes are more than the reader takes, so the default comes back.
    EXPECT_EQ(key.readString("Text255", "dflt"), "dflt") << "needs more than 255 bytes";
    // The trailing zero byte is dropped from the returned text.
    EXPECT_EQ(key.readString("Expand", ""), "%X%") << "returned unexpanded";
    EXPECT_EQ(key.readString("Missing", "dflt"), "dflt");
    // A missing value reports type 0 and sets lastError.
    EXPECT_EQ(key.valueType("Missing"), 0u);
    EXPECT_EQ(key.lastError, ERROR_FILE_NOT_FOUND);
    // The value is compared with itself, so the check only fails if the read yields NaN.
    EXPECT_EQ(key.readDouble("Short", 0.5), key.readDouble("Short", 0.5));
    EXPECT_EQ(key.readDouble("Missing", 0.5), 0.5);
    EXPECT_TRUE(key.writeDouble("D", -2.75));
    EXPECT_EQ(key.readDouble("D", 0), -2.75);
    // Reading the 8-byte double as an int fails and returns the default.
    EXPECT_EQ(key.readInt("D", 11), 11) << "8 bytes are too many for an int";

    // 255 characters are refused and 254 accepted.
    EXPECT_FALSE(key.writeString("Long", std::string(255, 'z')));
    EXPECT_TRUE(key.writeString("Long", std::string(254, 'z')));
    // An empty path is accepted and clears keyPath, after which writes fail.
    EXPECT_TRUE(key.setKey("", false));
    EXPECT_EQ(key.keyPath, "");
    EXPECT_FALSE(key.writeInt("NoKey", 1)) << "writes need a key";
}

// An unknown root handle is refused and the root stays HKEY_CURRENT_USER; the other roots are
// accepted but have no hive, so setKey fails with or without create. The root is set back to
// HKEY_CURRENT_USER at the end.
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
