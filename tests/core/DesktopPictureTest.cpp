/*
 * Tests the desktop-picture geometry. ScreenInPicture cuts one screen's part out of a picture of
 * the whole desktop, scaled to the picture's pixels, and PictureShowsDesktop decides whether a
 * picture covers every screen at all. MatchingPlace pairs a wanted screen rectangle with one of a
 * list of places. StitchOutputs lays per-output copies into one picture at the finest scale and
 * reports each copy's place and whether gaps remain. The last test ties stitching to cutting:
 * cutting each output from the stitched picture must give back exactly the place it was stitched
 * into.
 */
#include "picture/DesktopPicture.h"

#include <gtest/gtest.h>

#include "GeometryPrint.h"

using namespace jostl;

TEST(ScreenInPicture, OneScreenCutFromTheWholeDesktop) {
    // Each case gives a screen and the desktop in logical coordinates, the picture's pixel size,
    // and the part of the picture expected to show that screen; an empty Rect means no part.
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
    // Traced cases: a desktop starting at -1280 puts the screen at 0 - (-1280) = 1280. At 1.5, the
    // right edge 1001 becomes 1501.5, rounded to 1502. When the picture is not the whole desktop,
    // as with the portal's 2560 x 2048, the whole picture is the part.
    for (const Case& c : cases) EXPECT_EQ(ScreenInPicture(c.screen, c.desktop, c.picture), c.part) << c.name;
}

// Only a photograph of the whole desktop has the other monitors' parts.
TEST(ScreenInPicture, WhetherThePictureShowsEveryScreen) {
    // Both true cases keep the desktop's 3200:1080 proportions, at 1 and at 2; a 1920-wide picture
    // of a 3200-wide desktop, an empty picture and an empty desktop do not count.
    EXPECT_TRUE(PictureShowsDesktop({0, 0, 3200, 1080}, {3200, 1080}));
    EXPECT_TRUE(PictureShowsDesktop({-1280, 0, 3200, 1080}, {6400, 2160}));  // device pixels at scale 2
    EXPECT_FALSE(PictureShowsDesktop({0, 0, 3200, 1080}, {1920, 1080}));   // one of two screens
    EXPECT_FALSE(PictureShowsDesktop({0, 0, 3200, 1080}, {0, 0}));
    EXPECT_FALSE(PictureShowsDesktop({0, 0, 0, 0}, {1920, 1080}));
}

// Qt's screens against the compositor's outputs: the same place, or through
// Xwayland at a scale a screen of another size on the same spot.
TEST(MatchingPlace, TheSamePlaceElseTheOneUnderItsCentre) {
    // match is the expected index into places, or -1 when none fits.
    struct Case { const char* name; Rect wanted; std::vector<Rect> places; int match; };
    const std::vector<Rect> two{{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
    const Case cases[] = {
        {"the same place", {1920, 0, 1920, 1080}, two, 1},
        {"the same place before a larger one holding it", {1920, 0, 1920, 1080}, {{0, 0, 3840, 1080}, two[1]}, 1},
        {"another size on the same spot", {1920, 0, 1280, 720}, two, 1},
        {"left of zero", {-1280, 0, 1280, 1024}, {two[0], {-1280, 0, 1280, 1024}}, 1},
        {"its centre on no place", {5000, 0, 100, 100}, two, -1},
        {"an empty place wanted", {0, 0, 0, 0}, two, -1},
        {"no places", {0, 0, 1920, 1080}, {}, -1},
    };
    // An exact place wins over an earlier, larger one that merely contains it (index 1, not 0). A
    // rectangle of another size matches by its centre, e.g. (2560, 360) inside the second place. A
    // centre on no place, an empty wanted rectangle or an empty list give -1.
    for (const Case& c : cases) EXPECT_EQ(MatchingPlace(c.wanted, c.places), c.match) << c.name;
}

TEST(StitchOutputs, EachCopyAtItsPlaceAtTheFinestScale) {
    // outputs pairs each output's logical rectangle with its copy's pixel size; picture, places
    // and gaps are the expected stitched size, each copy's rectangle in it, and whether some of
    // the picture is covered by no copy.
    struct Case {
        const char* name;
        std::vector<OutputCopy> outputs;
        Size picture;
        std::vector<Rect> places;
        bool gaps;
    };
    // Traced cases: the origin moves to the leftmost and topmost output, so (-1280, -200) lands at
    // (0, 0), (0, 0) at (1280, 200), and the height is 200 + 1080 = 1280. Beside a scale-2 output,
    // the scale-1 one gets a 2002-wide place at the finer scale. Beside 1.5, its edges 1001 and
    // 2001 map to 1501.5 and 3001.5, rounded to 1502 and 3002, a width of 1500.
    const Case cases[] = {
        {"one output", {{{0, 0, 1920, 1080}, {1920, 1080}}}, {1920, 1080}, {{0, 0, 1920, 1080}}, false},
        {"one output at scale 2", {{{0, 0, 1920, 1080}, {3840, 2160}}}, {3840, 2160}, {{0, 0, 3840, 2160}}, false},
        {"adjacent outputs share an edge",
         {{{0, 0, 1920, 1080}, {1920, 1080}}, {{1920, 0, 1920, 1080}, {1920, 1080}}},
         {3840, 1080},
         {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}},
         false},
        {"outputs of different heights leave a gap",
         {{{0, 0, 1920, 1080}, {1920, 1080}}, {{1920, 0, 1280, 1024}, {1280, 1024}}},
         {3200, 1080},
         {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
         true},
        {"an output at negative coordinates",
         {{{0, 0, 1920, 1080}, {1920, 1080}}, {{-1280, -200, 1280, 1024}, {1280, 1024}}},
         {3200, 1280},
         {{1280, 200, 1920, 1080}, {0, 0, 1280, 1024}},
         true},
        // 1001 logical pixels at 1.5: the edge between them rounds once, for both.
        {"fractional scales round the edges",
         {{{0, 0, 1001, 700}, {1502, 1050}}, {{1001, 0, 1001, 700}, {1502, 1050}}},
         {3004, 1050},
         {{0, 0, 1502, 1050}, {1502, 0, 1502, 1050}},
         false},
        // The coarser output is drawn to fit a place of the finer scale.
        {"a scale-1 output beside one at 2",
         {{{0, 0, 1000, 700}, {2000, 1400}}, {{1000, 0, 1001, 700}, {1001, 700}}},
         {4002, 1400},
         {{0, 0, 2000, 1400}, {2000, 0, 2002, 1400}},
         false},
        {"a scale-1 output beside one at 1.5",
         {{{0, 0, 1001, 700}, {1001, 700}}, {{1001, 0, 1000, 700}, {1500, 1050}}},
         {3002, 1050},
         {{0, 0, 1502, 1050}, {1502, 0, 1500, 1050}},
         false},
        {"no output", {}, {}, {}, false},
        {"an output with no place", {{{0, 0, 1920, 1080}, {1920, 1080}}, {{1920, 0, 0, 0}, {1, 1}}}, {}, {}, false},
        {"an empty copy", {{{0, 0, 1920, 1080}, {0, 0}}}, {}, {}, false},
    };
    // In the last three cases an empty output list, an output with no area, or a copy with no
    // pixels leaves the whole stitching empty: no picture, no places, no gaps.
    for (const Case& c : cases) {
        const Stitching s = StitchOutputs(c.outputs);
        EXPECT_EQ(s.picture, c.picture) << c.name;
        EXPECT_EQ(s.places, c.places) << c.name;
        EXPECT_EQ(s.gaps, c.gaps) << c.name;
    }
}

// What the covers cut from the stitched picture is what was stitched there.
TEST(StitchOutputs, EachOutputsPartIsItsPlace) {
    // Three outputs, two at scale 1.5 around one at scale 1, the first lying left of zero.
    const std::vector<OutputCopy> outputs{{{-1001, 0, 1001, 700}, {1502, 1050}},
                                          {{0, 0, 1280, 1024}, {1280, 1024}},
                                          {{1280, 0, 1001, 700}, {1502, 1050}}};
    const Stitching s = StitchOutputs(outputs);
    ASSERT_EQ(s.places.size(), outputs.size());
    // The union of the three logical rectangles: starting at -1001, 1001 + 1280 + 1001 = 3282 wide
    // and 1024 high.
    const Rect desktop{-1001, 0, 1001 + 1280 + 1001, 1024};
    // ScreenInPicture sees only the desktop and the stitched size, so each output lands on its
    // stitched place only if both functions map edges to pixels alike.
    for (size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(ScreenInPicture(outputs[i].logical, desktop, s.picture), s.places[i]) << i;
}
