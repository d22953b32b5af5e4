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
    : CTemplateDialog(METHODS_TEMPLATE, parent,
                      [](const ControlTemplate&, QWidget* p) { return new CImagePreview(p); }) {
    connect(controlAs<QPushButton>(IDOK), &QPushButton::clicked, this, [this] { accept(); });
    connect(controlAs<QPushButton>(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    connect(controlAs<QComboBox>(MethodsCtl::IMAGE_LIST), &QComboBox::activated, this,
            [this](int row) {
                if (row >= 0 && size_t(row) < images.size())
                    selectImage(images[size_t(row)].fullPath);
            });
    connect(controlAs<QCheckBox>(MethodsCtl::RESIZE_PREVIEW), &QCheckBox::clicked, this,
            [this] { OnResizePreviewClicked(); });
    connect(radioGroup(MethodsCtl::NEAREST), &QButtonGroup::idClicked, this,
            [this](int) { OnMethodClicked(); });
}

CImagePreview* CMethodsDlg::preview() const {
    return controlAs<CImagePreview>(MethodsCtl::PREVIEW);
}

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
    if (QAbstractButton* b = radioGroup(MethodsCtl::NEAREST)->button(method)) b->setChecked(true);
    auto* combo = controlAs<QComboBox>(MethodsCtl::IMAGE_LIST);
    for (const CImageFile& image : images) combo->addItem(QFile::decodeName(image.relativePath.c_str()));
    if (!images.empty()) {
        const size_t i = startIndex >= 0 && size_t(startIndex) < images.size() ? size_t(startIndex) : 0;
        combo->setCurrentIndex(int(i));
        selectImage(images[i].fullPath);
    }
    preview()->setDisplayMode(CImagePreview::ACTUAL_SIZE);
    auto* label = controlAs<QLabel>(MethodsCtl::PREVIEW_STATUS);
    QFont bold = label->font();
    bold.setWeight(QFont::Bold);
    label->setFont(bold);
    controlAs<QCheckBox>(MethodsCtl::RESIZE_PREVIEW)->setChecked(false);
    resizePreview = false;
}

void CMethodsDlg::exchangeFromControls() {
    method = radioGroup(MethodsCtl::NEAREST)->checkedId();
    resizePreview = controlAs<QCheckBox>(MethodsCtl::RESIZE_PREVIEW)->isChecked();
}

void CMethodsDlg::accept() {
    exchangeFromControls();
    CTemplateDialog::accept();
}

void CMethodsDlg::setComputing(bool on) {
    // The window stays usable; the cursor says that a picture is on its way.
    if (on)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
    preview()->setBusy(on);
}

void CMethodsDlg::loadAndFilterImage() {
    exchangeFromControls();
    const CImageSize size = resize.computeNewSize(int(loadedImage->getWidth()), int(loadedImage->getHeight()));
    controlAs<QLabel>(MethodsCtl::PREVIEW_STATUS)
        ->setText(QStringLiteral("Compute new filtered image with dimensions %1 x %2 ...")
                      .arg(size.width)
                      .arg(size.height));
    if (method < 0 || method > 5) platform::messageBox("Should not ne here CMethodsDlg::loadAndFilterImage");
    preview()->setNote(QString());
    if (!loadedImage->isValid()) {
        resampledImage.clear();
        imageFiltered(nullptr, size.width, size.height);
        return;
    }
    // Resampling a large photo takes seconds: it runs on the worker, from the image as it
    // is now, while the label and a busy cursor say so.
    setComputing(true);
    work_.run([this, source = loadedImage, size, m = method]() -> CLatestWork::Deliver {
        // The sizes go to the resampler unchanged, so that a size below 1 gives no bitmap;
        // then the preview shows an unresampled copy.
        auto result = std::make_shared<BitmapPtr>(resampleWithMethod(*source, size.width, size.height, m));
        const bool resampled = *result != nullptr;
        if (!resampled) result->reset(FreeImage_Clone(*source));
        return [this, result, resampled, size] {
            imageFiltered(result->release(), resampled ? -2 : size.width, resampled ? -2 : size.height);
        };
    });
}

// width and height are those that gave no bitmap, or -2 when the bitmap is the resampled one.
void CMethodsDlg::imageFiltered(FIBITMAP* bitmap, int width, int height) {
    resampledImage.clear();
    if (bitmap) resampledImage = bitmap;  // fipImage takes ownership
    setComputing(false);
    controlAs<QLabel>(MethodsCtl::PREVIEW_STATUS)->setText(QString());
    if (width != -2 && loadedImage->isValid()) {
        // Say in the pane why the picture is not resampled.
        preview()->setNote(resize.type == CResizeObj::UNDEFINED
                               ? QStringLiteral("Resize dimensions not yet defined: the image is shown unresampled")
                               : QStringLiteral("The new dimensions %1 x %2 give no image: the image is shown unresampled")
                                     .arg(width)
                                     .arg(height));
    }
    if (!controlAs<QCheckBox>(MethodsCtl::RESIZE_PREVIEW)->isChecked()) return;
    if (preview()->shownImage() == &resampledImage)
        preview()->imageChanged();  // replaced in place: the pan position stays
    else
        preview()->setImage(&resampledImage);
}

void CMethodsDlg::OnResizePreviewClicked() {
    if (controlAs<QCheckBox>(MethodsCtl::RESIZE_PREVIEW)->isChecked()) {
        // An image still being decoded is resampled when it arrives.
        if (!decoding_) loadAndFilterImage();
    } else {
        // A resampling still running is of no use any more; a decoding still is.
        if (!decoding_) {
            work_.cancel();
            setComputing(false);
        }
        controlAs<QLabel>(MethodsCtl::PREVIEW_STATUS)->setText(QString());
        preview()->setNote(QString());
        preview()->setImage(loadedImage.get());
    }
    preview()->imageChanged();
}

void CMethodsDlg::OnMethodClicked() {
    if (!controlAs<QCheckBox>(MethodsCtl::RESIZE_PREVIEW)->isChecked() || decoding_) return;
    loadAndFilterImage();
    preview()->imageChanged();
}

void CMethodsDlg::selectImage(const std::string& path) {
    // A worker may still read the old image: it keeps its own reference.
    loadedImage = std::make_shared<fipImage>();
    resampledImage.clear();
    preview()->setNote(QString());
    preview()->clear();
    decoding_ = true;
    setComputing(true);
    work_.run([this, path, up = upright]() -> CLatestWork::Deliver {
        auto loaded = std::make_shared<BitmapPtr>(decodePreview(path, up));
        return [this, loaded] { imageLoaded(loaded->release()); };
    });
}

void CMethodsDlg::imageLoaded(FIBITMAP* bitmap) {
    if (bitmap) *loadedImage = bitmap;  // fipImage takes ownership
    decoding_ = false;
    setComputing(false);
    if (controlAs<QCheckBox>(MethodsCtl::RESIZE_PREVIEW)->isChecked()) {
        preview()->setImage(loadedImage.get());  // until its resampled copy is ready
        loadAndFilterImage();
    } else {
        preview()->setImage(loadedImage.get());
    }
}
