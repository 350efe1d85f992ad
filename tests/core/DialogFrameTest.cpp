#include "joke/DialogFrame.h"

#include <gtest/gtest.h>

#include "GeometryPrint.h"

using namespace jostl;

TEST(DrawDialogFrame, TheDesignedDialogsParts) {
    const DrawnFrame f = DrawDialogFrame({733, 446, 453, 188});
    EXPECT_EQ(f.outer, (Rect{733, 446, 453, 188}));
    EXPECT_EQ(f.inner, (Rect{735, 448, 449, 184}));
    EXPECT_EQ(f.caption, (Rect{737, 450, 445, 18}));
    EXPECT_EQ(f.title, (Rect{741, 450, 441, 18}));
    // The client area starts under the caption bar, above the first line (30 below the top).
    EXPECT_EQ(f.client, (Rect{737, 469, 445, 161}));
    EXPECT_LT(f.client.top, 446 + 30);
    // The buttons (148 below the top, 25 high) stand inside it.
    EXPECT_LE(446 + 148 + 25, f.client.top + f.client.height);
}

TEST(DrawDialogFrame, TinyBoundsGiveNoNegativeSizes) {
    for (const Rect outer : {Rect{0, 0, 0, 0}, Rect{5, 5, 3, 3}, Rect{0, 0, 10, 20}, Rect{0, 0, -4, -9}}) {
        const DrawnFrame f = DrawDialogFrame(outer);
        for (const Rect& part : {f.inner, f.caption, f.title, f.client}) {
            EXPECT_GE(part.width, 0);
            EXPECT_GE(part.height, 0);
        }
    }
}

TEST(CentredDialog, HalvesOfTheRemainingSpace) {
    struct Case { Rect screen; Rect dialog; };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {733, 446, 453, 188}},
        {{0, 0, 1024, 768}, {285, 290, 453, 188}},
        {{1920, 0, 1280, 1024}, {1920 + 413, 418, 453, 188}},  // a primary screen right of another
        {{0, 0, 400, 100}, {-26, -44, 453, 188}},               // smaller than the dialog
    };
    for (const Case& c : cases) EXPECT_EQ(CentredDialog(c.screen), c.dialog);
}
