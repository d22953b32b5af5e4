// quorvex-batch: the batch run of the window, from a terminal.
#include <FreeImage.h>
#include <malloc.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/image_scan.h"
#include "core/jpeg_header_reader.h"
#include "core/output_file.h"
#include "core/processing_thread.h"
#include "core/settings_store.h"
#include "core/validation.h"
#include "platform/memory.h"
#include "platform/message_box.h"
#include "resample/fast_engine.h"
#include "resample/methods.h"

namespace {

constexpr int EXIT_ALL_WRITTEN = 0;
constexpr int EXIT_SOME_NOT_WRITTEN = 1;
constexpr int EXIT_REFUSED = 2;
constexpr int EXIT_INTERRUPTED = 130;

struct Refusal {
    std::string text;
};

// ---- Parsing of the values that options take ----------------------------------------

double parseNumber(const std::string& text, const std::string& what) {
    size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !std::isfinite(value)) throw Refusal{"Not a number for " + what + ": " + text};
    return value;
}

long long parseInteger(const std::string& text, const std::string& what) {
    size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size()) throw Refusal{"Not an integer for " + what + ": " + text};
    return value;
}

// A ratio as a factor ("0.5") or in percent ("50%"), returned in percent.
double parseRatioPercent(const std::string& text) {
    const bool percent = !text.empty() && text.back() == '%';
    const double value = parseNumber(percent ? text.substr(0, text.size() - 1) : text, "a ratio");
    const double inPercent = percent ? value : value * 100.0;
    if (!ratioPercentInRange(inPercent)) throw Refusal{RATIO_RANGE_TEXT};
    return inPercent;
}

std::pair<std::string, std::string> splitPair(const std::string& text, const std::string& what) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) throw Refusal{"Expected AxB for " + what + ": " + text};
    return {text.substr(0, x), text.substr(x + 1)};
}

int standardIndex(const std::string& text, const std::string& what) {
    const auto [w, h] = splitPair(text, what);
    const long long width = parseInteger(w, what), height = parseInteger(h, what);
    for (int i = 0; i < CResizeObj::STD_SIZE_COUNT; ++i) {
        const CImageSize s = CResizeObj::standardSize(i);
        if (s.width == width && s.height == height) return i;
    }
    throw Refusal{text + " is not a standard screen size: 320x240, 640x480, 800x600, 1024x768, 1280x1024 or 1600x1200"};
}

int methodCode(const std::string& text) {
    static const char* names[] = {"nearest", "bilinear", "biquadratic", "biquadratic-sharp", "bicubic", "bicubic-sharp"};
    for (int i = 0; i < METHOD_COUNT; ++i)
        if (text == names[i] || text == std::to_string(i)) return i;
    throw Refusal{"Unknown method: " + text +
                  " (nearest, bilinear, biquadratic, biquadratic-sharp, bicubic, bicubic-sharp or 0-5)"};
}

// ---- What the user asked for ---------------------------------------------------------

struct Options {
    std::string input, output;
    std::optional<std::string> ratio, width, height, fit, ratios, size, exact;
    std::optional<std::string> method;
    std::optional<int> quality;
    std::optional<std::string> append;
    bool recursive = false;
    bool noRecursive = false;
    bool useSettings = false;
    bool dryRun = false;
    std::optional<std::string> shard;
    unsigned threads = 0;
    std::optional<int> maxMegapixels;
    std::string progress = "auto";
};

std::string absolute(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::error_code ignored;
    return (std::filesystem::current_path(ignored) / path).lexically_normal().string();
}

bool readableDirectory(const std::string& path) {
    std::error_code error;
    std::filesystem::directory_iterator it(path, error);
    return !error;
}

// The job settings from the stored ones (on request) and the options, or a refusal.
CJobSettings jobFrom(const Options& o) {
    CStoredSettings stored;
    stored.job.jpegQuality = 80;
    if (o.useSettings) loadSettings(stored);
    CJobSettings job = stored.job;

    job.inputDirectory = absolute(o.input);
    job.outputDirectory = absolute(o.output);

    CResizeObj& r = job.resize;
    if (o.ratio) r.setIsoRatio(parseRatioPercent(*o.ratio) / 100.0);
    if (o.width) {
        const long long w = parseInteger(*o.width, "--width");
        if (!sizeInRange(w)) throw Refusal{FIXED_WIDTH_RANGE_TEXT};
        r.setIsoFixedW(int(w));
    }
    if (o.height) {
        const long long h = parseInteger(*o.height, "--height");
        if (!sizeInRange(h)) throw Refusal{FIXED_HEIGHT_RANGE_TEXT};
        r.setIsoFixedH(int(h));
    }
    if (o.fit) r.setIsoStd(standardIndex(*o.fit, "--fit"));
    if (o.ratios) {
        const auto [w, h] = splitPair(*o.ratios, "--ratios");
        const double pw = parseRatioPercent(w);
        const double ph = parseRatioPercent(h);
        r.setAniRatio(pw / 100.0, ph / 100.0);
    }
    if (o.size) {
        const auto [ws, hs] = splitPair(*o.size, "--size");
        const long long w = parseInteger(ws, "--size");
        if (!sizeInRange(w)) throw Refusal{CUSTOM_WIDTH_RANGE_TEXT};
        const long long h = parseInteger(hs, "--size");
        if (!sizeInRange(h)) throw Refusal{CUSTOM_HEIGHT_RANGE_TEXT};
        r.setAniFixed(int(w), int(h));
    }
    if (o.exact) r.setAniStd(standardIndex(*o.exact, "--exact"));
    if (r.type < 0 || r.type >= CResizeObj::UNDEFINED) throw Refusal{NO_GEOMETRY_TEXT};

    if (o.method) job.method = methodCode(*o.method);
    if (job.method < 0 || job.method >= METHOD_COUNT) job.method = 0;
    if (o.quality) job.jpegQuality = *o.quality;
    if (job.jpegQuality < 1 || job.jpegQuality > 100) throw Refusal{"The JPEG quality must be between 1 and 100"};
    if (o.append) job.textToAppend = *o.append;
    if (!isValidAppendText(job.textToAppend)) throw Refusal{APPEND_TEXT_RULE};
    if (o.maxMegapixels) {
        if (*o.maxMegapixels < 1) throw Refusal{"--max-megapixels must be at least 1"};
        job.maxMegapixels = *o.maxMegapixels;
    }
    if (o.recursive) job.recursiveSearch = true;
    if (o.noRecursive) job.recursiveSearch = false;

    if (job.inputDirectory.empty()) throw Refusal{NO_INPUT_TEXT};
    if (job.outputDirectory.empty()) throw Refusal{NO_OUTPUT_TEXT};
    if (!readableDirectory(job.inputDirectory))
        throw Refusal{"The input directory cannot be read: " + job.inputDirectory};
    if (sameDirectory(job.outputDirectory, job.inputDirectory)) throw Refusal{SAME_OUTPUT_TEXT};
    if (job.recursiveSearch && directoryWithin(job.outputDirectory, job.inputDirectory))
        throw Refusal{"The output directory is inside the input directory: with recursion on, the resized images "
                      "would be listed as input next time. Choose another output directory or --no-recursive"};
    return job;
}

// ---- The run -------------------------------------------------------------------------

std::atomic<int> interrupts{0};

void onInterrupt(int) {
    if (interrupts.fetch_add(1) >= 1) {
        // The second Ctrl-C: leave at once, without a partial output file.
        removeOutputInProgress();
        ::_exit(EXIT_INTERRUPTED);
    }
}

enum class ProgressStyle { Bar, Lines, None };

// Receives the run's messages on the worker's thread, keeps the counts and draws progress.
class Terminal : public platform::MessageTarget, public platform::MessageBoxSink {
public:
    Terminal(size_t total, ProgressStyle style) : total_(total), style_(style) {}

    void post(unsigned message, platform::WPARAM, platform::LPARAM) override {
        if (message != platform::WM_PROCESS_DONE) return;
        std::lock_guard lock(mutex_);
        closeImage();
        done_ = true;
        finished_.notify_all();
    }

    platform::LRESULT send(unsigned message, platform::WPARAM wParam, platform::LPARAM) override {
        std::lock_guard lock(mutex_);
        const std::string* text = reinterpret_cast<const std::string*>(wParam);
        switch (message) {
            case platform::WM_PROCESS_FILE:
                closeImage();
                inImage_ = true;
                decoded_ = false;
                failed_ = false;
                current_ = text->substr(std::string("Processing file ").size());
                break;
            case platform::WM_PROCESS_SIZES: {
                decoded_ = true;
                int w, h, nw = 0, nh = 0;
                std::sscanf(text->c_str(), "Original image dimensions are %d x %d - New dimensions are : %d x %d", &w,
                            &h, &nw, &nh);
                tooSmall_ = nw < 1 || nh < 1;
                break;
            }
            default: break;
        }
        return 0;
    }

    void show(const std::string& text) override {
        std::lock_guard lock(mutex_);
        clearBar();
        std::fprintf(stderr, "%s\n", text.c_str());
        failed_ = true;
    }

    // Called once the worker has ended: the last image is counted even without DONE.
    void runEnded() {
        std::lock_guard lock(mutex_);
        closeImage();
        clearBar();
    }

    bool waitDone(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return finished_.wait_for(lock, timeout, [&] { return done_; });
    }

    size_t written = 0, skipped = 0, failed = 0;

private:
    void closeImage() {
        if (!inImage_) return;
        inImage_ = false;
        if (failed_) {
            ++failed;
        } else if (!decoded_ || tooSmall_) {
            ++skipped;
            if (style_ != ProgressStyle::None) {
                clearBar();
                std::fprintf(stderr, "skipped: %s (%s)\n", current_.c_str(),
                             decoded_ ? "new size below 1 pixel" : "not a readable JPEG, or over the pixel limit");
            }
        } else {
            ++written;
        }
        draw();
    }

    void draw() {
        const size_t handled = written + skipped + failed;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        const double rate = seconds > 0 ? handled / seconds : 0;
        if (style_ == ProgressStyle::Lines) {
            std::fprintf(stderr, "%zu/%zu %s\n", handled, total_, current_.c_str());
        } else if (style_ == ProgressStyle::Bar) {
            const int width = 30;
            const int filled = total_ ? int(width * handled / total_) : width;
            const double left = rate > 0 ? (total_ - handled) / rate : 0;
            std::fprintf(stderr, "\r[%-*s] %zu/%zu  %.1f img/s  %d:%02d left ", width,
                         std::string(size_t(filled), '#').c_str(), handled, total_, rate, int(left) / 60,
                         int(left) % 60);
            barShown_ = true;
        }
        std::fflush(stderr);
    }

    void clearBar() {
        if (!barShown_) return;
        std::fprintf(stderr, "\r\033[K");
        barShown_ = false;
    }

    std::mutex mutex_;
    std::condition_variable finished_;
    const size_t total_;
    const ProgressStyle style_;
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    bool done_ = false, inImage_ = false, decoded_ = false, failed_ = false, tooSmall_ = false;
    bool barShown_ = false;
    std::string current_;
};

class Owner : public CProcessingOwner {
public:
    Owner(std::vector<CImageFile> images, CJobSettings settings, platform::MessageTarget* window)
        : images_(std::move(images)), settings_(std::move(settings)), window_(window) {}
    const std::vector<CImageFile>& imageList() const override { return images_; }
    const CJobSettings& jobSettings() const override { return settings_; }
    platform::MessageTarget* processingWindow() const override { return window_; }

private:
    std::vector<CImageFile> images_;
    CJobSettings settings_;
    platform::MessageTarget* window_;
};

int runBatch(const CJobSettings& job, std::vector<CImageFile> images, ProgressStyle style) {
    const size_t total = images.size();
    Terminal terminal(total, style);
    platform::ScopedMessageBoxSink boxes(terminal);
    Owner owner(std::move(images), job, &terminal);

    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    const auto started = std::chrono::steady_clock::now();
    CProcessingThread thread;
    thread.start(&owner);
    bool stopAsked = false;
    while (thread.isRunning() && !terminal.waitDone(std::chrono::milliseconds(50))) {
        if (interrupts.load() > 0 && !stopAsked) {
            thread.stopRequested = true;  // the image in progress is finished first
            stopAsked = true;
        }
    }
    thread.stopAndWait();
    terminal.runEnded();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const size_t handled = terminal.written + terminal.skipped + terminal.failed;
    std::printf("%zu written, %zu skipped, %zu failed%s, %.2f s, %.2f images/s\n", terminal.written,
                terminal.skipped, terminal.failed + (total - handled),
                total > handled ? " or not reached" : "", seconds, seconds > 0 ? handled / seconds : 0.0);
    std::fflush(stdout);
    if (interrupts.load() > 0) return EXIT_INTERRUPTED;
    return terminal.written == total ? EXIT_ALL_WRITTEN : EXIT_SOME_NOT_WRITTEN;
}

// One tab-separated line per image: relative path, width, height, new width, new
// height, output path.
void dryRun(const CJobSettings& job, const std::vector<CImageFile>& images) {
    for (const CImageFile& image : images) {
        const CJpegInfo info = readDimensions(image.fullPath);
        CImageSize size;
        if (info.width > 0 && info.height > 0) size = job.resize.computeNewSize(info.width, info.height);
        std::printf("%s\t%d\t%d\t%d\t%d\t%s\n", image.relativePath.c_str(), info.width, info.height, size.width,
                    size.height, targetPathFor(image, job).c_str());
    }
    std::fflush(stdout);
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

Exit status: 0 every image written, 1 some skipped or failed, 2 refused (nothing written),
130 interrupted.)");
    app.set_version_flag("--version", "quorvex-batch " QV_VERSION);
    Options o;
    app.add_option("INPUT_DIR", o.input, "Folder whose JPEG files are resized")->required();
    app.add_option("OUTPUT_DIR", o.output, "Folder that receives the resized tree")->required();

    auto* geometry = app.add_option_group("Geometry", "exactly one of these");
    geometry->add_option("--ratio", o.ratio, "Scale both sides: a factor (0.5) or a percentage (50%)");
    geometry->add_option("--width", o.width, "Fixed width, height in proportion");
    geometry->add_option("--height", o.height, "Fixed height, width in proportion");
    geometry->add_option("--fit", o.fit, "Largest size in proportion that fits a standard size, e.g. 1024x768");
    geometry->add_option("--ratios", o.ratios, "Scale width and height separately, e.g. 0.5x0.25 or 50%x25%");
    geometry->add_option("--size", o.size, "Exactly WxH pixels");
    geometry->add_option("--exact", o.exact, "Exactly a standard size, e.g. 800x600");
    geometry->require_option(0, 1);

    app.add_option("--method", o.method,
                   "nearest, bilinear, biquadratic, biquadratic-sharp, bicubic or bicubic-sharp (or 0-5)");
    app.add_option("--quality", o.quality, "JPEG quality of the outputs, 1 to 100 (default 80)");
    app.add_option("--append", o.append, "Text inserted before each output file's extension ([-_0-9a-zA-Z])");
    auto* recursive = app.add_flag("--recursive", o.recursive, "Also resize the images of sub-folders (the default)");
    app.add_flag("--no-recursive", o.noRecursive, "Only the images directly in INPUT_DIR")->excludes(recursive);
    app.add_flag("--use-settings", o.useSettings, "Start from the settings the window saved, then apply these options");
    app.add_flag("--dry-run", o.dryRun,
                 "Write nothing; print per image: relative path, width, height, new width, new height, output "
                 "path (tab-separated)");
    app.add_option("--shard", o.shard, "I/N: only the images whose list index modulo N is I");
    app.add_option("--threads", o.threads, "Threads for resampling (default: one per core)");
    app.add_option("--max-megapixels", o.maxMegapixels,
                   "Skip images whose header declares more pixels than this, in millions (default 500)");
    app.add_option("--progress", o.progress, "auto, bar, lines or none (default auto: a bar on a terminal)")
        ->check(CLI::IsMember({"auto", "bar", "lines", "none"}));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : EXIT_REFUSED;
    }

    FreeImage_Initialise(FALSE);
    // Standard output carries the data of --dry-run and the summary.
    CJpegHeaderReader::setDiagnosticsStream(stderr);
    int status = EXIT_ALL_WRITTEN;
    try {
        CJobSettings job = jobFrom(o);
        unsigned shardIndex = 0, shardCount = 1;
        if (o.shard) {
            const auto slash = o.shard->find('/');
            if (slash == std::string::npos) throw Refusal{"--shard takes I/N, e.g. 0/4"};
            const long long i = parseInteger(o.shard->substr(0, slash), "--shard");
            const long long n = parseInteger(o.shard->substr(slash + 1), "--shard");
            if (n < 1 || i < 0 || i >= n) throw Refusal{"--shard I/N needs 0 <= I < N"};
            shardIndex = unsigned(i);
            shardCount = unsigned(n);
        }
        setResamplerThreads(o.threads);

        std::vector<CImageFile> images;
        for (CImageFile& image : scanImages(job.inputDirectory, job.recursiveSearch))
            if (unsigned(image.listIndex) % shardCount == shardIndex) images.push_back(std::move(image));

        if (o.dryRun) {
            dryRun(job, images);
        } else if (images.empty()) {
            std::fprintf(stderr, "%s\n", NO_IMAGE_TEXT);
        } else {
            ProgressStyle style = ProgressStyle::Lines;
            if (o.progress == "none") style = ProgressStyle::None;
            if (o.progress == "bar" || (o.progress == "auto" && ::isatty(STDERR_FILENO))) style = ProgressStyle::Bar;
            status = runBatch(job, std::move(images), style);
        }
    } catch (const Refusal& refusal) {
        std::fprintf(stderr, "quorvex-batch: %s\n", refusal.text.c_str());
        status = EXIT_REFUSED;
    }
    FreeImage_DeInitialise();
    return status;
}
