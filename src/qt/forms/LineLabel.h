#pragma once
#include <QImage>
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

    // The line as it looks, in device pixels: what it paints, also where
    // the display draws it by itself from a picture.
    QImage Picture() const;
    // From now on the line paints `picture` (from Picture()), pixel for
    // pixel what the display shows of it, until its text changes.
    void ShowPicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A line has no click action, and a click on it is not a click on the backdrop.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString text_;
    QImage picture_;
};
