"""JOSTL.exe is what people are sent: built again from a copy of the source in
another folder, it must come out with the same bytes."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import rebuild  # noqa: E402

SOURCE = os.path.abspath(os.environ.get("JOSTL_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")))
EXE = os.environ.get("JOSTL_EXE", "")
COPY = os.path.abspath(os.environ.get("JOSTL_REBUILD_DIR", os.path.join(SOURCE, "build", "windows-rebuild"))) + "/jostl-copy"


class Reproducible(unittest.TestCase):
    def test_a_second_build_elsewhere_gives_the_same_exe(self):
        if os.environ.get("JOSTL_BUILD_TYPE", "Release") != "Release":
            self.skipTest("the release build is the one people are sent")
        started = time.monotonic()
        rebuild.copy_source(SOURCE, COPY)
        out = os.path.join(COPY, "out")
        rebuild.build(COPY, out, "JOSTL", "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(COPY, "cmake", "mingw-w64.cmake"))
        print("\nsecond build in %s: %.0f s" % (out, time.monotonic() - started), file=sys.stderr)
        self.assertIsNone(rebuild.difference(EXE, os.path.join(out, "JOSTL.exe")))
        self.assertEqual(rebuild.folders_named(EXE, [SOURCE, os.path.dirname(EXE), COPY]), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
