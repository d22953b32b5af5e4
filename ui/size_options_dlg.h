// The Dimensions dialog: one of seven resize types by radio button and the parameters of
// every type; ratios are edited in percent. It edits a copy: getData after OK.
#pragma once

#include "core/resize_obj.h"
#include "ui/template_dialog.h"

class CSizeOptionsDlg : public CTemplateDialog {
    Q_OBJECT
public:
    explicit CSizeOptionsDlg(QWidget* parent = nullptr);

    void setData(const CResizeObj& resize);
    CResizeObj getData();
    // "Never enlarge": the image is written at its own size when the geometry would
    // make it larger.
    void setShrinkOnly(bool on);
    bool shrinkOnly() const;

    // Moves the members into the controls (false) or the controls into the members
    // (true); a field that does not parse stops the exchange with the framework's prompt.
    bool DoDataExchange(bool fromControls);
    void enableForType(int type);
    void OnOK();

    int selectedType = 0;
    double isoRatioPercent = 100.0;
    int isoFixedW = 0;
    int isoFixedH = 0;
    int isoStd = 3;
    double aniRatioWPercent = 100.0;
    double aniRatioHPercent = 100.0;
    int aniFixedW = 0;
    int aniFixedH = 0;
    int aniStd = 3;

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override { OnOK(); }

private:
    void OnInitDialog();
    bool initialised_ = false;
};

// Real numbers as the dialog shows them: up to 15 significant digits (100.0 shows as 100).
QString formatReal(double value);
