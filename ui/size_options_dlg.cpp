/*
 * The Dimensions dialog keeps the entered values in its public members and moves them between
 * members and controls with DoDataExchange. setData fills the members from a CResizeObj, with
 * ratios times 100, before the dialog is shown. The first show pushes them into the controls and
 * enables the selected type's parameters, and each radio click switches which parameters are
 * enabled. OK runs OnOK, which reads the controls back, checks them with resizeParameterProblem
 * and closes. getData then rebuilds a CResizeObj with the ratios divided by 100.
 */
#include "ui/size_options_dlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/validation.h"
#include "platform/message_box.h"

namespace {

// The parameter controls of each type, by type code.
const std::vector<std::vector<int>> kParameterControls = {
    {DimensionsCtl::ISO_RATIO_PERCENT},
    {DimensionsCtl::ISO_WIDTH},
    {DimensionsCtl::ISO_HEIGHT},
    {DimensionsCtl::ISO_STD_LIST},
    {DimensionsCtl::ANI_RATIO_W_PERCENT, DimensionsCtl::ANI_RATIO_H_PERCENT},
    {DimensionsCtl::ANI_WIDTH, DimensionsCtl::ANI_HEIGHT},
    {DimensionsCtl::ANI_STD_LIST}};

// Leading blanks make the text sort match the numeric order. A blank sorts before a digit, so the
// three-blank entries come first, giving 320, 640, 800, 1024, 1280, 1600. isoStd and aniStd are
// indices into that sorted list, so the default 3 is 1024 x 768.
const char* const kStandardSizes[] = {"  1600 x 1200", "  1280 x 1024", "  1024 x 768",
                                      "   800 x 600",  "   640 x 480",  "   320 x 240"};

}  // namespace

QString formatReal(double value) { return QString::number(value, 'g', 15); }

CSizeOptionsDlg::CSizeOptionsDlg(QWidget* parent) : CTemplateDialog(DIMENSIONS_TEMPLATE, parent) {
    connect(controlAs<QPushButton>(IDOK), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(controlAs<QPushButton>(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    // The id delivered is the button's position in its group, which is also the resize type code.
    connect(radioGroup(DimensionsCtl::ISO_RATIO), &QButtonGroup::idClicked, this,
            [this](int type) { enableForType(type); });
    for (int id : {DimensionsCtl::ISO_STD_LIST, DimensionsCtl::ANI_STD_LIST}) {
        auto* combo = controlAs<QComboBox>(id);
        // A sorted list: a blank sorts before a digit, so the sizes come in ascending order.
        QStringList items;
        for (const char* text : kStandardSizes) items << QString::fromLatin1(text);
        items.sort();
        combo->addItems(items);
    }
}

// Given UNDEFINED, the members keep their defaults: type 0, 100 %, list index 3. Stored fractions
// become percents: 1.5 shows as 150.
void CSizeOptionsDlg::setData(const CResizeObj& r) {
    if (r.type == CResizeObj::UNDEFINED) return;
    selectedType = r.type;
    isoRatioPercent = r.isoRatio * 100;
    isoFixedW = r.isoFixedW;
    isoFixedH = r.isoFixedH;
    isoStd = r.isoStd;
    aniRatioWPercent = r.aniRatioW * 100;
    aniRatioHPercent = r.aniRatioH * 100;
    aniFixedW = r.aniFixedW;
    aniFixedH = r.aniFixedH;
    aniStd = r.aniStd;
}

// The controls are filled on the first show only, so a setData call made after construction still
// takes effect. Showing the dialog again does not overwrite what the user typed.
void CSizeOptionsDlg::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    CTemplateDialog::showEvent(event);
}

void CSizeOptionsDlg::OnInitDialog() {
    DoDataExchange(false);
    controlAs<QComboBox>(DimensionsCtl::ISO_STD_LIST)->setCurrentIndex(isoStd);
    controlAs<QComboBox>(DimensionsCtl::ANI_STD_LIST)->setCurrentIndex(aniStd);
    enableForType(selectedType);
}

bool CSizeOptionsDlg::DoDataExchange(bool fromControls) {
    QButtonGroup* group = radioGroup(DimensionsCtl::ISO_RATIO);
    auto exchangeInt = [&](int id, int& value) {
        auto* edit = controlAs<QLineEdit>(id);
        if (!fromControls) {
            edit->setText(QString::number(value));
            return true;
        }
        bool ok = false;
        // Spaces around the number are accepted, but "12.5" does not parse as an integer.
        const int v = edit->text().trimmed().toInt(&ok);
        // Fields are read in order, so the fields before a bad one already hold their new values
        // and the rest keep their old ones.
        if (!ok) {
            platform::messageBox("Please enter an integer.");
            edit->setFocus();
            edit->selectAll();
            return false;
        }
        value = v;
        return true;
    };
    auto exchangeReal = [&](int id, double& value) {
        auto* edit = controlAs<QLineEdit>(id);
        if (!fromControls) {
            edit->setText(formatReal(value));
            return true;
        }
        bool ok = false;
        const double v = edit->text().trimmed().toDouble(&ok);
        if (!ok) {
            platform::messageBox("Please enter a number.");
            edit->setFocus();
            edit->selectAll();
            return false;
        }
        value = v;
        return true;
    };
    auto exchangeList = [&](int id, int& value) {
        auto* combo = controlAs<QComboBox>(id);
        if (fromControls)
            value = combo->currentIndex();
        else
            combo->setCurrentIndex(value);
    };

    if (fromControls) {
        // This is -1 when no button is checked.
        selectedType = group->checkedId();
    } else {
        // An index that is no button leaves every button unchecked.
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons()) b->setChecked(false);
        group->setExclusive(true);
        if (QAbstractButton* b = group->button(selectedType)) b->setChecked(true);
    }
    // When an ISO field fails, neither the ISO list nor any ANI field is read.
    if (!exchangeReal(DimensionsCtl::ISO_RATIO_PERCENT, isoRatioPercent) ||
        !exchangeInt(DimensionsCtl::ISO_WIDTH, isoFixedW) ||
        !exchangeInt(DimensionsCtl::ISO_HEIGHT, isoFixedH))
        return false;
    exchangeList(DimensionsCtl::ISO_STD_LIST, isoStd);
    if (!exchangeReal(DimensionsCtl::ANI_RATIO_W_PERCENT, aniRatioWPercent) ||
        !exchangeReal(DimensionsCtl::ANI_RATIO_H_PERCENT, aniRatioHPercent) ||
        !exchangeInt(DimensionsCtl::ANI_WIDTH, aniFixedW) ||
        !exchangeInt(DimensionsCtl::ANI_HEIGHT, aniFixedH))
        return false;
    exchangeList(DimensionsCtl::ANI_STD_LIST, aniStd);
    return true;
}

void CSizeOptionsDlg::enableForType(int type) {
    // For a type outside 0..6 the message is shown and every parameter control stays disabled.
    if (type < 0 || type > 6) platform::messageBox("Error mon quiqui");
    // Every type's controls are disabled first, so only the selected type's controls end up
    // enabled.
    for (int t = 0; t < 7; ++t)
        for (int id : kParameterControls[size_t(t)]) control(id)->setEnabled(false);
    if (type >= 0 && type <= 6)
        for (int id : kParameterControls[size_t(type)]) control(id)->setEnabled(true);
}

// On a parse failure or a problem reported by resizeParameterProblem, the dialog stays open with
// its message.
void CSizeOptionsDlg::OnOK() {
    if (!DoDataExchange(true)) return;
    // Only the selected type's parameters are checked, by the rules stored settings obey.
    CResizeObj entered;
    entered.setIsoRatio(isoRatioPercent / 100);
    entered.setIsoFixedW(isoFixedW);
    entered.setIsoFixedH(isoFixedH);
    entered.setIsoStd(isoStd);
    entered.setAniRatio(aniRatioWPercent / 100, aniRatioHPercent / 100);
    entered.setAniFixed(aniFixedW, aniFixedH);
    entered.setAniStd(aniStd);
    entered.setType(selectedType);
    const char* failure = resizeParameterProblem(entered);
    if (failure) {
        platform::messageBox(failure);
        return;
    }
    // done is called directly because accept() is overridden to call OnOK; going through accept
    // would start OnOK again.
    if (DoDataExchange(true)) done(QDialog::Accepted);
}

// "Never enlarge" lives only in the checkbox. DoDataExchange and getData do not touch it.
void CSizeOptionsDlg::setShrinkOnly(bool on) {
    controlAs<QCheckBox>(DimensionsCtl::NEVER_ENLARGE)->setChecked(on);
}

bool CSizeOptionsDlg::shrinkOnly() const {
    return controlAs<QCheckBox>(DimensionsCtl::NEVER_ENLARGE)->isChecked();
}

// The object is built from the members, so it reflects the controls only after a successful OnOK.
// A selectedType outside the seven types shows a message.
CResizeObj CSizeOptionsDlg::getData() {
    CResizeObj r;
    r.setIsoRatio(isoRatioPercent / 100);
    r.setIsoFixedW(isoFixedW);
    r.setIsoFixedH(isoFixedH);
    r.setIsoStd(isoStd);
    r.setAniRatio(aniRatioWPercent / 100, aniRatioHPercent / 100);
    r.setAniFixed(aniFixedW, aniFixedH);
    r.setAniStd(aniStd);
    switch (selectedType) {
        case CResizeObj::ISO_RATIO: r.setIsoRatio(isoRatioPercent / 100); break;
        case CResizeObj::ISO_FIXED_W: r.setIsoFixedW(isoFixedW); break;
        case CResizeObj::ISO_FIXED_H: r.setIsoFixedH(isoFixedH); break;
        case CResizeObj::ISO_STD: r.setIsoStd(isoStd); break;
        case CResizeObj::ANI_RATIO: r.setAniRatio(aniRatioWPercent / 100, aniRatioHPercent / 100); break;
        case CResizeObj::ANI_FIXED: r.setAniFixed(aniFixedW, aniFixedH); break;
        case CResizeObj::ANI_STD: r.setAniStd(aniStd); break;
        default: platform::messageBox("Should not be here in CSizeOptionsDlg::getData()"); break;
    }
    return r;
}
