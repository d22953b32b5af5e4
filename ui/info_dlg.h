// The Info dialog: the owner text, the version and the product's web address as a link.
#pragma once

#include "ui/template_dialog.h"

class CMyHyperLink;

// The project's version (CMakeLists.txt), as the package and quorvex-batch --version carry it.
inline constexpr int VERSION_MAJOR = QV_VERSION_MAJOR;
inline constexpr int VERSION_MINOR = QV_VERSION_MINOR;
inline constexpr int VERSION_BUILD = QV_VERSION_BUILD;

// The product's web address; a setting.
inline constexpr const char* PRODUCT_URL = "https://quorvex.example.org/";
inline constexpr const char* OWNER_TEXT = "Quorvex batch photo resizer\nCopyright the Quorvex developers";

class CInfoDlg : public CTemplateDialog {
    Q_OBJECT
public:
    explicit CInfoDlg(QWidget* parent = nullptr);
    CMyHyperLink* link() const;
};

// "Version : 1.1 build 005"
QString versionText(int major, int minor, int build);
