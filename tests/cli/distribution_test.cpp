// quorvex-batch as it is shipped and spread over processes: its version, and shards run side
// by side into one output folder, with GNU parallel or with the Slurm array job script of
// docs/, giving what one run gives, file for file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/images.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

struct Result {
    int status = -1;
    std::string out, err;
};

// Starts a program (looked up in PATH) with the current environment plus `extraEnv`
// ("NAME=value"), its standard output and error going to files in `io`.
pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const TempDir& io, const std::string& tag) {
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        const std::string name = var.substr(0, var.find('=') + 1);
        bool replaced = false;
        for (const auto& x : extraEnv) replaced = replaced || x.starts_with(name);
        if (!replaced) env.push_back(var);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (io / (tag + ".out")).c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (io / (tag + ".err")).c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

Result finish(pid_t pid, const TempDir& io, const std::string& tag) {
    Result r;
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    r.out = readFile(io / (tag + ".out"));
    r.err = readFile(io / (tag + ".err"));
    return r;
}

Result run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
    TempDir io;
    return finish(start(args, extraEnv, io, "run"), io, "run");
}

// Every file below `dir` (hidden temporary files included) with its bytes.
std::map<std::string, std::string> contents(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (!e.is_directory())
            files[std::filesystem::relative(e.path(), dir).string()] = readFile(e.path());
    return files;
}

// Images written, summed over the summaries ("N written, ...") in a program's output: the
// shards together must write each image once.
int writtenTotal(const std::string& out) {
    int total = 0;
    const std::regex summary("([0-9]+) written,");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), summary);
         it != std::sregex_iterator(); ++it)
        total += std::stoi((*it)[1]);
    return total;
}

bool gnuParallelInstalled() {
    const Result r = run({"parallel", "--version"});
    return r.status == 0 && r.out.find("GNU parallel") != std::string::npos;
}

const std::vector<std::string> kResize = {"--fit",    "320x240", "--method",   "bicubic",
                                          "--append", "_s",      "--progress", "none"};

// A tree of a few dozen small images in nested folders, so the shards create the same
// folders at the same time; and what a single run makes of it.
class Shards : public testing::Test {
  protected:
    void SetUp() override {
        in = tmp / "in";
        for (int i = 0; i < 30; ++i) {
            const std::string folder = i % 3 == 0 ? "" : i % 3 == 1 ? "a/" : "a/b/c/";
            writeJpeg(in + "/" + folder + "p" + std::to_string(i) + ".jpg", 17 + i, 9 + 2 * i,
                      unsigned(i));
        }
        std::vector<std::string> args = {QV_BATCH};
        args.insert(args.end(), kResize.begin(), kResize.end());
        args.insert(args.end(), {in, tmp / "single"});
        const Result r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        single = contents(tmp / "single");
        ASSERT_EQ(single.size(), 30u);
    }
    TempDir tmp;
    std::string in;
    std::map<std::string, std::string> single;
};

}  // namespace

TEST(Version, PrintsTheProjectVersionWithoutNeedingFolders) {
    const Result r = run({QV_BATCH, "--version"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "quorvex-batch " QV_VERSION "\n");
}

TEST_F(Shards, FourShardsUnderGnuParallelEqualOneRun) {
    if (!gnuParallelInstalled())
        GTEST_SKIP() << "GNU parallel is not installed (Debian package: parallel)";
    // -q keeps each argument whole; -j 4 runs the four shards at once.
    std::vector<std::string> args = {"parallel", "--will-cite", "-q",    "-j",
                                     "4",        "--halt",      "never", QV_BATCH};
    args.insert(args.end(), kResize.begin(), kResize.end());
    args.insert(args.end(), {"--shard", "{}/4", in, tmp / "sharded", ":::", "0", "1", "2", "3"});
    const Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(writtenTotal(r.out), 30) << r.out;
    EXPECT_TRUE(contents(tmp / "sharded") == single)
        << "the shards' output differs from a single run's";
}

TEST_F(Shards, FourTasksOfTheSlurmArrayScriptEqualOneRun) {
    // As Slurm starts them: all at once, each told its task id and the array's bounds
    // (5 to 8, to show the script counts from the array's start).
    const std::string path = "PATH=" + std::filesystem::path(QV_BATCH).parent_path().string() +
                             ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    TempDir io;
    std::vector<pid_t> tasks;
    int written = 0;
    for (int id = 5; id <= 8; ++id) {
        std::vector<std::string> args = {"bash", QV_SLURM_SCRIPT, in, tmp / "sharded"};
        args.insert(args.end(), kResize.begin(), kResize.end());
        tasks.push_back(
            start(args,
                  {path, "SLURM_ARRAY_TASK_ID=" + std::to_string(id), "SLURM_ARRAY_TASK_MIN=5",
                   "SLURM_ARRAY_TASK_MAX=8", "SLURM_CPUS_PER_TASK=1"},
                  io, std::to_string(id)));
    }
    for (int id = 5; id <= 8; ++id) {
        const Result r = finish(tasks[size_t(id - 5)], io, std::to_string(id));
        EXPECT_EQ(r.status, 0) << "task " << id << ": " << r.err;
        written += writtenTotal(r.out);
    }
    EXPECT_EQ(written, 30);
    EXPECT_TRUE(contents(tmp / "sharded") == single)
        << "the tasks' output differs from a single run's";
}
