/*
 * Turns the parsed command line into a job settings object, or into a Refusal before anything is
 * written. addOptions binds each option to a field of Options through CLI11. After parsing,
 * jobFrom starts from default settings, or from stored ones on request, and applies the geometry
 * and the other options through the strict parsers in the anonymous namespace. It checks ranges
 * and directories last. shardFrom separately turns --shard into an (I, N) pair, and every problem
 * is reported by throwing Refusal with a message for the user.
 */
#include "cli/options.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/settings_store.h"
#include "core/validation.h"
#include "resample/methods.h"

namespace {

// Parses the whole of text as a finite double and names what in the refusal. std::stod stops at
// the first character it cannot use, so the count of characters used must equal the length:
// "12abc" uses 2 of 5 and is refused. So are "inf" and "nan", which parse but are not finite.
double parseNumber(const std::string& text, const std::string& what) {
    size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        // A malformed or out-of-range value makes std::stod throw; zeroing used turns that into
        // the same refusal as text that is not a number.
        used = 0;
    }
    if (used == 0 || used != text.size() || !std::isfinite(value)) throw Refusal{"Not a number for " + what + ": " + text};
    return value;
}

// The same whole-string rule for integers: "3.5" stops after "3", uses 1 of 3 characters and is
// refused. A value beyond long long makes std::stoll throw and is refused too.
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
    // A trailing '%' marks percent; anything else is a factor multiplied by 100, so "50%" and
    // "0.5" both give 50. A lone "%" leaves an empty string, which parseNumber refuses.
    const bool percent = !text.empty() && text.back() == '%';
    const double value = parseNumber(percent ? text.substr(0, text.size() - 1) : text, "a ratio");
    const double inPercent = percent ? value : value * 100.0;
    if (!ratioPercentInRange(inPercent)) throw Refusal{RATIO_RANGE_TEXT};
    return inPercent;
}

std::pair<std::string, std::string> splitPair(const std::string& text, const std::string& what) {
    // Splits at the first 'x' or 'X', so "1024x768" gives "1024" and "768", and "0.5x0.25" gives
    // "0.5" and "0.25". Neither side is checked here; each caller parses both.
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) throw Refusal{"Expected AxB for " + what + ": " + text};
    return {text.substr(0, x), text.substr(x + 1)};
}

// Returns the index of the standard size whose width and height both equal WxH, for the setters
// that take a standard index. Any other pair is refused with the list of sizes.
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
    // A name or its index in decimal is accepted, so "bicubic" and "4" both give 4. "04" matches
    // neither, because std::to_string(4) is "4".
    for (int i = 0; i < METHOD_COUNT; ++i)
        if (text == names[i] || text == std::to_string(i)) return i;
    throw Refusal{"Unknown method: " + text +
                  " (nearest, bilinear, biquadratic, biquadratic-sharp, bicubic, bicubic-sharp or 0-5)"};
}

std::string absolute(const std::string& path) {
    // Absolute paths and the empty path pass through unchanged, so the empty checks in jobFrom
    // still see an empty directory. Relative paths are joined to the current directory and
    // normalised lexically: "out/../x" under /tmp becomes /tmp/x. An error reading the current
    // directory is ignored.
    if (path.empty() || path.front() == '/') return path;
    std::error_code ignored;
    return (std::filesystem::current_path(ignored) / path).lexically_normal().string();
}

bool readableDirectory(const std::string& path) {
    std::error_code error;
    // The directory counts as readable when an iterator on it can be opened; no entry is read.
    std::filesystem::directory_iterator it(path, error);
    return !error;
}

}  // namespace

// Options are only bound here; their values are checked in jobFrom and shardFrom after CLI11 has
// parsed them.
void addOptions(CLI::App& app, Options& o) {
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
    geometry->add_option("--box", o.box, "Largest size in proportion that fits any box WxH (1..10000 each way)");
    // This allows no geometry option at all; jobFrom then relies on the stored or default resize
    // and refuses when that defines none.
    geometry->require_option(0, 1);

    app.add_option("--method", o.method,
                   "nearest, bilinear, biquadratic, biquadratic-sharp, bicubic or bicubic-sharp (or 0-5)");
    app.add_option("--quality", o.quality,
                   "JPEG quality of the outputs, 1 to 100 (default " + std::to_string(DEFAULT_QUALITY) + ")");
    app.add_option("--append", o.append, "Text inserted before each output file's extension ([-_0-9a-zA-Z])");
    auto* recursive = app.add_flag("--recursive", o.recursive, "Also resize the images of sub-folders (the default)");
    // excludes makes CLI11 reject the two flags together. With neither flag, jobFrom keeps the
    // recursion of the stored or default settings.
    app.add_flag("--no-recursive", o.noRecursive, "Only the images directly in INPUT_DIR")->excludes(recursive);
    app.add_flag("--use-settings", o.useSettings, "Start from the settings the window saved, then apply these options");
    app.add_flag("--dry-run", o.dryRun,
                 "Write nothing; print per image: relative path, width, height, new width, new height, output "
                 "path (tab-separated; tab, newline and backslash escaped as \\t, \\n, \\\\)");
    app.add_option("--shard", o.shard, "I/N: only the images whose list index modulo N is I");
    app.add_option("--threads", o.threads, "Threads for resampling (default: one per core)");
    app.add_option("--max-megapixels", o.maxMegapixels,
                   "Skip images whose header declares more pixels than this, in millions (default 500)");
    app.add_flag("--write-damaged", o.writeDamaged,
                 "Also write images whose data is cut short or corrupt (still reported as damaged)");
    app.add_flag("--shrink-only", o.shrinkOnly,
                 "Never enlarge: an image the geometry would make larger is written at its own size");
    app.add_option("--orientation", o.orientation,
                   "apply (the default: outputs upright, sizes as displayed) or ignore (as stored)")
        ->check(CLI::IsMember({"apply", "ignore"}));
    app.add_option("--metadata", o.metadata,
                   "What outputs keep of their source: profile (the default: the ICC colour profile), all (EXIF, "
                   "XMP, IPTC, comment and profile; no thumbnail) or none")
        ->check(CLI::IsMember({"none", "profile", "all"}));
    app.add_flag("--skip-existing", o.skipExisting,
                 "Skip an image whose output exists and is not older than it (incremental runs)");
    app.add_flag("--fast-decode", o.fastDecode,
                 "Decode large photos shrunk by 1/2, 1/4 or 1/8 (keeping twice the new size), then resample "
                 "exactly: much faster, not the reference's bytes");
    app.add_flag("--no-look-ahead", o.noLookAhead,
                 "Decode each image only when its turn comes (the same bytes, slower; for measurements)");
    app.add_option("--progress", o.progress,
                   "auto, bar, lines (one line per image with its outcome) or none (default auto: a bar on a "
                   "terminal)")
        ->check(CLI::IsMember({"auto", "bar", "lines", "none"}));
    app.add_option("--report", o.report, "Write a tab-separated report of every image to this file");
}

CJobSettings jobFrom(const Options& o) {
    // The default quality is set before loading, so a stored quality replaces it when one is
    // loaded.
    CStoredSettings stored;
    stored.job.jpegQuality = DEFAULT_QUALITY;
    if (o.useSettings) {
        CSettingsLoad report;
        loadSettings(stored, &report);
        // A load problem is only printed as a notice, and the job is built from whatever was
        // loaded.
        const std::string notice = settingsLoadNotice(report);
        if (!notice.empty()) std::fprintf(stderr, "quorvex-batch: %s\n", notice.c_str());
    }
    CJobSettings job = stored.job;

    // Both directories are made absolute before the equality and containment checks at the end.
    job.inputDirectory = absolute(o.input);
    job.outputDirectory = absolute(o.output);

    // addOptions lets at most one geometry option through, so at most one of the setters below
    // runs. Without one, the resize from stored.job stays as it is.
    CResizeObj& r = job.resize;
    // The ratio comes back in percent and the setter takes a factor: "50%" gives 50, then 0.5.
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
    // With --box the box decides the output size, so the resize object's type and parameters are
    // not checked.
    if (o.box) {
        const auto [ws, hs] = splitPair(*o.box, "--box");
        const long long w = parseInteger(ws, "--box"), h = parseInteger(hs, "--box");
        if (!sizeInRange(w) || !sizeInRange(h)) throw Refusal{"--box takes WxH, each between 1 and 10000"};
        job.box = {int(w), int(h)};
    } else {
        // Without a box the resize must have a type in [0, UNDEFINED), and resizeParameterProblem
        // must return no message.
        job.box = {0, 0};
        if (r.type < 0 || r.type >= CResizeObj::UNDEFINED) throw Refusal{NO_GEOMETRY_TEXT};
        if (const char* problem = resizeParameterProblem(r)) throw Refusal{problem};
    }

    if (o.method) job.method = methodCode(*o.method);
    // An out-of-range method falls back to 0, nearest, rather than being refused, unlike the
    // quality just below.
    if (!methodInRange(job.method)) job.method = 0;
    if (o.quality) job.jpegQuality = *o.quality;
    if (!qualityInRange(job.jpegQuality)) throw Refusal{"The JPEG quality must be between 1 and 100"};
    if (o.append) job.textToAppend = *o.append;
    if (!isValidAppendText(job.textToAppend)) throw Refusal{APPEND_TEXT_RULE};
    if (o.maxMegapixels) {
        if (!maxMegapixelsInRange(*o.maxMegapixels)) throw Refusal{"--max-megapixels must be at least 1"};
        job.maxMegapixels = *o.maxMegapixels;
    }
    // Flags can only switch these on; an unset flag leaves the stored value, so --use-settings can
    // bring in a stored true.
    if (o.writeDamaged) job.writeDamaged = true;
    if (o.fastDecode) job.fastDecode = true;
    if (o.shrinkOnly) job.shrinkOnly = true;
    if (o.skipExisting) job.skipExisting = true;
    if (o.orientation) job.applyOrientation = *o.orientation == "apply";
    if (o.metadata) parseMetadataMode(*o.metadata, job.metadata);
    if (o.noLookAhead) job.lookAhead = false;
    // The two recursion flags exclude each other, so at most one of these assignments runs.
    if (o.recursive) job.recursiveSearch = true;
    if (o.noRecursive) job.recursiveSearch = false;

    // Directory checks come after every option has parsed, so a bad option is reported even when
    // the directories are also wrong.
    if (job.inputDirectory.empty()) throw Refusal{NO_INPUT_TEXT};
    if (job.outputDirectory.empty()) throw Refusal{NO_OUTPUT_TEXT};
    if (!readableDirectory(job.inputDirectory))
        throw Refusal{"The input directory cannot be read: " + job.inputDirectory};
    // Output equal to input is always refused; output inside input is refused only when recursion
    // is on.
    if (sameDirectory(job.outputDirectory, job.inputDirectory)) throw Refusal{SAME_OUTPUT_TEXT};
    if (job.recursiveSearch && directoryWithin(job.outputDirectory, job.inputDirectory))
        throw Refusal{"The output directory is inside the input directory: with recursion on, the resized images "
                      "would be listed as input next time. Choose another output directory or --no-recursive"};
    return job;
}

std::pair<unsigned, unsigned> shardFrom(const Options& o) {
    // Without --shard every image falls in shard 0 of 1.
    if (!o.shard) return {0, 1};
    const auto slash = o.shard->find('/');
    if (slash == std::string::npos) throw Refusal{"--shard takes I/N, e.g. 0/4"};
    const long long i = parseInteger(o.shard->substr(0, slash), "--shard");
    const long long n = parseInteger(o.shard->substr(slash + 1), "--shard");
    // "1/4" gives (1, 4), while "4/4" fails I < N. The upper bound keeps N within 32 bits, as the
    // refusal says.
    if (n < 1 || i < 0 || i >= n || n > 0xFFFFFFFFLL) throw Refusal{"--shard I/N needs 0 <= I < N < 2^32"};
    return {unsigned(i), unsigned(n)};
}
