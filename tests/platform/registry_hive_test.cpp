#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/registry_hive.h"
#include "tests/support/temp_dir.h"

using namespace platform;

namespace {

RegValue text(const std::string& s) {
    RegValue v{REG_SZ, {s.begin(), s.end()}};
    v.data.push_back(0);
    return v;
}

TEST(RegistryHive, RoundTripsEveryKindOfValue) {
    RegistryHive hive;
    hive.createKey("Software\\Quorvex\\Settings");
    EXPECT_TRUE(hive.hasKey("Software"));
    EXPECT_TRUE(hive.hasKey("software\\QUORVEX")) << "names ignore case";
    const std::string key = "Software\\Quorvex\\Settings";
    const RegValue values[] = {
        text("/home/me/Photos \"2024\"\\raw"),
        text("line\nbreak and \x01 control"),
        text("caf\xC3\xA9 and invalid \xFF bytes"),
        text(""),
        RegValue{REG_DWORD, {0x5F, 0, 0, 0}},
        RegValue{REG_BINARY, {1, 2, 3, 0xFF}},
        RegValue{REG_EXPAND_SZ, {'%', 'H', '%', 0}},
        RegValue{REG_BINARY, {}},
        RegValue{11, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (size_t i = 0; i < std::size(values); ++i)
        ASSERT_TRUE(hive.setValue(key, "V" + std::to_string(i), values[i]));
    ASSERT_TRUE(hive.setValue(key, "", text("default")));

    RegistryHive back;
    ASSERT_TRUE(back.parse(hive.serialize())) << hive.serialize();
    for (size_t i = 0; i < std::size(values); ++i) {
        const RegValue* v = back.value(key, "v" + std::to_string(i));
        ASSERT_TRUE(v) << i;
        EXPECT_EQ(v->type, values[i].type) << i;
        EXPECT_EQ(v->data, values[i].data) << i;
    }
    EXPECT_EQ(back.value(key, "")->data, text("default").data);
    EXPECT_FALSE(hive.setValue("Software\\Other", "x", text("y"))) << "values need an existing key";
}

TEST(RegistryHive, ReadsExportsWrittenByOtherTools) {
    const std::string exported =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
        "; a comment\r\n"
        "[HKEY_CURRENT_USER\\Software\\Quorvex\\Settings]\r\n"
        "\"JPEGQuality\"=dword:0000005f\r\n"
        "\"Long\"=hex:01,02,\\\r\n  03,04\r\n"
        "\"Name\"=\"C:\\\\photos\"\r\n";
    RegistryHive hive;
    ASSERT_TRUE(hive.parse(exported));
    const std::string key = "Software\\Quorvex\\Settings";
    EXPECT_EQ(hive.value(key, "JPEGQuality")->type, REG_DWORD);
    EXPECT_EQ(hive.value(key, "JPEGQuality")->data, (std::vector<std::uint8_t>{0x5F, 0, 0, 0}));
    EXPECT_EQ(hive.value(key, "Long")->data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(hive.value(key, "Name")->data, text("C:\\photos").data);
}

TEST(RegistryHive, RejectsTextThatIsNoExport) {
    const char* bad[] = {"hello", "Windows Registry Editor Version 5.00\n\"orphan\"=\"no key\"\n",
                         "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n",
                         "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"a\"=dword:zz\n",
                         "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"a\"=hex:1,2,300\n",
                         "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"a\"=\"unterminated\n"};
    for (const char* text : bad) {
        RegistryHive hive;
        EXPECT_FALSE(hive.parse(text)) << text;
        EXPECT_FALSE(hive.hasKey("X"));
    }
}

TEST(HiveFile, MissingFileIsAnEmptyHiveAndUpdatesCreateIt) {
    TempDir tmp;
    const std::string path = tmp / "conf/quorvex/user.reg";
    RegistryHive hive;
    EXPECT_EQ(readHive(path, hive), HiveRead::Missing);
    ASSERT_TRUE(updateHive(path, [](RegistryHive& h) {
        h.createKey("K");
        return h.setValue("K", "v", text("1"));
    }, false));
    EXPECT_EQ(readHive(path, hive), HiveRead::Loaded);
    EXPECT_TRUE(hive.value("K", "v"));
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
}

TEST(HiveFile, CorruptHiveIsKeptAsideNotLost) {
    TempDir tmp;
    const std::string path = tmp / "user.reg";
    writeFile(path, "this is not a registry export");
    RegistryHive hive;
    EXPECT_EQ(readHive(path, hive), HiveRead::Unreadable);
    ASSERT_TRUE(updateHive(path, [](RegistryHive& h) {
        h.createKey("K");
        return true;
    }, false));
    bool keptAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
        if (entry.path().filename().string().rfind("user.reg.corrupt-", 0) == 0)
            keptAside = readFile(entry.path()) == "this is not a registry export";
    EXPECT_TRUE(keptAside);
    EXPECT_EQ(readHive(path, hive), HiveRead::Loaded);
}

// Two writers that each read, change and write back must not lose each other's values.
TEST(HiveFile, ConcurrentWritersKeepEveryValue) {
    TempDir tmp;
    const std::string path = tmp / "user.reg";
    updateHive(path, [](RegistryHive& h) { return h.createKey("K"), true; }, false);
    auto writer = [&](const std::string& prefix) {
        for (int i = 0; i < 40; ++i)
            updateHive(path, [&](RegistryHive& h) { return h.setValue("K", prefix + std::to_string(i), text("x")); },
                       false);
    };
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();
    RegistryHive hive;
    ASSERT_EQ(readHive(path, hive), HiveRead::Loaded);
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(hive.value("K", "a" + std::to_string(i))) << i;
        EXPECT_TRUE(hive.value("K", "b" + std::to_string(i))) << i;
    }
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "user.reg" || name == "user.reg.lock") << "left behind: " << name;
    }
}

// Two programs saving at once: each read-change-write happens under the lock.
TEST(HiveFile, TwoProcessesKeepEveryValue) {
    TempDir tmp;
    const std::string path = tmp / "user.reg";
    updateHive(path, [](RegistryHive& h) { return h.createKey("K"), true; }, false);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        if (children[c] == 0) {
            for (int i = 0; i < 30; ++i)
                updateHive(path, [&](RegistryHive& h) { return h.setValue("K", std::to_string(c) + "-" + std::to_string(i), text("v")); },
                           false);
            ::_exit(0);
        }
    }
    for (pid_t child : children) ::waitpid(child, nullptr, 0);
    RegistryHive hive;
    ASSERT_EQ(readHive(path, hive), HiveRead::Loaded);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 30; ++i) EXPECT_TRUE(hive.value("K", std::to_string(c) + "-" + std::to_string(i)));
}

// A program that died between writing its new hive and renaming it leaves a temporary
// file beside the old hive; the old hive is read as it was, and the next save works.
TEST(HiveFile, InterruptedSaveLeavesTheOldHive) {
    TempDir tmp;
    const std::string path = tmp / "user.reg";
    updateHive(path, [](RegistryHive& h) {
        h.createKey("K");
        return h.setValue("K", "kept", text("old"));
    }, false);
    writeFile(path + ".Xy12Ab", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n\"kept\"=\"ha");
    RegistryHive hive;
    ASSERT_EQ(readHive(path, hive), HiveRead::Loaded);
    EXPECT_EQ(hive.value("K", "kept")->data, text("old").data);
    EXPECT_TRUE(updateHive(path, [](RegistryHive& h) { return h.setValue("K", "new", text("1")); }, true));
    ASSERT_EQ(readHive(path, hive), HiveRead::Loaded);
    EXPECT_TRUE(hive.value("K", "kept"));
    EXPECT_TRUE(hive.value("K", "new"));
}

}  // namespace
