// The Methods dialog: choose the resampling method while comparing its effect on one
// listed image at actual size.
#pragma once

#include <FreeImagePlus.h>

#include <memory>
#include <vector>

#include "core/image_file.h"
#include "core/resize_obj.h"
#include "ui/latest_work.h"
#include "ui/template_dialog.h"

class CImagePreview;
class QComboBox;
class QCheckBox;
class QLabel;

class CMethodsDlg : public CTemplateDialog {
    Q_OBJECT
public:
    explicit CMethodsDlg(QWidget* parent = nullptr);

    void setMethod(int code);
    void setStartIndex(int index) { startIndex = index; }
    int getMethod() const { return method >= 0 && method <= 5 ? method : 0; }

    void loadAndFilterImage();
    void selectImage(const std::string& path);
    void OnResizePreviewClicked();
    void OnMethodClicked();

    int method = 0;
    bool resizePreview = false;
    std::vector<CImageFile> images;
    CResizeObj resize;
    bool upright = true;  // photos shown (and resampled) as displayed
    int startIndex = -1;
    // Shared with a worker that resamples it; a new image replaces the pointer, so the
    // worker keeps reading the old one.
    std::shared_ptr<fipImage> loadedImage = std::make_shared<fipImage>();
    fipImage resampledImage;

    CImagePreview* preview() const;
    // Decoding or resampling is under way on the worker.
    bool computing() const { return work_.busy(); }

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    void exchangeFromControls();
    void OnInitDialog();
    void imageLoaded(FIBITMAP* bitmap);
    void imageFiltered(FIBITMAP* bitmap, int width, int height);
    void setComputing(bool on);
    bool initialised_ = false;
    bool decoding_ = false;
    CLatestWork work_{this};
};
