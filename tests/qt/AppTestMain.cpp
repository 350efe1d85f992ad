// Window tests run on Qt's offscreen platform unless told otherwise, so they
// need no display.
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/Application.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    int qtArgc = 1;
    JostlApplication app(qtArgc, argv);
    return RUN_ALL_TESTS();
}
