#pragma once
#include <string_view>

#include "Forms.h"
#include "JokeSettings.h"
#include "SavePlan.h"
#include "Resources.h"
#include "Window.h"

// The editor of a joke, mirroring the dialog at the dialog's place.
class TConfigForm : public Window {
public:
    TConfigForm(jostl::JokeSettings& settings, Forms& forms);
    ~TConfigForm() override;
    void FormCreate();

    // Shown by the backdrop's first paint in the configuration way.
    void Show();
    void SetCaption(std::string_view caption);

    // What the edits hold, as saving writes it.
    jostl::EditorValues Values() const;

    // Shift+Enter in the line edits, then the dialog keys (Tab, Enter, Escape).
    bool PreTranslate(MSG& msg);

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    struct Triple {
        int button;
        int check;
        int edit;
    };
    void FormShow();
    void FormClose();
    void eButtonClick(HWND edit);
    void eButtonExit(HWND edit);
    void eMouseMove(HWND edit);
    void cbFirstClick() { Switch(kTriples[0]); }
    void cbSecondClick() { Switch(kTriples[1]); }
    void cbThirdClick() { Switch(kTriples[2]); }
    void eCaptionKeyPress(HWND edit);
    void bTitleClick();
    void bSaveClick();
    void Switch(const Triple& triple);
    bool ConfirmSave(std::string_view prompt);
    void DrawSaveButton(const DRAWITEMSTRUCT& item);
    void SetCtl3D(HWND edit, bool on);
    void AddHints();
    static bool EditHook(void* self, HWND edit, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    static constexpr Triple kTriples[3] = {{IDC_CONFIG_BUTTONA, IDC_CBFIRST, IDC_EFIRST},
                                          {IDC_CONFIG_BUTTONB, IDC_CBSECOND, IDC_ESECOND},
                                          {IDC_CONFIG_BUTTONC, IDC_CBTHIRD, IDC_ETHIRD}};

    jostl::JokeSettings& settings_;
    Forms& forms_;
    HFONT saveFont_ = nullptr;
    HFONT titleFont_ = nullptr;
    HWND highlighted_ = nullptr;  // the caption edit on the tooltip colour
};
