/*
 * Escapes text for standard error and for the tab-separated report, and implements Terminal, which
 * receives the run's messages and per-image outcomes. The run calls imageDone for each image; it
 * counts the outcome, appends and flushes a report line, and draws progress. post marks the end on
 * WM_PROCESS_DONE and wakes waitDone. The counters, done_ and the bar state are shared between
 * these calls and guarded by mutex_. The constructor writes the report header, and runEnded clears
 * the bar.
 */
#include "cli/terminal.h"

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0.
size_t utf8Length(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    size_t n = 0;
    unsigned min = 0;
    // Lead bytes C2 to DF start 2 bytes, E0 to EF start 3, and F0 to F4 start 4; C0, C1 and F5
    // upward are never accepted as leads. min is the smallest code point each length may encode,
    // so an overlong form such as E0 80 80, which decodes to 0, is rejected.
    if (c >= 0xC2 && c <= 0xDF) n = 2, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, min = 0x10000;
    else return 0;
    if (i + n > text.size()) return 0;
    // The lead byte keeps its low 7-n bits (0x1F for two bytes), and each continuation byte adds 6
    // bits. "é", C3 A9, decodes to (0x03 << 6) | 0x29 = 0xE9.
    unsigned code = c & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Values above 0x10FFFF and the surrogates D800 to DFFF are not characters.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code >= 0x80 && code <= 0x9F) return 0;  // C1 controls: escaped like C0
    return n;
}

std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// What a written image's line and report add: damaged, not enlarged, metadata not kept.
std::string writtenNote(const CImageOutcome& o) {
    std::string note;
    // Parts are joined with "; ", as in "damaged; not enlarged".
    auto add = [&](const std::string& part) { note += (note.empty() ? "" : "; ") + part; };
    if (o.damaged) add(reasonText(COutcomeReason::Damaged));
    if (o.notEnlarged) add("not enlarged");
    if (!o.metadataNote.empty()) add("metadata not kept: " + o.metadataNote);
    return note;
}

}  // namespace

std::string escapeText(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Printable ASCII is copied, and a backslash is doubled so that each backslash in the
        // output begins an escape.
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\') out += '\\';
            out += char(c);
            ++i;
        } else if (c == '\t' || c == '\n' || c == '\r') {
            out += '\\';
            out += c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
            ++i;
        } else if (const size_t n = c >= 0x80 ? utf8Length(text, i) : 0) {
            out.append(text, i, n);
            i += n;
        } else if (c == 0xC2 && i + 1 < text.size()) {
            // An encoded C1 control: escape both bytes so that no terminal takes it.
            for (size_t k = 0; k < 2; ++k) {
                const unsigned char b = static_cast<unsigned char>(text[i + k]);
                out += "\\x";
                out += digits[b >> 4];
                out += digits[b & 15];
            }
            i += 2;
        } else {
            // Any other byte, such as ESC 0x1B, becomes "\x1b" in lowercase hex, one escape per
            // byte.
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
            ++i;
        }
    }
    return out;
}

void writeReportHeader(std::FILE* report) {
    std::fputs("path\toutcome\treason\twidth\theight\tnew_width\tnew_height\ttarget\n", report);
}

std::string reportLine(const CImageFile& image, const CImageOutcome& o) {
    std::string reason = reasonText(o.reason);
    // For a written image, the reason column holds its notes instead of the reason text, and any
    // detail follows after ": ". All three text columns are escaped, so no field can add a tab or
    // a line break and shift the eight header columns.
    if (o.kind == COutcomeKind::Written) reason = writtenNote(o);
    if (!o.detail.empty()) reason += (reason.empty() ? "" : ": ") + o.detail;
    return escapeText(image.relativePath) + '\t' + kindText(o.kind) + '\t' + escapeText(reason) + '\t' +
           std::to_string(o.width) + '\t' + std::to_string(o.height) + '\t' + std::to_string(o.newWidth) + '\t' +
           std::to_string(o.newHeight) + '\t' + escapeText(o.target) + '\n';
}

Terminal::Terminal(const std::vector<CImageFile>& images, ProgressStyle style, std::FILE* report)
    : images_(images), style_(style), report_(report) {
    // The header goes out at construction, before any imageDone can write a line.
    if (report_) writeReportHeader(report_);
}

void Terminal::post(unsigned message, platform::WPARAM, platform::LPARAM) {
    // Other messages are ignored. done_ is set under the lock, so the predicate in waitDone sees
    // it.
    if (message != platform::WM_PROCESS_DONE) return;
    std::lock_guard lock(mutex_);
    done_ = true;
    finished_.notify_all();
}

void Terminal::imageDone(const CImageOutcome& outcome) {
    std::lock_guard lock(mutex_);
    switch (outcome.kind) {
        case COutcomeKind::Written: ++written; break;
        case COutcomeKind::Skipped:
            ++skipped;
            if (outcome.reason == COutcomeReason::UpToDate) ++upToDate;
            break;
        case COutcomeKind::Failed: ++failed; break;
        case COutcomeKind::NotReached: ++notReached; break;
    }
    // An outcome whose index is outside the list is still counted, but it gets no report line and
    // is drawn with an empty path.
    if (report_ && outcome.index < images_.size()) {
        // Line by line, so that a run ended by a signal leaves the report of what it did.
        std::fputs(reportLine(images_[outcome.index], outcome).c_str(), report_);
        std::fflush(report_);
    }
    // NotReached outcomes are counted and reported but do not move the progress.
    if (outcome.kind != COutcomeKind::NotReached) draw(outcome);
}

void Terminal::draw(const CImageOutcome& o) {
    // Images that were not reached are left out of handled, so the bar can stop short of the
    // total.
    const size_t handled = written + skipped + failed;
    const size_t total = images_.size();
    const std::string path = o.index < images_.size() ? escapeText(images_[o.index].fullPath) : std::string();
    std::string why = reasonText(o.reason);
    if (o.kind == COutcomeKind::Written) {
        why = writtenNote(o);
        if (o.damaged) why += ", written as asked";
    }
    if (!o.detail.empty()) why += (why.empty() ? "" : ": ") + escapeText(o.detail);
    // A skip because the output is up to date is not a problem; a damaged image that was written
    // is.
    const bool problem = (o.kind != COutcomeKind::Written && o.reason != COutcomeReason::UpToDate) || o.damaged;

    if (style_ == ProgressStyle::Lines) {
        std::string line = std::to_string(handled) + "/" + std::to_string(total) + " " + kindText(o.kind) + ": " + path;
        if (o.kind == COutcomeKind::Written) line += " (" + sizeText(o.width, o.height) + " -> " + sizeText(o.newWidth, o.newHeight) + ")";
        if (!why.empty()) line += " (" + why + ")";
        std::fprintf(stderr, "%s\n", line.c_str());
    } else {
        // Failures always show; skips unless progress is off.
        if (problem && (o.kind == COutcomeKind::Failed || style_ != ProgressStyle::None)) {
            // The bar is erased first, so the message starts on a clean line; the bar is then
            // redrawn below it.
            clearBar();
            std::fprintf(stderr, "%s: %s (%s)\n", o.damaged && o.kind == COutcomeKind::Written ? "damaged" : kindText(o.kind),
                         path.c_str(), why.c_str());
        }
        if (style_ == ProgressStyle::Bar) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
            const double rate = seconds > 0 ? handled / seconds : 0;
            const int width = 30;
            // With 20 images and 7 handled, 30 * 7 / 20 gives 10 '#'. An empty list shows a full
            // bar.
            const int filled = total ? int(width * handled / total) : width;
            // The time left is the remaining count divided by the rate: 20 left at 4 img/s is 5
            // seconds, printed 0:05.
            const double left = rate > 0 ? (total - handled) / rate : 0;
            std::fprintf(stderr, "\r[%-*s] %zu/%zu  %.1f img/s  %d:%02d left ", width,
                         std::string(size_t(filled), '#').c_str(), handled, total, rate, int(left) / 60,
                         int(left) % 60);
            barShown_ = true;
        }
    }
    std::fflush(stderr);
}

bool Terminal::waitDone(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate gives the right answer both after a post that came before the wait and after a
    // spurious wake-up.
    return finished_.wait_for(lock, timeout, [&] { return done_; });
}

void Terminal::runEnded() {
    std::lock_guard lock(mutex_);
    // It takes the same lock as imageDone, so clearing the bar cannot interleave with a draw.
    clearBar();
    if (report_) std::fflush(report_);
}

void Terminal::clearBar() {
    if (!barShown_) return;
    // "\r" returns to the start of the line and ESC [K erases to its end, which removes the bar.
    std::fprintf(stderr, "\r\033[K");
    barShown_ = false;
}
