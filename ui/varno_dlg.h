// The main window: folders, the image list with sizes and new sizes, the preview of the
// selected image, the geometry, method, quality and suffix, and the batch run.
#pragma once

#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "core/analysing_thread.h"
#include "core/job_settings.h"
#include "core/processing_thread.h"
#include "ui/resize_ctrl.h"
#include "ui/template_dialog.h"
#include "ui/widget_messages.h"

class CImagePreview;
class CImageListModel;
class CProcessDlg;
class CUpDown;
class QTreeView;

class CvarnoDlg : public CTemplateDialog, public CAnalysingOwner, public CProcessingOwner {
    Q_OBJECT
public:
    explicit CvarnoDlg(QWidget* parent = nullptr);
    ~CvarnoDlg() override;

    // What the workers see.
    std::vector<CImageFile>& imageList() override { return images; }
    const std::vector<CImageFile>& imageList() const override { return images; }
    platform::MessageTarget* ownerWindow() override { return target_.get(); }
    const CJobSettings& jobSettings() const override { return job; }
    platform::MessageTarget* processingWindow() const override { return processWindow_.load(); }
    CRunObserver* runObserver() const override { return &outcomes_; }
    const CFolderIds* inputFolders() const override { return &inputFolders_; }

    // Handlers, public so that tests can drive them as the controls do.
    void OnChooseInputDirectory();
    void OnChooseOutputDirectory();
    void OnRecursiveSearchClicked();
    void OnAppendTextKillFocus();
    void OnJpegQualityKillFocus();
    void OnResizeDimensions();
    void OnResizeMethod();
    void OnStartProcessing();
    void OnInfo();
    void OnQuit();
    void OnCancel();
    platform::LRESULT OnImageAnalysed(platform::WPARAM row);
    void OnImageListItemChanged(int row);

    // The list and preview panes.
    void setupLayout();
    void OnTogglePreview();
    platform::LRESULT OnSplitterMoved(int distance);
    void moveSplitter(int d);
    void offsetControl(QWidget* control, int dx, int dy, int dw, int dh);
    void registerPaneControls(int listShare, int previewShare);
    static constexpr int SPLIT_SHARE = 50;
    CResizeCtrl layout;
    bool previewShown = true;
    double paneRatio = 0.0;
    QRect initialWindowRect;

    void rescanImages();
    void recomputeNewSizes();
    void loadSettings();
    void saveSettings();

    CImageListModel* listModel() const { return model_; }
    QTreeView* listView() const;
    CImagePreview* preview() const;
    CUpDown* qualitySpin() const;
    // The open processing dialog while a run is on, for tests.
    CProcessDlg* processDialog() const { return processDialog_; }

    CJobSettings job;
    std::vector<CImageFile> images;
    CAnalysingThread analysisThread;
    CProcessingThread processingThread;
    int recomputeTimer = 0;

    // Dialogs that other code runs modally on our behalf, for tests: they may answer them.
    std::function<void(QDialog&)> beforeModal;

protected:
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override { OnCancel(); }
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam);
    // Waits for a worker while the window keeps painting and a message box that the
    // worker shows can still be answered.
    void stopWorker(CMyThread& thread);
    bool readQualityFromEdit();  // the data exchange of the quality edit
    void stopBothAndEnd(bool save);
    int runModal(QDialog& dialog);

    // Collects what became of each image of the current run, from the run's thread.
    class COutcomeList : public CRunObserver {
    public:
        void imageDone(const CImageOutcome& outcome) override;
        std::vector<CImageOutcome> take();

    private:
        std::mutex mutex_;
        std::vector<CImageOutcome> outcomes_;
    };
    // After a run: one box that names the images not written, grouped by reason.
    void reportNotWritten(const std::vector<CImageOutcome>& outcomes);

    mutable COutcomeList outcomes_;
    // The folders of the last scan, by identity.
    CFolderIds inputFolders_;
    // Set while a field's check shows its message, so the focus that the box takes does
    // not fire the same check a second time.
    bool checkingField_ = false;
    std::unique_ptr<CWidgetMessageTarget> target_;
    CImageListModel* model_ = nullptr;
    CProcessDlg* processDialog_ = nullptr;
    std::atomic<platform::MessageTarget*> processWindow_{nullptr};
    bool ending_ = false;
};

// The main window's caption and the application name of message boxes.
inline constexpr const char* APPLICATION_NAME = "Quorvex";
