// The processing dialog: progress of a run, its three lines per image and the method.
// "Stop process" or WM_PROCESS_DONE close it; Escape and the close box do not.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "ui/template_dialog.h"
#include "ui/widget_messages.h"

class CProcessDlg : public CTemplateDialog {
    Q_OBJECT
public:
    explicit CProcessDlg(QWidget* parent = nullptr);
    ~CProcessDlg() override;

    void setMethodText(const std::string& text);
    // The number of images of the run, for the "k of n" text of the bar. Without it the
    // number is read from the first progress value (1/n).
    void setImageCount(int count) { imageCount_ = count; }
    // The whole text of line 1048, 1050 or 1051, before it is fitted into its two lines.
    QString lineText(int id) const;
    // The bar's text at its present position.
    QString progressText() const;
    // Milliseconds since some fixed point; tests give their own clock.
    std::function<qint64()> clock;
    // The window the run sends to; it stops answering once the dialog has closed.
    platform::MessageTarget* messageTarget() { return target_.get(); }

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam);
    int progressPosition() const;

    void done(int result) override;

    // Called once the dialog's window is shown: from then on the run may send to it.
    std::function<void()> onShown;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override {}  // Escape does nothing
    void closeEvent(QCloseEvent* event) override;

private:
    void setLine(int id, const QString& text);
    void showProgress(double fraction);

    std::string methodText_;
    int imageCount_ = 0;
    qint64 firstImageAt_ = -1;  // when the first image began
    std::unique_ptr<CWidgetMessageTarget> target_;
    bool initialised_ = false;
};
