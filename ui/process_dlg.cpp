/*
 * Shows a batch run's progress. The run's messages reach handleMessage through the
 * CWidgetMessageTarget made in the constructor. handleMessage sets the progress bar on a 0 to 1000
 * scale, counts images and time left, and fits the file, target and sizes lines into their labels.
 * The dialog ends through done(), either by Stop or by the run's done message, and done() first
 * closes the target so later messages go nowhere.
 */
#include "ui/process_dlg.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>

#include "ui/text_fit.h"

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

CProcessDlg::CProcessDlg(QWidget* parent) : CTemplateDialog(PROCESSING_TEMPLATE, parent) {
    target_ = std::make_unique<CWidgetMessageTarget>(
        this, [this](unsigned m, WPARAM w, LPARAM l) { return handleMessage(m, w, l); });
    connect(controlAs<QPushButton>(ProcessingCtl::STOP), &QPushButton::clicked, this,
            [this] { done(QDialog::Accepted); });
    // Deep folders make long lines: each line has the two text rows its place gives it.
    for (int id : {ProcessingCtl::FILE_LINE, ProcessingCtl::TARGET_LINE, ProcessingCtl::SIZES_LINE})
        controlAs<QLabel>(id)->setWordWrap(false);
    auto* bar = controlAs<QProgressBar>(ProcessingCtl::PROGRESS);
    bar->setAlignment(Qt::AlignCenter);
    // The timer starts on the first call, so times count from the first progress shown.
    clock = [timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid()) timer->start();
        return timer->elapsed();
    };
}

// Closed here too, for a dialog destroyed without done().
CProcessDlg::~CProcessDlg() { target_->close(); }

void CProcessDlg::setMethodText(const std::string& text) { methodText_ = text; }

void CProcessDlg::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        setLine(ProcessingCtl::FILE_LINE, QStringLiteral("Processing ...\n"));
        setLine(ProcessingCtl::TARGET_LINE, QString());
        setLine(ProcessingCtl::SIZES_LINE, QString());
        controlAs<QLabel>(ProcessingCtl::METHOD_LINE)->setText(QString::fromLocal8Bit(methodText_));
        controlAs<QProgressBar>(ProcessingCtl::PROGRESS)->setRange(0, 1000);
        controlAs<QProgressBar>(ProcessingCtl::PROGRESS)->setValue(0);
    }
    CTemplateDialog::showEvent(event);
    if (onShown) onShown();
}

// The title bar's close does nothing; the dialog ends through done().
void CProcessDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

void CProcessDlg::done(int result) {
    // From now on the run's messages go nowhere and never wait.
    target_->close();
    CTemplateDialog::done(result);
}

int CProcessDlg::progressPosition() const {
    return controlAs<QProgressBar>(ProcessingCtl::PROGRESS)->value();
}

QString CProcessDlg::lineText(int id) const { return control(id)->property("fullText").toString(); }

void CProcessDlg::setLine(int id, const QString& text) {
    auto* label = controlAs<QLabel>(id);
    label->setProperty("fullText", text);
    const QFontMetrics metrics(label->font());
    // Rows come from the label's height: 32 pixels with a 16-pixel line spacing gives 2, and a
    // height rounding to 0 still gives 1.
    const int rows = std::max(1, int(std::lround(double(label->height()) / metrics.lineSpacing())));
    const QString fitted = fitIntoLines(text, metrics, label->contentsRect().width(), rows);
    label->setText(fitted);
    // The tooltip carries the full text only when it had to be shortened.
    label->setToolTip(fitted == text ? QString() : text);
}

QString CProcessDlg::progressText() const {
    auto* bar = controlAs<QProgressBar>(ProcessingCtl::PROGRESS);
    return bar->isTextVisible() ? bar->format() : QString();
}

void CProcessDlg::showProgress(double fraction) {
    // The image that begins is image k of n, and the run sends k / n.
    if (imageCount_ <= 0 && fraction > 0) imageCount_ = int(std::lround(1.0 / fraction));
    if (imageCount_ <= 0) return;
    const int n = imageCount_;
    const int k = std::clamp(int(std::lround(fraction * n)), 1, n);
    const qint64 now = clock();
    qint64 left = -1;
    // Time is counted from image 1; at image k, k - 1 images took the elapsed time and n - k + 1
    // remain. Example: n 8, k 3 and 20000 ms since image 1 give 20000 x 6 / 2 = 60000 ms; -1 means
    // not yet known.
    if (k == 1 || firstImageAt_ < 0)
        firstImageAt_ = now;
    else
        left = (now - firstImageAt_) * (n - k + 1) / (k - 1);  // the pace of the images done so far
    auto* bar = controlAs<QProgressBar>(ProcessingCtl::PROGRESS);
    bar->setFormat(progressCountText(k, n, left));
    bar->setTextVisible(true);
}

LRESULT CProcessDlg::handleMessage(unsigned message, WPARAM wParam, LPARAM) {
    // For text messages wParam holds the address of a std::string; for progress, the address of a
    // double.
    auto text = [&] { return QString::fromLocal8Bit(*reinterpret_cast<const std::string*>(wParam)); };
    switch (message) {
        case platform::WM_PROCESS_PROGRESS: {
            const double fraction = *reinterpret_cast<const double*>(wParam);
            // Rounded to the bar's 0 to 1000 scale and capped: 0.4996 gives 500.
            int position = int(fraction * 1000 + 0.5);
            if (position > 1000) position = 1000;
            controlAs<QProgressBar>(ProcessingCtl::PROGRESS)->setValue(position);
            showProgress(fraction);
            break;
        }
        case platform::WM_PROCESS_DONE: done(QDialog::Accepted); break;
        case platform::WM_PROCESS_FILE:
            setLine(ProcessingCtl::FILE_LINE, text());
            break;
        case platform::WM_PROCESS_TARGET:
            setLine(ProcessingCtl::TARGET_LINE, text());
            break;
        case platform::WM_PROCESS_SIZES:
            setLine(ProcessingCtl::SIZES_LINE, text());
            break;
        default: break;
    }
    return 0;
}
