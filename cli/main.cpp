// quorvex-batch: the batch run of the window, from a terminal.
#include <FreeImage.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/terminal.h"
#include "core/dir_scanner.h"
#include "core/image_scan.h"
#include "core/jpeg_decode.h"
#include "core/jpeg_header_reader.h"
#include "core/output_file.h"
#include "core/processing_thread.h"
#include "core/target_size.h"
#include "core/validation.h"
#include "platform/filesystem.h"
#include "platform/memory.h"
#include "platform/message_box.h"
#include "resample/fast_engine.h"

namespace {

// getcwd with a null buffer and size 0 allocates a buffer of its own, which free releases; if the
// call fails, the result is just "/" followed by path.
std::string absoluteFromHere(const std::string& path) {
    char* here = ::getcwd(nullptr, 0);
    const std::string result = std::string(here ? here : "") + "/" + path;
    std::free(here);
    return result;
}

// These four values are the exit statuses the --help footer lists; 130 is the status left by the
// interrupt path in onInterrupt and by runBatch once any signal was counted.
constexpr int EXIT_ALL_WRITTEN = 0;
constexpr int EXIT_SOME_NOT_WRITTEN = 1;
constexpr int EXIT_REFUSED = 2;
constexpr int EXIT_INTERRUPTED = 130;

// Counts the signals received since start: the first only stops the run, and any later one ends
// the process.
std::atomic<int> interrupts{0};
// The run's stop flag, raised by the first Ctrl-C at once: the image in progress is the
// last one finished, not those of the next moments.
std::atomic<std::atomic<bool>*> runStopFlag{nullptr};

// Shared by SIGINT, SIGTERM and SIGHUP, and it touches only atomics before _exit. fetch_add
// returns the count before this call, so the first signal sees 0 and only raises the flag, and the
// second sees 1 and leaves.
void onInterrupt(int) {
    if (std::atomic<bool>* stop = runStopFlag.load()) stop->store(true);
    if (interrupts.fetch_add(1) >= 1) {
        // The second Ctrl-C: leave at once, without a partial output file.
        removeOutputInProgress();
        ::_exit(EXIT_INTERRUPTED);
    }
}

// Hands the processing thread this command's lists, settings and terminal through the
// CProcessingOwner interface. It holds references only, so everything it names must outlive the
// thread; runBatch keeps them on its stack until stopAndWait has returned.
class Owner : public CProcessingOwner {
public:
    Owner(const std::vector<CImageFile>& images, const std::vector<CImageFile>& whole, const CFolderIds& folders,
          const CJobSettings& settings, Terminal& terminal)
        : images_(images), whole_(whole), folders_(folders), settings_(settings), terminal_(terminal) {}
    const std::vector<CImageFile>& imageList() const override { return images_; }
    const CJobSettings& jobSettings() const override { return settings_; }
    // The terminal is both the message target and the run observer, so messages and per-image
    // outcomes reach the object whose counts runBatch reads afterwards.
    platform::MessageTarget* processingWindow() const override { return &terminal_; }
    const std::vector<CImageFile>& originalImages() const override { return whole_; }
    const CFolderIds* inputFolders() const override { return &folders_; }
    CRunObserver* runObserver() const override { return &terminal_; }

private:
    const std::vector<CImageFile>& images_;
    const std::vector<CImageFile>& whole_;
    const CFolderIds& folders_;
    const CJobSettings& settings_;
    Terminal& terminal_;
};

// Runs the batch; the exit status comes from the outcomes alone.
int runBatch(const CJobSettings& job, const std::vector<CImageFile>& images, const std::vector<CImageFile>& whole,
             const CFolderIds& folders, ProgressStyle style, std::FILE* report) {
    Terminal terminal(images, style, report);
    platform::ScopedMessageBoxSink boxes(terminal);
    Owner owner(images, whole, folders, job, terminal);

    // The handlers are installed before the thread starts, so a signal that comes before
    // runStopFlag is set is still counted in interrupts, and the polling loop below turns it into
    // a stop.
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    // The clock starts before the thread does, so the reported seconds include thread start-up and
    // the final wait.
    const auto started = std::chrono::steady_clock::now();
    CProcessingThread thread;
    thread.start(&owner);
    runStopFlag.store(&thread.stopRequested);
    // A Ctrl-C before the flag was known still stops the run.
    while (thread.isRunning() && !terminal.waitDone(std::chrono::milliseconds(50)))
        if (interrupts.load() > 0) thread.stopRequested = true;
    // Cleared before the thread is stopped and destroyed with this function's locals, so a later
    // signal never writes to a flag that no longer exists.
    runStopFlag.store(nullptr);
    thread.stopAndWait();
    terminal.runEnded();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // Images not reached are left out of the rate: 90 handled in 3 s prints 30.00 images/s. A zero
    // duration prints 0.00 instead of dividing by zero.
    const size_t handled = terminal.written + terminal.skipped + terminal.failed;
    std::printf("%zu written, %zu skipped, %zu failed", terminal.written, terminal.skipped, terminal.failed);
    if (terminal.notReached) std::printf(", %zu not reached", terminal.notReached);
    std::printf(", %.2f s, %.2f images/s\n", seconds, seconds > 0 ? handled / seconds : 0.0);
    std::fflush(stdout);
    // Any counted signal decides the status, whatever the outcomes were.
    if (interrupts.load() > 0) return EXIT_INTERRUPTED;
    // An incremental run whose images were written before has nothing left to do.
    if (terminal.upToDate && terminal.upToDate == terminal.skipped && terminal.written == 0)
        std::fprintf(stderr, "Everything is up to date: nothing was written\n");
    // Up-to-date images count as written here. With 100 images, 60 written and 40 up to date, the
    // status is 0; one failure among them makes it 1.
    return terminal.written + terminal.upToDate == images.size() ? EXIT_ALL_WRITTEN : EXIT_SOME_NOT_WRITTEN;
}

// One tab-separated line per image: relative path, width, height, new width, new
// height, output path. An image that the run would skip gets a new size of 0 0 here,
// and standard error says which rule applies. Returns how many would not be written.
size_t dryRun(const CJobSettings& job, const std::vector<CImageFile>& images, const std::vector<CImageFile>& whole,
              const CFolderIds& folders, std::FILE* report) {
    // Holds every file of the whole scan and the identity of every input folder, so a target that
    // would overwrite any input, even one in another shard, is caught.
    COriginalFiles originals;
    for (const CImageFile& image : whole) originals.add(image.fullPath);
    for (const auto& [device, inode] : folders) originals.addFolder(device, inode);
    const bool outputInInput = outputInsideInput(job, &folders);
    if (report) writeReportHeader(report);
    size_t notWritten = 0;
    CDecodeLimits limits;
    limits.maxMegapixels = job.maxMegapixels;
    // The first rule that matches decides the plan. A target outside the output or a folder
    // problem is a failure; every other rule is a skip.
    for (size_t i = 0; i < images.size(); ++i) {
        const CImageFile& image = images[i];
        CImageOutcome plan;
        plan.index = i;
        plan.target = targetPathFor(image, job);
        const CJpegInfo info = readDimensions(image.fullPath);
        const bool readable = info.width > 0 && info.height > 0;
        const CImageSize shown = shownSize(job, info.width, info.height, info.orientation);
        plan.width = readable ? shown.width : 0;
        plan.height = readable ? shown.height : 0;
        // The product is computed in long long: 60000 x 60000 is 3.6e9, which an int could not
        // hold.
        const long long pixels = static_cast<long long>(plan.width) * plan.height;
        struct stat st;
        // If stat fails, bytes is 0, so a readable image then always meets the too-few-bytes rule
        // below.
        const long long bytes = ::stat(image.fullPath.c_str(), &st) == 0 ? st.st_size : 0;
        plan.kind = COutcomeKind::Skipped;
        if (!targetStaysInside(image, job)) {
            plan.kind = COutcomeKind::Failed;
            plan.reason = COutcomeReason::OutsideOutput;
        } else if (!readable || info.frameHeaders > 1) {
            // The decoder refuses a second frame header as well.
            plan.reason = COutcomeReason::NotReadable;
        } else if (pixels > limits.maxMegapixels * 1000000LL) {
            // With a limit of 100 megapixels, a 12000 x 9000 image (108,000,000 pixels) is skipped
            // here without being decoded.
            plan.reason = COutcomeReason::OverPixelLimit;
        } else if (pixels > bytes * limits.maxPixelsPerByte) {
            // A file too small to hold the pixels its header claims is skipped before any decode.
            plan.reason = COutcomeReason::TooFewBytes;
        } else if (const COutcomeReason folder = targetFolderProblem(plan.target, job, originals, outputInInput);
                   folder != COutcomeReason::None) {
            plan.kind = COutcomeKind::Failed;
            plan.reason = folder;
        } else if (originals.contains(plan.target)) {
            plan.reason = COutcomeReason::WouldReplaceOriginal;
        } else if (job.skipExisting && upToDate(image.fullPath, plan.target)) {
            plan.reason = COutcomeReason::UpToDate;
        } else {
            // Both sides of the new size must be at least 1; otherwise the image is too small to
            // write.
            const CImageSize size = newSizeFor(job, shown, &plan.notEnlarged);
            if (size.width < 1 || size.height < 1) {
                plan.reason = COutcomeReason::TooSmall;
            } else {
                plan.kind = COutcomeKind::Written;
                plan.newWidth = size.width;
                plan.newHeight = size.height;
            }
        }
        // Every image gets a line on standard output, so the plan has one row per listed image,
        // and names are escaped so they cannot break the tab-separated fields.
        std::printf("%s\t%d\t%d\t%d\t%d\t%s\n", escapeText(image.relativePath).c_str(), plan.width, plan.height,
                    plan.newWidth, plan.newHeight, escapeText(plan.target).c_str());
        if (plan.kind != COutcomeKind::Written) {
            // An up-to-date image is not counted as unwritten, so a dry run in which every
            // remaining image is current returns 0 status, as runBatch would.
            if (plan.reason != COutcomeReason::UpToDate) ++notWritten;
            std::fprintf(stderr, "%s: %s (%s%s%s)\n", plan.kind == COutcomeKind::Failed ? "would fail" : "would be skipped",
                         escapeText(image.fullPath).c_str(),
                         reasonText(plan.reason), plan.detail.empty() ? "" : ": ", plan.detail.c_str());
        }
        if (report) std::fputs(reportLine(image, plan).c_str(), report);
    }
    std::fflush(stdout);
    return notWritten;
}

}  // namespace

int main(int argc, char** argv) {
    platform::keepFreedMemoryForReuse();

    CLI::App app{"quorvex-batch: resize every JPEG below INPUT_DIR into OUTPUT_DIR, mirroring its tree.",
                 "quorvex-batch"};
    app.footer(R"(Exactly one geometry option is needed (or --use-settings with a saved geometry).

Examples:
  quorvex-batch --fit 1024x768 ~/Photos ~/Photos-small
  quorvex-batch --ratio 50% --method bicubic-sharp --quality 90 --append _half in out
  quorvex-batch --use-settings --dry-run ~/Photos /tmp/out > plan.tsv
  parallel quorvex-batch --width 800 --shard {}/4 in out ::: 0 1 2 3

Exit status: 0 every image written, 1 some skipped or failed (or a folder could not be
read), 2 refused (nothing written), 130 interrupted.)");
    app.set_version_flag("--version", "quorvex-batch " QV_VERSION);
    Options o;
    addOptions(app, o);
    // A parse error whose exit code is 0 (help or version) is printed by CLI11 and exits; every
    // other parse error refuses with status 2 before FreeImage is set up.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        // The message may quote what was typed: escaped like every name we print.
        std::fprintf(stderr, "%s\nRun with --help for more information.\n", escapeText(e.what()).c_str());
        return EXIT_REFUSED;
    }

    // From here on, every Refusal is caught below, so status 2 still passes through
    // FreeImage_DeInitialise.
    FreeImage_Initialise(FALSE);
    // Standard output carries the data of --dry-run and the summary.
    CJpegHeaderReader::setDiagnosticsStream(stderr);
    int status = EXIT_ALL_WRITTEN;
    try {
        const CJobSettings job = jobFrom(o);
        const auto [shardIndex, shardCount] = shardFrom(o);
        setResamplerThreads(o.threads);
        // The whole list: every shard protects every original, not only its own share.
        std::vector<CScanProblem> unreadable;
        CFolderIds folders;
        const std::vector<CImageFile> whole = scanImages(job.inputDirectory, job.recursiveSearch, &unreadable, &folders);
        // A folder that the scan reached through a link or a bind mount counts as input too.
        if (job.recursiveSearch && withinFolders(job.outputDirectory, folders))
            throw Refusal{"The output directory is inside the input tree (through a link or a mount): the resized "
                          "images would be listed as input next time. Choose another output directory"};
        // The report is opened only now, and never among the input's files.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> report(nullptr, &std::fclose);
        if (!o.report.empty()) {
            // A relative report path is made absolute against the working directory so that its
            // folder can be compared with the input folders. The max keeps "/" for a file at the
            // root: "/r.tsv" gives "/".
            const std::string reportPath = o.report.front() == '/' ? o.report : absoluteFromHere(o.report);
            const std::string reportFolder = reportPath.substr(0, std::max<size_t>(1, reportPath.rfind('/')));
            if (withinFolders(reportFolder, folders) || directoryWithin(reportFolder, job.inputDirectory))
                throw Refusal{"The report file would be written in the input tree: " + o.report};
            // fopen uses the path as typed, which names the same file relative to the working
            // directory.
            report.reset(std::fopen(o.report.c_str(), "w"));
            if (!report) throw Refusal{"The report file cannot be written: " + o.report};
        }
        for (const CScanProblem& problem : unreadable)
            std::fprintf(stderr, "quorvex-batch: cannot read folder %s (%s); its images are not listed\n",
                         escapeText(problem.directory).c_str(), platform::errorText(problem.error).c_str());
        std::vector<CImageFile> images;
        // Each shard takes the indices congruent to its number: shard 1 of 4 takes list indices 1,
        // 5, 9 and so on. Every process scans the same whole tree, so the shards split it without
        // overlap.
        for (const CImageFile& image : whole)
            if (unsigned(image.listIndex) % shardCount == shardIndex) images.push_back(image);

        if (o.dryRun) {
            if (dryRun(job, images, whole, folders, report.get()) > 0) status = EXIT_SOME_NOT_WRITTEN;
        } else if (images.empty()) {
            std::fprintf(stderr, "%s\n", NO_IMAGE_TEXT);
        } else {
            ProgressStyle style = ProgressStyle::Lines;
            if (o.progress == "none") style = ProgressStyle::None;
            // Under auto, a bar is drawn only when standard error is a terminal; any other value
            // keeps one line per image.
            if (o.progress == "bar" || (o.progress == "auto" && ::isatty(STDERR_FILENO))) style = ProgressStyle::Bar;
            status = runBatch(job, images, whole, folders, style, report.get());
        }
        // An unreadable folder turns success into 1 but leaves 1, 2 and 130 as they are.
        if (!unreadable.empty() && status == EXIT_ALL_WRITTEN) status = EXIT_SOME_NOT_WRITTEN;
        // What was printed or reported must have reached its file.
        const bool reportLost = report && (std::fflush(report.get()) != 0 || std::ferror(report.get()) ||
                                           std::fclose(report.release()) != 0);
        // The report is closed through release(), so its deleter does not close it again. A write
        // error on either stream turns success into 1.
        const bool outputLost = std::fflush(stdout) != 0 || std::ferror(stdout);
        if (reportLost || outputLost) {
            std::fprintf(stderr, "quorvex-batch: %s could not be written whole\n",
                         reportLost ? escapeText(o.report).c_str() : "standard output");
            if (status == EXIT_ALL_WRITTEN) status = EXIT_SOME_NOT_WRITTEN;
        }
    } catch (const Refusal& refusal) {
        // The refusal text is escaped like every other name this program prints, since it can
        // quote what the user typed.
        std::fprintf(stderr, "quorvex-batch: %s\n", escapeText(refusal.text).c_str());
        status = EXIT_REFUSED;
    }
    FreeImage_DeInitialise();
    return status;
}
