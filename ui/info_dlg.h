// The Info dialog: the owner text, the version and the product's web address as a link.
#pragma once

#include "ui/template_dialog.h"

class CMyHyperLink;

inline int VERSION_MAJOR = 1;
inline int VERSION_MINOR = 1;
inline int VERSION_BUILD = 5;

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
