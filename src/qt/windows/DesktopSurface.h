#pragma once
#include <QWidget>

#include <vector>

// A native window whose contents the display server draws by itself from a
// picture kept there (its window background). Qt never paints or flushes it,
// so the picture's pixels never pass through the program; every exposure is
// still reported through Painted.
class DesktopSurface : public QWidget {
    Q_OBJECT
public:
    // `carried`, children of `parent`, become the surface's own children at
    // the same places, shown or hidden as they were: inside its window Qt
    // paints them in the backing store and flushes just their rectangles,
    // where as its siblings they would lie under it.
    explicit DesktopSurface(QWidget* parent, const std::vector<QWidget*>& carried = {});
    QPaintEngine* paintEngine() const override { return nullptr; }

    // Gives the carried controls back to `parent`, before the surface is deleted.
    void Release();

signals:
    void Painted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QWidget*> carried_;
};
