// The batch run: every listed image is decoded, resized with the job's geometry and
// method, and written as a JPEG below the output directory, mirroring the input tree.
// Progress goes to the processing dialog's window as messages; what became of each
// image goes to the run's observer as data.
#pragma once

#include <string>
#include <vector>

#include "core/image_file.h"
#include "core/image_scan.h"
#include "core/job_settings.h"
#include "core/my_thread.h"
#include "core/outcome.h"
#include "platform/messages.h"

// What the run sees of the window that started it.
class CProcessingOwner {
public:
    virtual ~CProcessingOwner() = default;
    // Neither changes during a run.
    virtual const std::vector<CImageFile>& imageList() const = 0;
    virtual const CJobSettings& jobSettings() const = 0;
    // The current processing dialog's window; null until it exists. Called from the worker.
    virtual platform::MessageTarget* processingWindow() const = 0;
    // The files that the run must never write over: the whole list that was scanned,
    // also when only a share of it is processed.
    virtual const std::vector<CImageFile>& originalImages() const { return imageList(); }
    // The folders of the input tree, by identity, when the scan gave them: nothing is
    // written into one (without them, the folders of the originals are used).
    virtual const CFolderIds* inputFolders() const { return nullptr; }
    // Told what became of each image, on the run's thread; may be null.
    virtual CRunObserver* runObserver() const { return nullptr; }
};

class CProcessingThread : public CMyThread {
public:
    ~CProcessingThread() override { finish(); }
    void start(CProcessingOwner* owner) { CMyThread::start(owner); }

    // The body of the run, public so that it can also be driven on the caller's thread.
    // Returns 0, or -10 when the processing window did not appear within a second.
    int run() override;

    static constexpr int NO_WINDOW = -10;

private:
    // Buffers whose addresses the sent messages carry; rewritten only after a send returns.
    double progress_ = 0.0;
    std::string fileLine_;
    std::string targetLine_;
    std::string sizesLine_;
};

// The output file of an image: the relative path joined to the output directory,
// with the text inserted before the extension.
std::string targetPathFor(const CImageFile& image, const CJobSettings& settings);

// Whether the target stays below the output directory as written: no "." or ".."
// component after the output directory (a hostile text to append could climb out).
bool targetStaysInside(const CImageFile& image, const CJobSettings& settings);

class COriginalFiles;

// Why nothing may be written into the target's folder (outside the output folder, into
// the input tree), or None; decided by identity on what exists now, as the run decides.
COutcomeReason targetFolderProblem(const std::string& target, const CJobSettings& settings,
                                   const COriginalFiles& originals, bool outputInInput);

// Whether the output folder lies in the input tree (among the scanned folders when they
// are given, else below the input folder).
bool outputInsideInput(const CJobSettings& settings, const CFolderIds* inputFolders);

// Whether the output at target exists and is not older than the image at source.
bool upToDate(const std::string& source, const std::string& target);
