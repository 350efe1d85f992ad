#pragma once
#include <QImage>

#include <chrono>

// The desktop portal's photograph of the whole desktop, for Wayland sessions,
// where no program may read the screen.

// How long the portal may take: long enough for a person to answer a
// desktop's one-time permission question, not so long that anyone waits
// forever on a backend that never answers.
constexpr std::chrono::seconds kPortalPatience{60};

// Asks the portal for a photograph of the whole desktop and waits for it,
// running the event loop meanwhile. The file the portal wrote is deleted once
// read. Unanswered within patience, the request is closed, and with it any
// question the desktop still shows. Throws jostl::ScreenPhotographError when
// there is no picture.
QImage PhotographThroughPortal(std::chrono::milliseconds patience = kPortalPatience);
