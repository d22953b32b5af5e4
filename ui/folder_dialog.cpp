/*
 * DoModal clears selectedPath. It then takes a folder either from the desktop chooser or from a
 * test answer held in a file-level pointer, and converts names between QString and std::string as
 * local file names. An empty choice returns IDCANCEL.
 */
#include "ui/folder_dialog.h"

#include <QFile>
#include <QFileDialog>

#include "res/dialog_templates.h"

namespace {
// The string is not owned: it must outlive its use, and null brings back the real chooser.
const std::string* testAnswer = nullptr;
}

CFolderDialog::CFolderDialog(const std::string& title, const std::string& initialFolder, QWidget* parent)
    : title_(title), initialFolder_(initialFolder), parent_(parent) {}

void CFolderDialog::setAnswerForTests(const std::string* answer) { testAnswer = answer; }

int CFolderDialog::DoModal() {
    selectedPath.clear();
    QString chosen;
    if (testAnswer) {
        // An empty test answer leads to the IDCANCEL path below.
        chosen = QFile::decodeName(testAnswer->c_str());
    } else {
        chosen = QFileDialog::getExistingDirectory(parent_, QString::fromLocal8Bit(title_),
                                                   QFile::decodeName(initialFolder_.c_str()),
                                                   QFileDialog::ShowDirsOnly);
    }
    if (chosen.isEmpty()) return IDCANCEL;
    selectedPath = QFile::encodeName(chosen).toStdString();
    return IDOK;
}
