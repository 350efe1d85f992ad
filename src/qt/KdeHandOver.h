#pragma once
// What the start does where KWin refuses its picture (KWinScreenShot.h): KWin
// grants it only to the installed program its .desktop file names. A joke
// under another name (a renamed copy) hands itself over: the process becomes
// the granted program (exec), started as the joke was, under the joke's own
// path, so its file, its editor's save and Quit's command stay the joke's; the
// picture is then taken there. The granted program itself, refused, has KDE's
// application index rebuilt and asks again for a few seconds, as KWin honours
// a newly listed program a moment later. Still refused: the refusal, which
// names the joke, is the start's error.
#include <QString>

#include <functional>

// Runs `photograph`, the start's photograph before any window, and on a
// refusal does as above; `granted` is the program KWin grants it to.
void PhotographHandingOverOnKde(const std::function<void()>& photograph,
                                const QString& granted = QStringLiteral(JOSTL_GRANTED_EXECUTABLE));
