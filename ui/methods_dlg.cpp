#include "ui/methods_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "platform/message_box.h"
#include "resample/methods.h"
#include "ui/image_preview.h"

CMethodsDlg::CMethodsDlg(QWidget* parent)
    : CTemplateDialog(137, parent, [](const ControlTemplate&, QWidget* p) { return new CImagePreview(p); }) {
    connect(controlAs<QPushButton>(IDOK), &QPushButton::clicked, this, [this] { accept(); });
    connect(controlAs<QPushButton>(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    connect(controlAs<QComboBox>(1083), &QComboBox::activated, this, [this](int row) {
        if (row >= 0 && size_t(row) < images.size()) selectImage(images[size_t(row)].fullPath);
    });
    connect(controlAs<QCheckBox>(1086), &QCheckBox::clicked, this, [this] { OnResizePreviewClicked(); });
    connect(radioGroup(1066), &QButtonGroup::idClicked, this, [this](int) { OnMethodClicked(); });
}

CImagePreview* CMethodsDlg::preview() const { return controlAs<CImagePreview>(1084); }

void CMethodsDlg::setMethod(int code) {
    if (code >= 0 && code <= 5) method = code;
}

void CMethodsDlg::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    CTemplateDialog::showEvent(event);
}

void CMethodsDlg::OnInitDialog() {
    if (QAbstractButton* b = radioGroup(1066)->button(method)) b->setChecked(true);
    auto* combo = controlAs<QComboBox>(1083);
    for (const CImageFile& image : images) combo->addItem(QFile::decodeName(image.relativePath.c_str()));
    if (!images.empty()) {
        const size_t i = startIndex >= 0 && size_t(startIndex) < images.size() ? size_t(startIndex) : 0;
        combo->setCurrentIndex(int(i));
        selectImage(images[i].fullPath);
    }
    preview()->setDisplayMode(CImagePreview::ACTUAL_SIZE);
    auto* label = controlAs<QLabel>(1085);
    QFont bold = label->font();
    bold.setWeight(QFont::Bold);
    label->setFont(bold);
    controlAs<QCheckBox>(1086)->setChecked(false);
    resizePreview = false;
}

void CMethodsDlg::exchangeFromControls() {
    method = radioGroup(1066)->checkedId();
    resizePreview = controlAs<QCheckBox>(1086)->isChecked();
}

void CMethodsDlg::accept() {
    exchangeFromControls();
    CTemplateDialog::accept();
}

void CMethodsDlg::loadAndFilterImage() {
    exchangeFromControls();
    resampledImage = loadedImage;
    const CImageSize size = resize.computeNewSize(int(loadedImage.getWidth()), int(loadedImage.getHeight()));
    auto* label = controlAs<QLabel>(1085);
    label->setText(QStringLiteral("Compute new filtered image with dimensions %1 x %2 ...")
                       .arg(size.width)
                       .arg(size.height));
    // Resampling a large photo takes a moment: show the label and a busy cursor first.
    label->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (method < 0 || method > 5) platform::messageBox("Should not ne here CMethodsDlg::loadAndFilterImage");
    // The sizes go to the resampler unchanged, so that a size below 1 gives no bitmap.
    if (loadedImage.isValid()) {
        if (FIBITMAP* result = resampleWithMethod(loadedImage, size.width, size.height, method))
            resampledImage = result;  // fipImage takes ownership
    }
    QApplication::restoreOverrideCursor();
    label->setText(QString());
}

void CMethodsDlg::OnResizePreviewClicked() {
    if (controlAs<QCheckBox>(1086)->isChecked()) {
        loadAndFilterImage();
        preview()->setImage(&resampledImage);
    } else {
        preview()->setImage(&loadedImage);
    }
    preview()->imageChanged();
}

void CMethodsDlg::OnMethodClicked() {
    if (!controlAs<QCheckBox>(1086)->isChecked()) return;
    loadAndFilterImage();
    preview()->imageChanged();
}

void CMethodsDlg::selectImage(const std::string& path) {
    loadedImage.clear();
    resampledImage.clear();
    loadedImage.load(path.c_str(), JPEG_FAST);
    if (controlAs<QCheckBox>(1086)->isChecked()) {
        loadAndFilterImage();
        preview()->setImage(&resampledImage);
    } else {
        preview()->setImage(&loadedImage);
    }
}
