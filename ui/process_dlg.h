// The processing dialog: progress of a run, its three lines per image and the method.
// "Stop process" or WM_PROCESS_DONE close it; Escape and the close box do not.
#pragma once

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
    std::string methodText_;
    std::unique_ptr<CWidgetMessageTarget> target_;
    bool initialised_ = false;
};
