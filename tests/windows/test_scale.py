"""JOSTL.exe at 100, 125 and 150 % display scale (LogPixels 96, 120, 144):
the joke dialog and the editor grow as a whole."""
import os
import time
import unittest

from wine_harness import WineSession, main, patterned_desktop

JOKE = (
    "[Application]\r\nTitle=Brain Test\r\n"  # no Line keys: "Line 1" ... "Line 7", without descenders
    "[Buttons]\r\nExit=NO\r\nFirst=Yes!\r\nSecond=Unsure\r\nThird=Duh!\r\n"
)


def scaled(value, dpi):
    """Designed pixels at this density, halves away from zero."""
    return (value * dpi + 48) // 96


class Layout:
    """Where the designed dialog stands on 1024 x 768 at a density."""

    def __init__(self, dpi):
        self.dpi = dpi
        self.W, self.H = scaled(453, dpi), scaled(188, dpi)
        self.L, self.T = (1024 - self.W) // 2, (768 - self.H) // 2
        self.button = (scaled(75, dpi), scaled(25, dpi))
        bw = self.button[0]
        top = self.T + scaled(148, dpi)
        a = self.L + scaled(10, dpi)
        b = a + bw + scaled(30, dpi)
        c = b + bw + scaled(30, dpi)
        self.home = {"A": (a, top), "B": (b, top), "C": (c, top), "Exit": (self.L + self.W - bw - scaled(10, dpi), top)}

    def s(self, value):
        return scaled(value, self.dpi)

    @property
    def rect(self):
        return (self.L, self.T, self.W, self.H)


# ButtonA's table entries 1, 2 and 3, as the core's table gives them.
FIRST_JUMPS = {96: [(295, 388), (500, 388), (25, 92)],
               120: [(242, 389), (500, 389), (31, 110)],
               144: [(187, 389), (495, 389), (37, 126)]}


def uniform(region):
    return region == region[:3] * (len(region) // 3)


def runs(flags):
    """The (start, length) of each run of true values."""
    out, start = [], None
    for i, f in enumerate(flags + [False]):
        if f and start is None:
            start = i
        elif not f and start is not None:
            out.append((start, i - start))
            start = None
    return out


class Scaled(unittest.TestCase):
    DPIS = (96, 120, 144)

    def session(self, dpi):
        s = WineSession(dpi=dpi)
        self.addCleanup(s.close)
        os.replace(s.exe, os.path.join(s.exe_dir, "Prank.exe"))
        s.exe = os.path.join(s.exe_dir, "Prank.exe")
        s.write_beside_exe("Prank.ini", JOKE)
        return s

    def shoot(self, s, name):
        """Kept for a person to look at when JOSTL_SHOTS names a folder."""
        folder = os.environ.get("JOSTL_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            s.screenshot().save(os.path.join(folder, name))

    def test_the_joke_grows_as_a_whole(self):
        for dpi in self.DPIS:
            with self.subTest(dpi=dpi):
                self.check_joke(dpi)

    def check_joke(self, dpi):
        s = self.session(dpi)
        g = Layout(dpi)
        bw, bh = g.button
        s.set_root_picture(patterned_desktop())
        before = s.screenshot()
        s.start()
        s.wait_window("^Brain Test$")
        L, T, W, H = g.rect
        top, bottom = T + g.s(30), g.home["A"][1]

        def ink_runs(sh):
            # Rows with ink at the lines' left, between the caption bar and the buttons.
            ink = []
            for y in range(top, bottom):
                face = sh.pixel(L + W - g.s(12), y)
                ink.append(any(sh.pixel(x, y) != face for x in range(L + g.s(8), L + g.s(8) + g.s(60))))
            return runs(ink)

        # Up once the buttons and the lines are painted: the lines are controls
        # of their own and may paint after the buttons under load.
        frozen = s.wait_screen(
            lambda sh: all(not uniform(sh.region(*g.home[b], bw, bh)) for b in ("A", "B", "C", "Exit"))
            and len(ink_runs(sh)) >= 7,
            message="the joke screen did not come up at %d dpi" % dpi)
        self.shoot(s, "joke-%d.ppm" % dpi)
        # The photographed dialog covers exactly its scaled outer rectangle.
        for x, y, w, h, inside in [(L, T - 1, W, 1, False), (L, T, W, 1, True), (L, T + H - 1, W, 1, True),
                                   (L, T + H, W, 1, False), (L - 1, T, 1, H, False), (L, T, 1, H, True),
                                   (L + W - 1, T, 1, H, True), (L + W, T, 1, H, False)]:
            self.assertEqual(frozen.region(x, y, w, h) != before.region(x, y, w, h), inside, (x, y, w, h))
        # Seven lines of ink, one above the other, all above the buttons.
        self.assertEqual(len(ink_runs(frozen)), 7, ink_runs(frozen))
        # Four buttons, apart: the face colour between them.
        row = g.home["A"][1] + bh // 2
        order = [g.home[b][0] for b in ("A", "B", "C", "Exit")]
        for left, right in zip(order, order[1:]):
            self.assertTrue(uniform(frozen.region(left + bw + 1, row, right - left - bw - 2, 1)), (left, right))
        # ButtonA dodges to its first places, scaled, under the pointer.
        at = g.home["A"]
        for place in FIRST_JUMPS[dpi]:
            s.move(at[0] + bw // 2, at[1] + bh // 2)
            s.move(at[0] + bw // 2 + 1, at[1] + bh // 2 + 1)
            s.wait_screen(lambda sh: sh.region(*place, bw, bh) != frozen.region(*place, bw, bh)
                          and not uniform(sh.region(*place, bw, bh)),
                          message="ButtonA did not jump to %s at %d dpi" % (place, dpi))
            at = place
        s.key("Return")
        self.assertEqual(s.wait_exit(), 0)
        s.close()

    def test_the_editor_grows_as_a_whole_and_saves_what_is_typed(self):
        for dpi in self.DPIS:
            with self.subTest(dpi=dpi):
                self.check_editor(dpi)

    def check_editor(self, dpi):
        s = self.session(dpi)
        g = Layout(dpi)
        s.start("/Config")
        editor = s.wait_window("^Brain Test$")
        self.assertEqual(s.geometry(editor), g.rect)
        s.move(0, 0)  # no hint over the window
        L, T, W, H = g.rect
        column = L + g.s(300)  # right of the lines' texts, left of Save

        def client_origin(shot):
            """Found from the line edits, the one long run of their colour in
            the column below the caption bar: eCaption1's top edge is 14
            pixels (scaled) below the client area's, its left edge 8."""
            lines_colour = shot.pixel(column, T + H // 2)
            top = next((y for y in range(T, T + H - 5)
                        if all(shot.pixel(column, y + i) == lines_colour for i in range(5))), None)
            if top is None or top < T + g.s(19):  # not drawn yet: the caption bar comes first
                return None
            # On eCaption1's last row, below its text and blinking caret.
            row = top + g.s(16) - 1
            left = next(x for x in range(L, L + W - 5) if all(shot.pixel(x + i, row) == lines_colour for i in range(5)))
            return left - g.s(8), top - g.s(14)

        def settled():
            # The same twice: the frame is drawn after the controls.
            first = client_origin(s.screenshot())
            time.sleep(0.5)
            return first if first and client_origin(s.screenshot()) == first else None
        client_left, client_top = s.wait_for(settled, 15, "the editor was not drawn")
        self.shoot(s, "editor-%d.ppm" % dpi)
        # Type into eFirst (inside ButtonA, right of its check box) and eExit,
        # each once it has lit up with the focus.
        for left, text in [(g.s(45), "Sure"), (g.s(373), "Nope")]:
            inside = (client_left + left + g.s(30), client_top + g.s(136) + g.s(10))
            face = s.screenshot().pixel(*inside)
            s.click(*inside)
            s.wait_screen(lambda sh: sh.pixel(*inside) != face, message="the caption edit did not take the focus")
            s.type(text)
        # Save, the tall button 10 pixels (scaled) in from the window's outer width, then OK.
        s.click(client_left + W - g.s(51) + g.s(20), client_top + g.s(24) + g.s(40))
        s.wait_window("^Exit and Save$")
        s.key("Return")
        self.assertEqual(s.wait_exit(), 0)
        with open(os.path.join(s.exe_dir, "Prank.ini"), "rb") as f:
            data = f.read()
        self.assertIn(b"[Buttons]\r\nExit=Nope\r\nFirst=Sure\r\nSecond=Unsure\r\nThird=Duh!\r\n", data)
        s.close()


if __name__ == "__main__":
    main()
