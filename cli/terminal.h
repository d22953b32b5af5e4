// What quorvex-batch prints: every file name escaped so that no byte of it can act on
// the terminal, a progress bar or one line per image, and the report file.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "core/image_file.h"
#include "core/outcome.h"
#include "platform/message_box.h"
#include "platform/messages.h"

// Backslash, tab, newline and carriage return as \\, \t, \n, \r; every other control
// character (C0, DEL, C1) and every byte that is not valid UTF-8 as \xHH. The result
// is one line without tabs, safe to print and to split on tabs.
std::string escapeText(const std::string& text);

enum class ProgressStyle { Bar, Lines, None };

// The run's window, message box sink and observer in one: counts the outcomes, draws
// progress on standard error and writes the report.
class Terminal : public platform::MessageTarget, public platform::MessageBoxSink, public CRunObserver {
public:
    Terminal(const std::vector<CImageFile>& images, ProgressStyle style, std::FILE* report);

    void post(unsigned message, platform::WPARAM, platform::LPARAM) override;
    platform::LRESULT send(unsigned, platform::WPARAM, platform::LPARAM) override { return 0; }
    // The run's message boxes say what the outcomes say; the outcomes are printed instead.
    void show(const std::string&) override {}
    void imageDone(const CImageOutcome& outcome) override;

    // Waits for the end of the run, at most the timeout; true once it has ended.
    bool waitDone(std::chrono::milliseconds timeout);
    // Once the run has ended: clears the bar.
    void runEnded();

    size_t written = 0, skipped = 0, failed = 0, notReached = 0;
    size_t upToDate = 0;  // among the skipped

private:
    void draw(const CImageOutcome& outcome);
    void clearBar();

    std::mutex mutex_;
    std::condition_variable finished_;
    const std::vector<CImageFile>& images_;
    const ProgressStyle style_;
    std::FILE* const report_;
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    bool done_ = false;
    bool barShown_ = false;
};

// The report's header line and one line per image.
void writeReportHeader(std::FILE* report);
std::string reportLine(const CImageFile& image, const CImageOutcome& outcome);
