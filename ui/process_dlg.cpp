#include "ui/process_dlg.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

CProcessDlg::CProcessDlg(QWidget* parent) : CTemplateDialog(135, parent) {
    target_ = std::make_unique<CWidgetMessageTarget>(
        this, [this](unsigned m, WPARAM w, LPARAM l) { return handleMessage(m, w, l); });
    connect(controlAs<QPushButton>(1049), &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

CProcessDlg::~CProcessDlg() { target_->close(); }

void CProcessDlg::setMethodText(const std::string& text) { methodText_ = text; }

void CProcessDlg::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        controlAs<QLabel>(1048)->setText(QStringLiteral("Processing ...\n"));
        controlAs<QLabel>(1050)->clear();
        controlAs<QLabel>(1051)->clear();
        controlAs<QLabel>(1095)->setText(QString::fromLocal8Bit(methodText_));
        controlAs<QProgressBar>(1047)->setRange(0, 1000);
        controlAs<QProgressBar>(1047)->setValue(0);
    }
    CTemplateDialog::showEvent(event);
    if (onShown) onShown();
}

void CProcessDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

void CProcessDlg::done(int result) {
    // From now on the run's messages go nowhere and never wait.
    target_->close();
    CTemplateDialog::done(result);
}

int CProcessDlg::progressPosition() const { return controlAs<QProgressBar>(1047)->value(); }

LRESULT CProcessDlg::handleMessage(unsigned message, WPARAM wParam, LPARAM) {
    auto text = [&] { return QString::fromLocal8Bit(*reinterpret_cast<const std::string*>(wParam)); };
    switch (message) {
        case platform::WM_PROCESS_PROGRESS: {
            const double fraction = *reinterpret_cast<const double*>(wParam);
            int position = int(fraction * 1000 + 0.5);
            if (position > 1000) position = 1000;
            controlAs<QProgressBar>(1047)->setValue(position);
            break;
        }
        case platform::WM_PROCESS_DONE: done(QDialog::Accepted); break;
        case platform::WM_PROCESS_FILE: controlAs<QLabel>(1048)->setText(text()); break;
        case platform::WM_PROCESS_TARGET: controlAs<QLabel>(1050)->setText(text()); break;
        case platform::WM_PROCESS_SIZES: controlAs<QLabel>(1051)->setText(text()); break;
        default: break;
    }
    return 0;
}
