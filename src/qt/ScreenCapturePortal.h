#pragma once
#include <QImage>

#include <chrono>
#include <memory>

#include "DesktopSession.h"
#include "ScreenCapture.h"

// The way in a Wayland session, where no program may read the screen: the
// desktop portal photographs it once, before any window of the program exists
// (so none is in the picture), and the dialog is drawn on the picture where
// the real one would have stood.

// The way this session allows, from Qt's platform and the session's variables.
jostl::ScreenAccess SessionScreenAccess();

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

// A capture that hands out the photograph taken at start, with the dialog
// drawn on it at the dialog window's place; once.
std::unique_ptr<ScreenCapture> MakePictureCapture(QImage desktop);
