#pragma once
// The program's four windows, as the main routine creates them. Windows reach
// each other only through these pointers (show, hide, captions, bounds).
class TAnnoyForm;
class TConfigForm;
class TBackgroundForm;
class TTitleForm;

struct Forms {
    TAnnoyForm* AnnoyForm = nullptr;
    TConfigForm* ConfigForm = nullptr;
    TBackgroundForm* BackgroundForm = nullptr;
    TTitleForm* TitleForm = nullptr;
    // Where the screen was photographed before any window existed (Wayland),
    // the dialog window is never shown: it is drawn on the picture instead.
    bool DrawnDialog = false;
};
