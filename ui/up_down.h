// A small up-down control beside its buddy edit, as the main window's quality field
// has: arrows and arrow keys step the buddy's integer within a range. Its position
// report carries an error flag in the high 16 bits when the buddy text is not a whole
// number within the range.
#pragma once

#include <QLineEdit>
#include <QWidget>

class CUpDown : public QWidget {
    Q_OBJECT
public:
    explicit CUpDown(QWidget* parent = nullptr);

    void setBuddy(QLineEdit* buddy);
    void setRange(int lower, int upper);
    void setPos(int position);  // also writes the buddy's text
    // The position in the low 16 bits; the error flag (1) in the high 16 bits when
    // the buddy's text is empty, not a whole number or out of range.
    int getPos32() const;
    int lower() const { return lower_; }
    int upper() const { return upper_; }

    void stepBy(int steps);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* buddy_ = nullptr;
    int lower_ = 0, upper_ = 100, position_ = 0;
};
