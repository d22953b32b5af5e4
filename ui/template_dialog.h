// A QDialog built from a dialog template: each control becomes a real widget at its
// place, converted from dialog units with the dialog font's metrics as Windows does
// (x px = x * baseX / 4, y px = y * baseY / 8; baseX the average width of the 52 Latin
// letters, baseY the font height). Controls are found by identifier.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QRect>
#include <functional>
#include <map>

#include "res/dialog_templates.h"

class CTemplateDialog : public QDialog {
    Q_OBJECT
public:
    // makeCustom builds the controls of kind Custom (previews, splitter, link).
    using CustomFactory = std::function<QWidget*(const ControlTemplate&, QWidget* parent)>;
    explicit CTemplateDialog(int templateId, QWidget* parent = nullptr, CustomFactory makeCustom = {});

    QWidget* control(int id) const;
    template <typename T>
    T* controlAs(int id) const {
        return qobject_cast<T*>(control(id));
    }
    // The radio group that starts with the given radio button: index = position in the template.
    QButtonGroup* radioGroup(int firstId) const;

    // Dialog units to pixels for this dialog's font.
    QRect toPixels(int x, int y, int w, int h) const;
    double baseX() const { return baseX_; }
    double baseY() const { return baseY_; }

private:
    std::map<int, QWidget*> controls_;
    std::map<int, QButtonGroup*> groups_;
    double baseX_ = 0, baseY_ = 0;
};
