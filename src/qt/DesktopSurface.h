#pragma once
#include <QWidget>

// A native window whose contents the display server draws by itself from a
// picture kept there (its window background). Qt never paints or flushes it,
// so the picture's pixels never pass through the program; every exposure is
// still reported through Painted.
class DesktopSurface : public QWidget {
    Q_OBJECT
public:
    explicit DesktopSurface(QWidget* parent);
    QPaintEngine* paintEngine() const override { return nullptr; }

signals:
    void Painted();

protected:
    void paintEvent(QPaintEvent* event) override;
};
