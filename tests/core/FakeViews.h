/*
 * Each override either stores its argument in a public field, counts the call, ignores it, or
 * answers from a field a test can preset. A test hands these fakes to the joke or the editor,
 * makes its calls, then reads the fields.
 */
#pragma once
// Views that record what the joke and the editor tell the windows, for
// driving them without a display.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "forms/Views.h"

namespace jostl::test {

// Counts minimising, terminating, editor and frozen-screen calls; started keeps every command in
// call order, while title keeps only the last one set.
struct FakeProgram : ProgramView {
    void SetTitle(std::string_view t) override { title = t; }
    void Minimise() override { ++minimised; }
    void StartCommand(std::string_view c) override { started.emplace_back(c); }
    void Terminate() override { ++terminated; }
    void ShowEditor() override { ++editorShown; }
    void FrozenScreenShown() override { ++frozenShown; }
    std::string title;
    int minimised = 0, terminated = 0, editorShown = 0, frozenShown = 0;
    std::vector<std::string> started;
};

// OuterBounds and Placement both answer bounds. fits records every requested outer size in order,
// while patience and showPatience keep only the last span asked for.
struct FakeDialog : DialogView {
    void SetCaption(std::string_view t) override { caption = t; }
    Rect OuterBounds() const override { return bounds; }
    Rect Placement() const override { return bounds; }
    void HideDialog() override { hidden = true; }
    void FitOuterSize(Size outer) override { fits.push_back(outer); }
    void StartFitPatience(int ms) override { patience = ms; }
    void Repaint() override { ++repaints; }
    bool Activated() const override { return active; }
    bool Framed() const override { return framed; }
    std::optional<std::int32_t> ClientTop() const override { return clientTop; }
    bool ShownAsPainted() const override { return shownAsPainted; }
    void CheckShownSoon() override { ++checksAsked; }
    void StartShowPatience(int ms) override { showPatience = ms; }
    std::string caption;
    std::optional<std::int32_t> clientTop;
    // The defaults describe a framed, active dialog whose painting already shows, and a
    // confirmation check that counts each request; a test changes them before the call it checks.
    bool shownAsPainted = true;
    bool framed = true;
    int checksAsked = 0, showPatience = 0;
    Rect bounds{285, 290, 453, 188};  // centred on 1024 x 768
    bool hidden = false;
    bool active = true;
    std::vector<Size> fits;
    int patience = 0, repaints = 0;
};

struct FakeBackdrop : BackdropView {
    struct Button {
        Point place;
        std::string caption;
        bool shown = false;
    };
    // As designed: ButtonA hidden until the first paint.
    FakeBackdrop() {
        // The map has no entry for ButtonA yet; the first access through operator[] creates a
        // default Button, whose shown is false.
        for (ControlId b : {jostl::backdrop::ExitButton, jostl::backdrop::ButtonB, jostl::backdrop::ButtonC}) buttons[b].shown = true;
    }
    void SetCaption(std::string_view t) override { caption = t; }
    Size ScreenSize() const override { return screen; }
    // Every button reports the designed 75 x 25, whatever its id.
    Size ButtonSize(ControlId) const override { return {75, 25}; }
    // photographs records each request's flag in call order.
    void TakePhotograph(bool covers) override { photographs.push_back(covers); }
    void PaintPicture() override { ++paints; }
    void ShowBackdrop() override { shown = true; ++showings; }
    bool BackdropShown() const override { return shown; }
    void HideBackdrop() override { shown = false; }
    void PlaceButton(ControlId b, Point p) override { buttons[b].place = p; }
    void SetButtonCaption(ControlId b, std::string_view c) override { buttons[b].caption = c; }
    void ShowButton(ControlId b, bool s) override { buttons[b].shown = s; }
    void MakeExitDefault() override { exitDefault = true; }
    // Face and style are accepted and dropped; only points, texts and placed rectangles are kept.
    void SetLineFace(int, std::string_view) override {}
    void SetLineStyle(int, FontStyleSet) override {}
    void SetLinePoints(int n, std::int32_t p) override { points[n] = p; }
    void SetLineText(int n, std::string_view t) override { texts[n] = t; }
    // A line whose points were set is twice its point size high (24 for 12 points); any other is
    // 13, the designed label height.
    std::int32_t LineHeight(int n) const override { return points.count(n) ? points.at(n) * 2 : 13; }
    void PlaceLine(int n, const Rect& r) override { lines[n] = r; }

    std::string caption;
    Size screen{1024, 768};
    std::vector<bool> photographs;
    int paints = 0;
    bool shown = false, exitDefault = false;
    int showings = 0;
    std::map<ControlId, Button> buttons;
    std::map<int, std::int32_t> points;
    std::map<int, std::string> texts;
    std::map<int, Rect> lines;
};

struct FakeConfig : ConfigView {
    struct Control {
        Rect bounds;
        std::string text;
        bool checked = true, shown = true, enabled = true, ctl3D = false, selected = false;
        std::optional<SystemColour> colour;
    };
    FakeConfig() {
        // As designed, before the editor's creation handler runs.
        for (const ControlDesign& d : DesignOf(Form::Editor).controls)
            controls[d.id] = {d.bounds, std::string(d.text), d.checked, d.visible, d.enabled, d.ctl3D, false, {}};
    }
    void SetCaption(std::string_view c) override { caption = c; }
    std::int32_t WindowWidth() const override { return window.width; }
    void PlaceWindow(const Rect& r) override { window = r; }
    void Place(ControlId c, const Rect& r) override { controls[c].bounds = r; }
    // Text and Checked use at(), so reading a control absent from the design throws
    // std::out_of_range; the setters create it instead.
    std::string Text(ControlId c) const override { return controls.at(c).text; }
    void SetText(ControlId c, std::string_view t) override { controls[c].text = t; }
    bool Checked(ControlId c) const override { return controls.at(c).checked; }
    void SetChecked(ControlId c, bool on) override { controls[c].checked = on; }
    void Show(ControlId c, bool on) override { controls[c].shown = on; }
    void Enable(ControlId c, bool on) override { controls[c].enabled = on; }
    void SetColour(ControlId c, SystemColour colour) override { controls[c].colour = colour; }
    void SetCtl3D(ControlId c, bool on) override { controls[c].ctl3D = on; }
    void SelectAll(ControlId c) override { controls[c].selected = true; }
    void Focus(ControlId c) override { focus = c; }
    // The prompt is recorded as the second argument, ": ", then the first; the preset answer, true
    // by default, is returned.
    bool Confirm(std::string_view p, std::string_view c) override {
        prompts.emplace_back(std::string(c) + ": " + std::string(p));
        return answer;
    }
    // busy keeps every on and off switch in order, so a test can see the state set and then
    // cleared.
    void ShowBusy(bool b) override { busy.push_back(b); }

    std::string caption;
    // Starts at the designed 453 x 188; WindowWidth reads its width and PlaceWindow replaces it
    // whole.
    Rect window{0, 0, 453, 188};
    std::map<ControlId, Control> controls;
    std::optional<ControlId> focus;
    std::vector<std::string> prompts;
    bool answer = true;
    std::vector<bool> busy;
};

// Answers fixed sizes: a 351 x 99 outer size and a 1024 x 768 screen; ShowModal counts openings
// and keeps the last point.
struct FakeTitle : TitleView {
    std::string Text() const override { return text; }
    void SetText(std::string_view t) override { text = t; }
    Size OuterSize() override { return {351, 99}; }
    Rect ScreenBounds() const override { return {0, 0, 1024, 768}; }
    void ShowModal(Point at) override { ++opened; place = at; }
    std::string text;
    int opened = 0;
    Point place;
};

}  // namespace jostl::test
