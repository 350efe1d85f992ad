/*
 * Tests the joke dialog's geometry. DrawDialogFrame splits an outer rectangle into nested frame
 * parts: inner border, caption bar, title text and client area. CentredDialog places the fixed 453
 * x 188 dialog in the middle of a screen. The screen-cut and whole-desktop checks also run here
 * against the same cases.
 */
#include "joke/DialogFrame.h"

#include <gtest/gtest.h>

using namespace jostl;

namespace jostl {
// gtest finds this overload by argument-dependent lookup in namespace jostl and uses it to print a
// Rect in failure messages as {left, top, width, height}.
void PrintTo(const Rect& b, std::ostream* os) { *os << "{" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << "}"; }
}  // namespace jostl

TEST(DrawDialogFrame, TheDesignedDialogsParts) {
    // Each part is inset from the last. Inner is 2 in on every side (453 to 449). The caption is 2
    // further in, 445 wide and 18 high. The title text is 4 more to the right. The client area
    // runs from 1 below the caption (450 + 18 + 1 = 469) to 2 above inner's bottom (469 + 161 =
    // 630 = 448 + 184 - 2).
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
    // Zero, tiny and negative outer sizes must clamp every inset part at zero width and height
    // rather than go below.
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
    // Left is the screen's left plus half the leftover width, truncated toward zero: (1920 - 453)
    // / 2 = 733.5, giving 733. On a 400 x 100 screen the leftover is negative, (400 - 453) / 2 =
    // -26 and (100 - 188) / 2 = -44, so the dialog overhangs the screen on every side.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {733, 446, 453, 188}},
        {{0, 0, 1024, 768}, {285, 290, 453, 188}},
        {{1920, 0, 1280, 1024}, {1920 + 413, 418, 453, 188}},  // a primary screen right of another
        {{0, 0, 400, 100}, {-26, -44, 453, 188}},               // smaller than the dialog
    };
    for (const Case& c : cases) EXPECT_EQ(CentredDialog(c.screen), c.dialog);
}

TEST(ScreenInPicture, OneScreenCutFromTheWholeDesktop) {
    struct Case { const char* name; Rect screen; Rect desktop; Size picture; Rect part; };
    const Case cases[] = {
        {"one screen", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {1920, 1080}, {0, 0, 1920, 1080}},
        {"scale 2", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {3840, 2160}, {0, 0, 3840, 2160}},
        {"right of two", {1920, 0, 1280, 1024}, {0, 0, 3200, 1080}, {3200, 1080}, {1920, 0, 1280, 1024}},
        {"left of two, desktop starting left of zero", {0, 0, 1920, 1080}, {-1280, 0, 3200, 1080}, {3200, 1080},
         {1280, 0, 1920, 1080}},
        {"scale 1.5 edges, not sizes", {0, 0, 1001, 700}, {0, 0, 2002, 700}, {3003, 1050}, {0, 0, 1502, 1050}},
        {"a portal that photographs one of two screens", {1920, 0, 1280, 1024}, {0, 0, 3200, 1080}, {2560, 2048},
         {0, 0, 2560, 2048}},
        {"screen outside the picture", {5000, 0, 100, 100}, {0, 0, 1920, 1080}, {1920, 1080}, {0, 0, 0, 0}},
        {"empty picture", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0}, {0, 0, 0, 0}},
        {"empty desktop", {0, 0, 1920, 1080}, {0, 0, 0, 0}, {1920, 1080}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenInPicture(c.screen, c.desktop, c.picture), c.part) << c.name;
}

// Only a photograph of the whole desktop has the other monitors' parts.
TEST(ScreenInPicture, WhetherThePictureShowsEveryScreen) {
    EXPECT_TRUE(PictureShowsDesktop({0, 0, 3200, 1080}, {3200, 1080}));
    EXPECT_TRUE(PictureShowsDesktop({-1280, 0, 3200, 1080}, {6400, 2160}));  // device pixels at scale 2
    EXPECT_FALSE(PictureShowsDesktop({0, 0, 3200, 1080}, {1920, 1080}));   // one of two screens
    EXPECT_FALSE(PictureShowsDesktop({0, 0, 3200, 1080}, {0, 0}));
    EXPECT_FALSE(PictureShowsDesktop({0, 0, 0, 0}, {1920, 1080}));
}
