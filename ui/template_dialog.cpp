/*
 * Builds a dialog from the template found by id. The constructor derives the base units from the
 * dialog font, fixes the dialog size, then makes one widget per control entry in template order.
 * Each widget is placed with toPixels, registered under its id and chained into the tab order.
 * Radio buttons are gathered into button groups keyed by the id of each group's first button.
 * control, controlAs and radioGroup look widgets and groups up by those ids, and return null for
 * an unknown id.
 */
#include "ui/template_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

#include "ui/group_box.h"
#include "ui/up_down.h"

CTemplateDialog::CTemplateDialog(int templateId, QWidget* parent, CustomFactory makeCustom) : QDialog(parent) {
    const DialogTemplate& t = dialogTemplate(templateId);
    setWindowTitle(QString::fromUtf8(t.caption));
    const QFontMetricsF metrics(font());
    // Average letter advance: if the 52 letters measure 364 px, baseX is 7.
    baseX_ = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    baseY_ = metrics.height();
    // With baseX 7 and baseY 16, a 200 x 100 template becomes 350 x 200 pixels.
    setFixedSize(toPixels(0, 0, t.width, t.height).size());

    QButtonGroup* currentGroup = nullptr;
    QWidget* previous = nullptr;
    for (const ControlTemplate& c : t.controls) {
        const QString text = QString::fromUtf8(c.text);
        QWidget* w = nullptr;
        switch (c.kind) {
            case ControlKind::GroupBox: w = new CGroupBox(text, this); break;
            case ControlKind::Label:
            case ControlKind::CenteredLabel: {
                auto* label = new QLabel(text, this);
                // Centered labels wrap their text; left-aligned labels stay on one line.
                label->setAlignment((c.kind == ControlKind::CenteredLabel ? Qt::AlignHCenter : Qt::AlignLeft) |
                                    Qt::AlignTop);
                label->setWordWrap(c.kind == ControlKind::CenteredLabel);
                w = label;
                break;
            }
            case ControlKind::Edit: {
                auto* edit = new QLineEdit(text, this);
                edit->setReadOnly(c.flags & READ_ONLY);
                if (c.flags & RIGHT_ALIGNED) edit->setAlignment(Qt::AlignRight);
                w = edit;
                break;
            }
            case ControlKind::PushButton:
            case ControlKind::DefaultButton: {
                auto* button = new QPushButton(text, this);
                // With auto-default off, a focused button does not take over Enter, so only the
                // DefaultButton answers it.
                button->setAutoDefault(false);
                button->setDefault(c.kind == ControlKind::DefaultButton);
                w = button;
                break;
            }
            case ControlKind::CheckBox: w = new QCheckBox(text, this); break;
            case ControlKind::RadioButton: {
                auto* radio = new QRadioButton(text, this);
                // A radio without GROUP_START joins the current group, even across other controls;
                // the first radio always opens a group.
                if ((c.flags & GROUP_START) || !currentGroup) {
                    currentGroup = new QButtonGroup(this);
                    groups_[c.id] = currentGroup;
                }
                // The id is the button count before adding, so the buttons are numbered 0, 1, 2 in
                // template order.
                currentGroup->addButton(radio, currentGroup->buttons().size());
                w = radio;
                break;
            }
            case ControlKind::ListView: {
                auto* list = new QTreeView(this);
                list->setRootIsDecorated(false);
                list->setItemsExpandable(false);
                list->setUniformRowHeights(true);
                list->setSelectionMode(QAbstractItemView::SingleSelection);
                list->setAllColumnsShowFocus(true);
                list->header()->setStretchLastSection(false);
                w = list;
                break;
            }
            case ControlKind::UpDown: w = new CUpDown(this); break;
            case ControlKind::ComboBox: w = new QComboBox(this); break;
            case ControlKind::Progress: {
                auto* bar = new QProgressBar(this);
                // A range of 1000 steps gives the bar per-mille positions.
                bar->setRange(0, 1000);
                bar->setTextVisible(false);
                w = bar;
                break;
            }
            case ControlKind::Custom:
                // Without a factory an empty widget holds the place. setParent makes sure the
                // factory's widget belongs to the dialog.
                w = makeCustom ? makeCustom(c, this) : new QWidget(this);
                w->setParent(this);
                break;
        }
        w->setGeometry(toPixels(c.x, c.y, c.w, c.h));
        // A combo box keeps its template width but takes its own preferred height.
        if (c.kind == ControlKind::ComboBox) w->resize(w->width(), w->sizeHint().height());
        // Controls with id -1 are not registered. When two controls share an id, the later one
        // wins.
        if (c.id != -1) controls_[c.id] = w;
        if (c.flags & NO_TAB_STOP) w->setFocusPolicy(Qt::NoFocus);
        // The tab order follows template order and skips the widgets that take no focus.
        if (w->focusPolicy() != Qt::NoFocus) {
            if (previous) setTabOrder(previous, w);
            previous = w;
        }
    }
}

QWidget* CTemplateDialog::control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QButtonGroup* CTemplateDialog::radioGroup(int firstId) const {
    const auto it = groups_.find(firstId);
    return it == groups_.end() ? nullptr : it->second;
}

QRect CTemplateDialog::toPixels(int x, int y, int w, int h) const {
    // Each edge is converted and truncated on its own, so neighbouring controls share edges
    // without gaps. With baseX 7, x 3 and w 5, left is 5 and right 14, so the width is 9.
    const int left = int(x * baseX_ / 4), top = int(y * baseY_ / 8);
    const int right = int((x + w) * baseX_ / 4), bottom = int((y + h) * baseY_ / 8);
    return QRect(left, top, right - left, bottom - top);
}
