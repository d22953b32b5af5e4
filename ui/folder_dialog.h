// Picks a directory with the desktop's folder chooser, opened on the given folder.
#pragma once

#include <QString>
#include <QWidget>
#include <string>

class CFolderDialog {
public:
    CFolderDialog(const std::string& title, const std::string& initialFolder, QWidget* parent);
    // IDOK (1) with selectedPath set, or IDCANCEL (2) with it empty.
    int DoModal();

    std::string selectedPath;

    // Tests answer the chooser instead of a person: the folder to return, or empty to cancel.
    static void setAnswerForTests(const std::string* answer);

private:
    std::string title_, initialFolder_;
    QWidget* parent_;
};
