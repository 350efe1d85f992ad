#pragma once
// The window tests' look inside the program: its windows, its joke and the
// backdrop's picture.
#include <QImage>

#include "windows/AnnoyBG.h"
#include "windows/AnnoyUnit.h"
#include "windows/ConfigUnit.h"
#include "windows/GetTitle.h"
#include "Program.h"

struct WindowProbe {
    static TAnnoyForm& Dialog(const Program& p) { return *p.annoy_; }
    static TBackgroundForm& Backdrop(const Program& p) { return *p.backdrop_; }
    // Null until made: in the joke way, once the frozen screen stands.
    static TConfigForm* Editor(const Program& p) { return p.config_.get(); }
    static TTitleForm* Title(const Program& p) { return p.title_.get(); }
    static const jostl::JokeScreen& Joke(const Program& p) { return *p.joke_; }
    // Null where the picture is kept in the display server instead.
    static const QImage& DesktopImage(const TBackgroundForm& backdrop) { return backdrop.desktopImage_; }
};
