/*
 * Builds the Info dialog from its template, with the template's custom control made by the factory
 * as a CMyHyperLink, and fills in the owner text, the version and the link.
 */
#include "ui/info_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "ui/hyperlink.h"

QString versionText(int major, int minor, int build) {
    // The build is padded with zeros to at least three digits: 5 gives "005", 1234 stays "1234".
    return QStringLiteral("Version : %1.%2 build %3").arg(major).arg(minor).arg(build, 3, 10, QLatin1Char('0'));
}

CInfoDlg::CInfoDlg(QWidget* parent)
    : CTemplateDialog(INFO_TEMPLATE, parent,
                      [](const ControlTemplate&, QWidget* p) { return new CMyHyperLink(p); }) {
    connect(controlAs<QPushButton>(IDOK), &QPushButton::clicked, this, &QDialog::accept);
    controlAs<QLabel>(InfoCtl::OWNER_TEXT)->setText(QString::fromUtf8(OWNER_TEXT));
    controlAs<QLabel>(InfoCtl::VERSION_TEXT)
        ->setText(versionText(VERSION_MAJOR, VERSION_MINOR, VERSION_BUILD));
    link()->setURL(PRODUCT_URL);
    link()->setText(QString::fromUtf8(PRODUCT_URL));
}

CMyHyperLink* CInfoDlg::link() const {
    return controlAs<CMyHyperLink>(InfoCtl::LINK);
}
