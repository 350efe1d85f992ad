"""Start-up as a user meets it: no file yet, then the sample's joke."""
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
import unittest

from harness import JOSTL, Session, install_as, main


class FirstStart(unittest.TestCase):
    def test_writes_the_sample_and_stays_up(self):
        with Session() as s:
            s.start()
            s.wait_window("^Jostlemaker$")
            sample = s.profile("JOSTL.ini")
            self.assertTrue(sample.startswith(b"[Application]\nTitle=Intelligence Test\nLine1=Question 1.\n"))
            self.assertTrue(sample.endswith(b"Name7=MS San Serif\nSize7=8\n"))
            time.sleep(0.5)
            self.assertIsNone(s.app.poll(), "the program ended on its own")

    def test_second_start_of_jostl_shows_the_sample_joke(self):
        with Session() as s:
            s.start()
            s.wait_window("^Jostlemaker$")
            s.app.kill()
            s.app.wait()
            s.start()
            s.wait_window("^Intelligence Test$")

    def test_odd_arguments_name_a_file_that_is_not_there(self):
        with Session() as s:
            args = [b"\xff\xfe\x80 odd", b"x" * 100000, b"-display", b":99", b"-style"] + [b"a"] * 1000
            s.start(*args)
            s.wait_window("^Jostlemaker$")
            self.assertIsNone(s.app.poll())

    def test_unwritable_profile_directory_is_a_startup_error(self):
        with Session() as s:
            os.rmdir(s.profile_dir)
            with open(s.profile_dir, "w") as f:  # a file where the directory belongs
                f.write("x")
            s.start(exe=install_as(s, "prank"))
            # The error box is captioned with the program's default title.
            s.wait_window("^prank$")
            s.key("Return")
            self.assertEqual(s.wait_exit(), 1)

    def test_a_renamed_copy_leaves_an_edited_sample_untouched(self):
        with Session() as s:
            edited = b"; my own joke\n[Application]\nTitle=Edited\n[Exit]\nRun=true\n"
            s.write_profile("JOSTL.ini", edited)
            s.start(exe=install_as(s, "prank"))
            s.wait_window("^Jostlemaker$")
            self.assertEqual(s.profile("JOSTL.ini"), edited)
            self.assertEqual(os.listdir(s.profile_dir), ["JOSTL.ini"])


class TerminalQuestions(unittest.TestCase):
    """--help and --version answer in the terminal. Run without any display, so
    that reaching for one would end with code 1."""

    def run_without_display(self, *args, exe=None):
        home = tempfile.mkdtemp(prefix="jostl-e2e-")
        try:
            env = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME")}
            env["HOME"] = home
            if exe:  # a joke: a link in a folder of its own
                os.makedirs(os.path.join(home, "bin"))
                os.symlink(os.path.abspath(JOSTL), os.path.join(home, "bin", exe))
            done = subprocess.run([os.path.join(home, "bin", exe) if exe else JOSTL, *args], env=env,
                                  capture_output=True, text=True, timeout=30)
            written = [os.path.relpath(os.path.join(d, f), home) for d, _, fs in os.walk(home) for f in fs]
            return done, [w for w in written if w != os.path.join("bin", exe or "")], home
        finally:
            shutil.rmtree(home)

    def test_help_and_version_print_and_exit_0_without_a_window_or_a_file(self):
        done, written, _ = self.run_without_display("--version")
        self.assertEqual((done.returncode, done.stderr, written), (0, "", []))
        self.assertRegex(done.stdout, r"^jostl \(JOSTL\) \d+\.\d+\.\d+\nCopyright \(c\) \d{4} The JOSTL developers\n"
                                      r"License MIT: ")
        done, written, _ = self.run_without_display("--help")
        self.assertEqual((done.returncode, done.stderr, written), (0, "", []))
        self.assertTrue(done.stdout.startswith("Usage: %s [/Config | FILE...]\n" % os.path.basename(JOSTL)))
        folder = os.path.dirname(os.path.abspath(JOSTL))
        self.assertIn("\njostl.ini is looked for first in the executable's folder,\n  %s\n"
                      "then in the per-user folder,\n  ~/.config/jostl\n"
                      "The sample goes to ~/.config/jostl/JOSTL.ini.\n" % folder, done.stdout)
        self.assertRegex(done.stdout, r"\nReport bugs to: \S+@\S+\n$")

    def test_a_jokes_help_names_its_own_file_and_folder(self):
        done, written, home = self.run_without_display("--help", exe="prank")
        self.assertEqual((done.returncode, written), (0, []))
        self.assertIn("Usage: prank [/Config", done.stdout)
        self.assertIn("\nprank.ini is looked for first in the executable's folder,\n  %s/bin\n" % home, done.stdout)

    def test_every_other_command_line_is_the_jokes(self):
        # Each is a file name or the configuration argument: the program
        # reaches for the display, finds none, says so in one line.
        for args in (["--help", "x"], ["x", "--version"], ["-h"], ["--HELP"], ["--help="], ["--version "], ["-V"]):
            done, written, _ = self.run_without_display(*args)
            self.assertEqual((done.returncode, done.stdout, written), (1, "", []), args)
            self.assertEqual(len(done.stderr.splitlines()), 1, (args, done.stderr))


class Listener:
    """A Unix socket that accepts clients on a thread of its own, handing each
    to `welcome`, until it is closed."""

    def __init__(self, bind):
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        bind(self.listener)
        self.listener.listen(8)
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            self.welcome(client)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.listener.close()


class RationedDisplay(Listener):
    """A display in front of a real X server that lets `admit` clients through
    and turns every later one away, as a server with a full client table does."""

    def __init__(self, real_display, admit):
        self.real = real_display and "\0/tmp/.X11-unix/X" + real_display.lstrip(":")
        self.admit = admit
        super().__init__(self._bind_free_display)

    def _bind_free_display(self, listener):
        for number in range(700, 800):  # a free display number, in the abstract namespace
            try:
                listener.bind("\0/tmp/.X11-unix/X%d" % number)
                break
            except OSError:
                continue
        self.display = ":%d" % number

    def welcome(self, client):
        if self.admit > 0:
            self.admit -= 1
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(self.real)
            for a, b in ((client, server), (server, client)):
                threading.Thread(target=self._pump, args=(a, b), daemon=True).start()
        else:
            self._refuse(client)

    @staticmethod
    def _refuse(client):
        # The connection setup's "Failed" answer, in the byte order the client chose.
        request = client.recv(4096)
        order = "<" if request[:1] == b"l" else ">"
        reason = b"Maximum number of clients reached"
        padded = reason + b"\0" * (-len(reason) % 4)
        client.sendall(struct.pack(order + "BBHHH", 0, len(reason), 11, 0, len(padded) // 4) + padded)
        client.close()

    @staticmethod
    def _pump(source, sink):
        try:
            while data := source.recv(65536):
                sink.sendall(data)
        except OSError:
            pass
        for end in (source, sink):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


SILENT_X = 776  # in the abstract namespace, as RationedDisplay's


class Listening(Listener):
    """A socket at `path` that accepts every client and then closes it at once
    (answer=False) or keeps it and never says a word (answer=None)."""

    def __init__(self, path, answer):
        self.answer = answer
        self.kept = []
        super().__init__(lambda listener: listener.bind(path))

    def welcome(self, client):
        if self.answer is False:
            client.close()
        else:
            self.kept.append(client)

    def __exit__(self, *exc):
        super().__exit__(*exc)
        for c in self.kept:
            c.close()


class NoDisplay(unittest.TestCase):
    def run_without(self, **env):
        with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as runtime:
            base = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR")}
            base.update(XDG_CONFIG_HOME=home, HOME=home, XDG_SESSION_TYPE="x11")
            base.update({k: v.replace("{runtime}", runtime) for k, v in env.items()})
            base = {k: v for k, v in base.items() if v is not None}
            result = subprocess.run([JOSTL], env=base, capture_output=True, timeout=30)
            self.assertEqual(os.listdir(home), [], "the program went on without a display")
            return result

    def assert_one_line(self, result, line):
        # Exit code 1 of its own: not the toolkit's abort (SIGABRT, a core), nor its lines.
        self.assertEqual((result.returncode, result.stderr.decode()), (1, line + "\n"))

    def test_every_display_the_toolkit_cannot_open_is_one_line_and_exit_code_1(self):
        runtime = "{runtime}"
        rows = [
            ("no display", {}, "JOSTL: no display to open: DISPLAY is not set"),
            ("a display that cannot be opened", {"DISPLAY": ":987"}, 'JOSTL: cannot open display ":987"'),
            # Wayland first, then X, as the toolkit falls back.
            ("WAYLAND_DISPLAY with no compositor behind it, no DISPLAY",
             {"WAYLAND_DISPLAY": "wayland-jostl-none", "XDG_RUNTIME_DIR": runtime},
             'JOSTL: cannot open Wayland display "wayland-jostl-none"; no display to open: DISPLAY is not set'),
            ("the same in a Wayland session, with an X display that cannot be opened",
             {"WAYLAND_DISPLAY": "wayland-jostl-none", "XDG_RUNTIME_DIR": runtime, "XDG_SESSION_TYPE": "wayland",
              "DISPLAY": ":987"},
             'JOSTL: cannot open Wayland display "wayland-jostl-none"; cannot open display ":987"'),
            ("Wayland asked for, no compositor", {"QT_QPA_PLATFORM": "wayland", "XDG_RUNTIME_DIR": runtime},
             'JOSTL: cannot open Wayland display "wayland-0"'),
            # libwayland writes its own complaint straight to stderr.
            ("Wayland asked for, no runtime folder", {"QT_QPA_PLATFORM": "wayland"},
             'JOSTL: cannot open Wayland display "wayland-0" (XDG_RUNTIME_DIR is not set)'),
            ("a platform that does not exist", {"QT_QPA_PLATFORM": "nonesuch", "DISPLAY": ":987"},
             'JOSTL: cannot start the Qt platform "nonesuch"'),
            # Platforms that start but cannot show the program: no framebuffer
            # behind linuxfb; vkkhrdisplay draws Vulkan surfaces only.
            ("a framebuffer that is none", {"QT_QPA_PLATFORM": "linuxfb:fb=/dev/null"},
             'JOSTL: the Qt platform "linuxfb" found no screen'),
            ("a platform for Vulkan windows only", {"QT_QPA_PLATFORM": "vkkhrdisplay"},
             'JOSTL: the Qt platform "vkkhrdisplay" cannot show the program\'s windows'),
            # Platforms without any display: the joke would run unseen for ever.
            ("the offscreen platform", {"QT_QPA_PLATFORM": "offscreen"},
             'JOSTL: the Qt platform "offscreen" shows nothing to anyone'),
            ("the minimal platform", {"QT_QPA_PLATFORM": "minimal"},
             'JOSTL: the Qt platform "minimal" shows nothing to anyone'),
            ("the toolkit's reports switched off", {"DISPLAY": ":987", "QT_LOGGING_RULES": "*=false"},
             "JOSTL: no display could be opened"),
        ]
        for name, env, line in rows:
            with self.subTest(name):
                self.assert_one_line(self.run_without(**env), line)

    def test_a_display_that_closes_at_once_or_never_answers_ends_within_seconds(self):
        runtime = tempfile.mkdtemp(prefix="jostl-e2e-run-")
        os.chmod(runtime, 0o700)
        try:
            with Listening(os.path.join(runtime, "wl-closes"), answer=False), \
                    Listening(os.path.join(runtime, "wl-silent"), answer=None), \
                    Listening("\0/tmp/.X11-unix/X%d" % SILENT_X, answer=None):
                rows = [
                    ("a Wayland socket that closes at once",
                     {"WAYLAND_DISPLAY": "wl-closes", "XDG_SESSION_TYPE": "wayland"},
                     'JOSTL: the Wayland display "wl-closes" closed the connection'),
                    ("a Wayland socket that never answers",
                     {"WAYLAND_DISPLAY": "wl-silent", "XDG_SESSION_TYPE": "wayland"},
                     'JOSTL: the Wayland display "wl-silent" does not answer'),
                    ("an X socket that never answers", {"DISPLAY": ":%d" % SILENT_X},
                     'JOSTL: the display ":%d" does not answer' % SILENT_X),
                    ("both silent: X is tried after Wayland",
                     {"WAYLAND_DISPLAY": "wl-silent", "XDG_SESSION_TYPE": "wayland", "DISPLAY": ":%d" % SILENT_X},
                     'JOSTL: the display ":%d" does not answer' % SILENT_X),
                ]
                for name, env, line in rows:
                    with self.subTest(name):
                        start = time.monotonic()
                        result = self.run_without(XDG_RUNTIME_DIR=runtime, **env)
                        self.assertLess(time.monotonic() - start, 20)
                        self.assert_one_line(result, line)
        finally:
            shutil.rmtree(runtime)

    def test_a_broken_wayland_session_with_a_working_x_display_runs_on_x(self):
        for answer in (False, None):
            with self.subTest("closes at once" if answer is False else "never answers"), Session() as s:
                runtime = os.path.join(s.tmp, "runtime")
                os.mkdir(runtime, 0o700)
                with Listening(os.path.join(runtime, "wl-broken"), answer=answer):
                    s.env.update(WAYLAND_DISPLAY="wl-broken", XDG_SESSION_TYPE="wayland", XDG_RUNTIME_DIR=runtime)
                    s.env.pop("QT_QPA_PLATFORM")
                    s.start()
                    s.wait_window("^Jostlemaker$")
                    self.assertIsNone(s.app.poll())

    def test_a_display_that_turns_the_program_away_is_named(self):
        with RationedDisplay(None, admit=0) as d:
            self.assert_one_line(self.run_without(DISPLAY=d.display), 'JOSTL: cannot open display "%s"' % d.display)

    def test_a_display_with_room_for_one_more_client_runs_the_program(self):
        # What a separate check connection would take is the program's own.
        with Session() as s, RationedDisplay(s.display, admit=1) as d:
            real = s.env
            s.env = dict(real, DISPLAY=d.display)
            s.start()
            s.env = real
            s.wait_window("^Jostlemaker$")
            self.assertIsNone(s.app.poll())


if __name__ == "__main__":
    main()
