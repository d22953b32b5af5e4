/*
 * Tests for RegistryHive, an in-memory tree of case-insensitive keys holding typed byte values
 * that parses and serializes registry export text, and for the hive file helpers built on it.
 * readHive loads a file and reports Missing, Loaded, Unreadable or Refused, with a reason string
 * for refusals; updateHive runs a read-change-write under a lock file beside the hive, creating
 * folders and the file as needed. The tests cover round trips, exports from other tools, rejected
 * input, line wraps, concurrent threads and processes, interrupted saves, the hive location and
 * folders or files other users control.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <grp.h>
#include <pwd.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <thread>

#include "platform/registry_hive.h"
#include "tests/support/as_user.h"
#include "tests/support/temp_dir.h"

using namespace platform;

namespace {

// Builds a REG_SZ value as raw bytes with one terminating zero byte appended, so an empty string
// becomes a single zero byte, not empty data.
RegValue text(const std::string& s) {
    RegValue v{REG_SZ, {s.begin(), s.end()}};
    v.data.push_back(0);
    return v;
}

TEST(RegistryHive, RoundTripsEveryKindOfValue) {
    RegistryHive hive;
    // Creating a nested key also creates its parents, which hasKey finds below.
    hive.createKey("Software\\Quorvex\\Settings");
    EXPECT_TRUE(hive.hasKey("Software"));
    EXPECT_TRUE(hive.hasKey("software\\QUORVEX")) << "names ignore case";
    const std::string key = "Software\\Quorvex\\Settings";
    // Each value must survive the text form: quotes, backslashes, line breaks, control and
    // non-UTF-8 bytes, empty data, and a type number with no named constant. REG_DWORD data is
    // four bytes lowest first, so 0x5F is stored as 5F 00 00 00.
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
    // An empty value name sets the key's default value.
    ASSERT_TRUE(hive.setValue(key, "", text("default")));

    RegistryHive back;
    // On failure the serialized text is printed to show what could not be read back.
    ASSERT_TRUE(back.parse(hive.serialize())) << hive.serialize();
    for (size_t i = 0; i < std::size(values); ++i) {
        // Names are looked up in lower case although they were set as V0 to V8, so value names
        // ignore case too.
        const RegValue* v = back.value(key, "v" + std::to_string(i));
        ASSERT_TRUE(v) << i;
        EXPECT_EQ(v->type, values[i].type) << i;
        EXPECT_EQ(v->data, values[i].data) << i;
    }
    EXPECT_EQ(back.value(key, "")->data, text("default").data);
    EXPECT_FALSE(hive.setValue("Software\\Other", "x", text("y"))) << "values need an existing key";
}

TEST(RegistryHive, ReadsExportsWrittenByOtherTools) {
    // The export starts with a UTF-8 byte order mark, uses CRLF line ends and a comment line, and
    // names its key under HKEY_CURRENT_USER; the lookups below use the key without that root.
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
    // The hex line ends in a backslash and continues on the next, indented line; the bytes of both
    // lines join.
    EXPECT_EQ(hive.value(key, "Long")->data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    // Inside quotes the file doubles the backslash; the value holds one backslash and a
    // terminating zero.
    EXPECT_EQ(hive.value(key, "Name")->data, text("C:\\photos").data);
}

TEST(RegistryHive, RejectsTextThatIsNoExport) {
    // Each text breaks a different rule: no header line, a value before any key, a root other than
    // HKEY_CURRENT_USER, non-hex dword digits, a hex item larger than a byte, and a string with no
    // closing quote.
    const char* bad[] = {"hello", "Windows Registry Editor Version 5.00\n\"orphan\"=\"no key\"\n",
                         "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\X]\n",
                         "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"a\"=dword:zz\n",
                         "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"a\"=hex:1,2,300\n",
                         "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"a\"=\"unterminated\n"};
    for (const char* text : bad) {
        RegistryHive hive;
        EXPECT_FALSE(hive.parse(text)) << text;
        // A failed parse leaves no key behind, even when the key line itself came before the bad
        // value.
        EXPECT_FALSE(hive.hasKey("X"));
    }
}

// Long hex data wraps over any number of lines, as exports write it; a value named twice
// keeps the last, as importing the file would.
TEST(RegistryHive, WrappedAndRepeatedValues) {
    // Each case body goes between this key line and a trailing value named after.
    const std::string head = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n";
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        std::string body;
        std::uint32_t type;
        Bytes data;
    };
    // hex(2) data is stored as REG_EXPAND_SZ with the bytes as written, and a section header in
    // other case reopens the same key.
    const Case cases[] = {
        {"two lines", "\"v\"=hex:01,02,\\\r\n  03,04\r\n", REG_BINARY, {1, 2, 3, 4}},
        {"three lines", "\"v\"=hex:01,\\\r\n  02,\\\r\n  03\r\n", REG_BINARY, {1, 2, 3}},
        {"six lines, LF only, no indentation", "\"v\"=hex:01,\\\n02,\\\n03,\\\n04,\\\n05,\\\n06\n", REG_BINARY,
         {1, 2, 3, 4, 5, 6}},
        {"hex(2) over three lines", "\"v\"=hex(2):25,00,\\\r\n  48,\\\r\n  00\r\n", REG_EXPAND_SZ, {'%', 0, 'H', 0}},
        {"named twice: the last", "\"v\"=dword:00000001\r\n\"v\"=hex:07\r\n", REG_BINARY, {7}},
        {"named twice in other case", "\"V\"=hex:01\r\n\"v\"=hex:09,\\\r\n  08\r\n", REG_BINARY, {9, 8}},
        {"key repeated", "\"v\"=hex:01\r\n[hkey_current_user\\k]\r\n\"v\"=hex:02\r\n", REG_BINARY, {2}},
        {"a text ending in a backslash is no wrap", "\"v\"=\"C:\\\\\"\r\n", REG_SZ, {'C', ':', '\\', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegistryHive hive;
        ASSERT_TRUE(hive.parse(head + c.body + "\"after\"=dword:00000002\r\n"));
        const RegValue* v = hive.value("K", "v");
        ASSERT_TRUE(v);
        EXPECT_EQ(v->type, c.type);
        EXPECT_EQ(v->data, c.data);
        ASSERT_TRUE(hive.value("K", "after")) << "the line after the wrapped value is its own";
        // Written back, the value appears once, with the last data.
        const std::string out = hive.serialize();
        // find and rfind agree only when the text holds a single "v"= entry.
        EXPECT_EQ(out.find("\"v\"="), out.rfind("\"v\"=")) << out;
    }
    RegistryHive hive;
    // The input ends right after a continuation backslash, so there is no line to join and parse
    // must fail.
    EXPECT_FALSE(hive.parse(head + "\"v\"=hex:01,\\\r\n")) << "a wrap with no next line";
}

TEST(HiveFile, MissingFileIsAnEmptyHiveAndUpdatesCreateIt) {
    TempDir tmp;
    // None of the folders in this path exist yet in the fresh temporary folder; updateHive must
    // create them with the file.
    const std::string path = tmp / "conf/quorvex/user.reg";
    RegistryHive hive;
    EXPECT_EQ(readHive(path, hive), HiveRead::Missing);
    ASSERT_TRUE(updateHive(path, [](RegistryHive& h) {
        h.createKey("K");
        return h.setValue("K", "v", text("1"));
    }, false));
    EXPECT_EQ(readHive(path, hive), HiveRead::Loaded);
    EXPECT_TRUE(hive.value("K", "v"));
    // The saved file must not be readable by other users.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
}

TEST(HiveFile, CorruptHiveIsKeptAsideNotLost) {
    TempDir tmp;
    const std::string path = tmp / "user.reg";
    writeFile(path, "this is not a registry export");
    RegistryHive hive;
    EXPECT_EQ(readHive(path, hive), HiveRead::Unreadable);
    // Saving over an unreadable hive moves the old file aside under a new name before writing a
    // fresh one.
    ASSERT_TRUE(updateHive(path, [](RegistryHive& h) {
        h.createKey("K");
        return true;
    }, false));
    bool keptAside = false;
    // rfind from position 0 is a prefix test, since the kept file name carries a suffix after
    // corrupt-.
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
        if (entry.path().filename().string().rfind("user.reg.corrupt-", 0) == 0)
            keptAside = readFile(entry.path()) == "this is not a registry export";
    EXPECT_TRUE(keptAside);
    // The new file replaced the corrupt one and now parses.
    EXPECT_EQ(readHive(path, hive), HiveRead::Loaded);
}

// Two writers that each read, change and write back must not lose each other's values.
TEST(HiveFile, ConcurrentWritersKeepEveryValue) {
    TempDir tmp;
    const std::string path = tmp / "user.reg";
    // The comma expression calls createKey and then hands true back to updateHive.
    updateHive(path, [](RegistryHive& h) { return h.createKey("K"), true; }, false);
    // Each thread adds 40 names with its own prefix; a read-change-write that overlapped the other
    // thread's would drop some of its names.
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
    // Besides the hive only the lock file may remain; a temporary file left by any save would be
    // listed here.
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
        // After fork each child has its own copy of c, so it writes names c-i with its own number;
        // _exit ends the child without running atexit handlers or flushing stdio buffers copied
        // from the parent.
        if (children[c] == 0) {
            for (int i = 0; i < 30; ++i)
                updateHive(path, [&](RegistryHive& h) { return h.setValue("K", std::to_string(c) + "-" + std::to_string(i), text("v")); },
                           false);
            ::_exit(0);
        }
    }
    // Both children are waited for before the hive is read, so all 60 updates have finished.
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
    // The text breaks off inside a quoted string, so it would fail to parse if it were read as the
    // hive.
    writeFile(path + ".Xy12Ab", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n\"kept\"=\"ha");
    RegistryHive hive;
    ASSERT_EQ(readHive(path, hive), HiveRead::Loaded);
    EXPECT_EQ(hive.value("K", "kept")->data, text("old").data);
    writeFile(path + ".corrupt-1700000000", "kept aside on purpose");
    EXPECT_TRUE(updateHive(path, [](RegistryHive& h) { return h.setValue("K", "new", text("1")); }, true));
    ASSERT_EQ(readHive(path, hive), HiveRead::Loaded);
    EXPECT_TRUE(hive.value("K", "kept"));
    EXPECT_TRUE(hive.value("K", "new"));
    // The next save clears what the killed writer left; a file kept aside stays.
    EXPECT_FALSE(std::filesystem::exists(path + ".Xy12Ab"));
    EXPECT_TRUE(std::filesystem::exists(path + ".corrupt-1700000000"));
}

// Where the hive lives, from the environment; never a folder that every user shares.
TEST(HiveFile, PathFollowsTheEnvironmentAndThePasswordDatabase) {
    // Both variables are saved before the cases change them so the end of the test can put them
    // back.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    } saved[] = {{"XDG_CONFIG_HOME", {}}, {"HOME", {}}};
    for (Saved& v : saved)
        if (const char* text = std::getenv(v.name)) v.value = text;
    // The password database home is the fallback when HOME is unset, empty or relative, as the
    // last three cases show.
    const struct passwd* me = ::getpwuid(::geteuid());
    ASSERT_TRUE(me && me->pw_dir);
    const std::string passwdHome = me->pw_dir;
    const std::optional<std::string> unset;
    struct Case {
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    // XDG_CONFIG_HOME is used only when absolute, with a trailing slash dropped; otherwise
    // HOME/.config is used, and a relative or empty HOME falls back to the password database.
    const Case cases[] = {
        {"/x/conf", "/h", "/x/conf/quorvex/user.reg"},
        {"/x/conf/", unset, "/x/conf/quorvex/user.reg"},
        {"relative/conf", "/h", "/h/.config/quorvex/user.reg"},
        {"", "/h/", "/h/.config/quorvex/user.reg"},
        {unset, "/h", "/h/.config/quorvex/user.reg"},
        {unset, unset, passwdHome + "/.config/quorvex/user.reg"},
        {unset, "", passwdHome + "/.config/quorvex/user.reg"},
        {unset, "relative", passwdHome + "/.config/quorvex/user.reg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)") + " " + c.home.value_or("(unset)"));
        // An unset case removes the variable instead of setting it empty, since empty and unset
        // are tested apart.
        c.xdg ? ::setenv("XDG_CONFIG_HOME", c.xdg->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
        c.home ? ::setenv("HOME", c.home->c_str(), 1) : ::unsetenv("HOME");
        EXPECT_EQ(userHivePath(), c.expected);
        // rfind from position 0 is a prefix test: the path must not begin with /tmp/.
        EXPECT_NE(userHivePath().rfind("/tmp/", 0), 0u);
    }
    // The only ASSERT runs before any variable changes and the loop uses EXPECT, so this restore
    // is reached.
    for (const Saved& v : saved) v.value ? ::setenv(v.name, v.value->c_str(), 1) : ::unsetenv(v.name);
}

// What a reader sees of a hive in a folder, and whether a save leaves the folder as it was.
struct HiveVisit {
    // Outcome of readHive; Missing is only the starting value.
    HiveRead read = HiveRead::Missing;
    // Reason filled in by readHive when it refuses; expected empty when the hive loads.
    std::string refusal;
    // Result of the updateHive call made after the read.
    bool saved = false;
};

// Reads the hive, then tries one save that adds K\new; both outcomes are returned even when the
// read was refused.
HiveVisit visit(const std::string& path) {
    HiveVisit v;
    RegistryHive hive;
    v.read = readHive(path, hive, &v.refusal);
    v.saved = updateHive(path, [](RegistryHive& h) {
        h.createKey("K");
        return h.setValue("K", "new", text("1"));
    }, false);
    return v;
}

// The same, seen by another user: a child process that has given up root.
std::optional<HiveVisit> visitAs(uid_t uid, const std::string& path) {
    // The child reports in one string: the HiveRead number as one digit, 1 or 0 for the save, then
    // the refusal text.
    const auto report = runAsUser(uid, [&] {
        const HiveVisit v = visit(path);
        return std::to_string(int(v.read)) + (v.saved ? "1" : "0") + v.refusal;
    });
    // No report, or one shorter than its two leading characters, means the child failed; the
    // caller treats nullopt as that failure.
    if (!report || report->size() < 2) return std::nullopt;
    // Decoding takes the HiveRead number from a single decimal digit.
    return HiveVisit{HiveRead((*report)[0] - '0'), report->substr(2), (*report)[1] == '1'};
}

std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    // A set, so listings before and after compare regardless of directory order.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

// A settings folder or file that another user owns, or that others may change when we
// do not own it, is neither read nor written: another user could plant our settings
// there. Checked both as root and as an unprivileged user (uid 65534).
TEST(HiveFile, FoldersAndFilesOthersControlAreRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: only root can give a folder to another user (uid 65534) or run as one";
    // OTHER is a third uid, neither root nor the unprivileged runner.
    constexpr uid_t ROOT = 0, NOBODY = 65534, OTHER = 4321;
    struct Case {
        const char* what;
        uid_t runAs, dirOwner;
        mode_t dirMode;
        uid_t fileOwner;
        mode_t fileMode;
        const char* refusal;  // part of the reason given, null when the hive is used
    };
    // Root refuses a folder another user owns, even one open to all; the user accepts its own
    // folder even open to all, and root's folder only when neither group nor others may write it.
    // A file owned by a third user, or root's file writable by all, is refused.
    const Case cases[] = {
        {"root, own folder and file", ROOT, ROOT, 0700, ROOT, 0600, nullptr},
        {"root, folder of another user", ROOT, NOBODY, 0700, NOBODY, 0600, "folder"},
        {"root, folder of another user open to all", ROOT, NOBODY, 0777, ROOT, 0600, "is owned by another user"},
        {"root, own folder, file of another user", ROOT, ROOT, 0700, NOBODY, 0600, "file"},
        {"user, own folder and file", NOBODY, NOBODY, 0700, NOBODY, 0600, nullptr},
        {"user, own folder open to all", NOBODY, NOBODY, 0777, NOBODY, 0600, nullptr},
        {"user, root's folder, read-only to others", NOBODY, ROOT, 0755, ROOT, 0644, nullptr},
        {"user, root's folder writable by all", NOBODY, ROOT, 0777, NOBODY, 0600, "may be changed by other users"},
        {"user, root's folder writable by its group", NOBODY, ROOT, 0775, NOBODY, 0600, "may be changed"},
        {"user, folder of a third user", NOBODY, OTHER, 0755, OTHER, 0644, "is owned by another user"},
        {"user, own folder, root's file writable by all", NOBODY, NOBODY, 0700, ROOT, 0666, "file"},
        {"user, own folder, file of a third user", NOBODY, NOBODY, 0755, OTHER, 0644, "file"},
    };
    const std::string original =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n\"planted\"=\"x\"\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        ::chmod(tmp.path().c_str(), 0755);  // the unprivileged user must reach the folder
        const std::string dir = tmp / "quorvex", path = dir + "/user.reg";
        writeFile(path, original);
        // The group is 65534 in every case, so the 0775 case gives write access to that group.
        ASSERT_EQ(::chown(path.c_str(), c.fileOwner, 65534), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chown(dir.c_str(), c.dirOwner, 65534), 0);
        ASSERT_EQ(::chmod(dir.c_str(), c.dirMode), 0);
        // Taken before the visit, to show that a refused save creates nothing in the folder.
        const std::set<std::string> before = namesIn(dir);

        // Root cases run in this process; the others run visit in a child that has given up root.
        std::optional<HiveVisit> seen = c.runAs == ROOT ? visit(path) : visitAs(c.runAs, path);
        ASSERT_TRUE(seen) << "the unprivileged child failed";
        if (c.refusal) {
            EXPECT_EQ(seen->read, HiveRead::Refused);
            EXPECT_NE(seen->refusal.find(c.refusal), std::string::npos) << seen->refusal;
            EXPECT_FALSE(seen->saved);
            EXPECT_EQ(namesIn(dir), before) << "not even a lock file is made";
            EXPECT_EQ(readFile(path), original);
        } else {
            EXPECT_EQ(seen->read, HiveRead::Loaded) << seen->refusal;
            EXPECT_EQ(seen->refusal, "");
        }
    }
}

TEST(HiveFile, NoHomeMeansNoHive) {
    RegistryHive hive;
    std::string why;
    // An empty path is refused with a reason naming the missing home folder, and updateHive
    // returns false for it.
    EXPECT_EQ(readHive("", hive, &why), HiveRead::Refused);
    EXPECT_NE(why.find("No home folder"), std::string::npos);
    EXPECT_FALSE(updateHive("", [](RegistryHive&) { return true; }, false));
}

}  // namespace
