#pragma once
#include <QImage>

#include <chrono>

// The desktop portal's photograph of the whole desktop, for Wayland sessions,
// where no program may read the screen.

// How long the portal may take once no question of the desktop's stands:
// long enough for a slow backend, not so long that anyone waits forever on
// one that never answers.
constexpr std::chrono::seconds kPortalPatience{60};

// How long the portal itself waits for the user's answer to its question
// before it gives up on it (its own call to the desktop's dialog times out),
// and how late past that it has surely given up. The desktop may keep the
// question on the screen after that, but an answer to it reaches nobody.
constexpr std::chrono::seconds kPortalQuestionLife{25};
constexpr std::chrono::seconds kPortalQuestionLateness{2};

// Asks the portal for a photograph of the whole desktop and waits for it,
// running the event loop meanwhile. The file the portal wrote is deleted once
// read. While the desktop may be asking the user whether programs may take
// screenshots (no answer to that question is stored yet), the wait has no
// end: the question is on the screen, and a message now would open under it.
// Where the portal gives up on its question (after questionLife, or plus
// lateness where it says nothing), the question it left on the screen is
// closed and the program asks anew, so the user's answer always counts.
// Otherwise, unanswered within patience, the request is closed. Throws
// jostl::ScreenPhotographError when there is no picture; after a Deny the
// portal keeps, its message says how to allow screenshots again.
QImage PhotographThroughPortal(std::chrono::milliseconds patience = kPortalPatience,
                               std::chrono::milliseconds questionLife = kPortalQuestionLife,
                               std::chrono::milliseconds lateness = kPortalQuestionLateness);
