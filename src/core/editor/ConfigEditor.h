#pragma once
// The editor's behaviour: the creation steps, the switches, the caption edits'
// highlight and hover, the title dialog and saving. TConfigForm and TTitleForm
// forward their handlers here and draw what they are told.
#include <array>

#include "ConfigLayout.h"
#include "settings/JokeSettings.h"
#include "SavePlan.h"
#include "forms/KeyPress.h"
#include "forms/Views.h"

namespace jostl {

class ConfigEditor {
public:
    ConfigEditor(JokeSettings& settings, ProgramView& program, DialogView& dialog, ConfigView& view, TitleView& title);

    // TConfigForm's handlers.
    void FormCreate();
    void FormShow();
    void FormClose();
    // The editor's monitor changed its density (or the editor moved to
    // another): laid out again at the view's new scale, in `window`.
    void ScaleChanged(const Rect& window);
    void eButtonClick(ControlId edit);
    void eButtonExit(ControlId edit);
    void eMouseMove(ControlId edit);
    void cbFirstClick() { Switch(0); }
    void cbSecondClick() { Switch(1); }
    void cbThirdClick() { Switch(2); }
    // A character typed into a line edit.
    void eCaptionKeyPress(ControlId edit, char32_t character);
    // A key pressed in the window while `focus` has the keyboard; true when it
    // is taken here and the control must not have it. Enter and Escape
    // without modifiers go to the decoy ExitButton, the window's default and
    // cancel button, which does nothing. Enter with Shift alone is a carriage
    // return the default button does not take, typed into the control.
    bool KeyPressed(ControlId focus, const KeyPress& key);
    void bTitleClick();
    // Throws ProfileWriteError when the file cannot be written; the window stays.
    void bSaveClick();

    // TTitleForm's handlers.
    void TitleFormCreate();
    void bOKClick();

    // What the edits hold, as saving writes it.
    EditorValues Values() const;

private:
    void Switch(int triple);
    void LayOut(Scale scale);
    void PlaceSaveButton(Scale scale);

    JokeSettings& settings_;
    ProgramView& program_;
    DialogView& dialog_;
    ConfigView& view_;
    TitleView& title_;
    ConfigDesign design_;  // as designed, before any scale
    Rect save_;            // where bSave stands now
};

}  // namespace jostl
