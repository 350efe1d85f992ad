#pragma once
#include <QString>
#include <QWidget>

// One line of the dialog: opaque in the window's colour, text vertically
// centred, cut at its right edge, "&" underlining the next character. It draws
// the mnemonic itself: a QLabel needs a buddy for that, and a buddy registers
// an Alt+letter shortcut that would clash with the buttons' accelerators.
class TLineLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit TLineLabel(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    // The height of one line of text in the label's own font, text or not.
    int LineHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A line has no click action, and a click on it is not a click on the backdrop.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString text_;
};
