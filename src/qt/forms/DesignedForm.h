#pragma once
// A window built from its description in the core: its frame, border icons,
// size and caption, and one widget per control, each made by the one maker of
// its kind. The window finds its controls by their ids.
#include <optional>
#include <vector>

#include "forms/FormDesign.h"

class QObject;
class QWidget;

class DesignedForm {
public:
    // Shapes `window` as designed and makes its controls: each with its design
    // name, bounds, text, shown hint and first state; the top of the list on
    // top; Tab through the tab stops in the designed order.
    DesignedForm(QWidget& window, jostl::Form form);

    QWidget* Control(jostl::ControlId id) const { return controls_[id.index]; }
    template <class Widget>
    Widget* Get(jostl::ControlId id) const { return static_cast<Widget*>(Control(id)); }
    // The control a widget is, if it is one of this window's.
    std::optional<jostl::ControlId> IdOf(const QObject* widget) const;
    // The control designed to have the keyboard at first; null for none.
    QWidget* ActiveControl() const;

    // How the fonts are given: straight to each widget, or in style sheets.
    // The latter where controls need sheets anyway (the editor's coloured,
    // borderless and flat edits): a font rule in the window's sheet reaches
    // every control and the window's message boxes too.
    enum class Fonts { Direct, InStyleSheets };
    // The designed fonts and colours of the window and its controls. A window
    // applies them when it first needs them: the editor's style sheets would
    // only slow a joke that never shows it.
    void ApplyLooks(Fonts fonts = Fonts::Direct);
    // Asks the window manager for the designed decorations where Qt's own
    // hint cannot say them (a caption bar without border icons). Makes the
    // native window: call when it is due.
    void AskForDecorations();

private:
    QWidget& window_;
    const jostl::FormDesign& design_;
    std::vector<QWidget*> controls_;  // by ControlId::index
};
