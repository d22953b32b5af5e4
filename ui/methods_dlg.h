// The Methods dialog: choose the resampling method while comparing its effect on one
// listed image at actual size.
#pragma once

#include <FreeImagePlus.h>

#include <vector>

#include "core/image_file.h"
#include "core/resize_obj.h"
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
    int startIndex = -1;
    fipImage loadedImage;
    fipImage resampledImage;

    CImagePreview* preview() const;

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    void exchangeFromControls();
    void OnInitDialog();
    bool initialised_ = false;
};
