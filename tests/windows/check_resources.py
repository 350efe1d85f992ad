"""What JOSTL.exe says about itself, read from its resources as Explorer
reads them: the program's own icon and a full version resource whose version
is the project's (the one the package and --version give)."""
import os
import re
import struct
import sys
import unittest

EXE, SOURCE, VERSION = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:]

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16


def resources(path):
    """{(type id, name id): bytes} of a PE file's resource tree (first language)."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0"
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    assert struct.unpack_from("<H", data, optional)[0] == 0x20B, "a 64-bit PE"
    rva, _ = struct.unpack_from("<II", data, optional + 112 + 2 * 8)  # data directory 2: resources
    table = optional + optional_size

    def offset(address):
        for i in range(sections):
            size, start, _, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            if start <= address < start + size:
                return address - start + raw
        raise ValueError("address %#x outside every section" % address)

    root = offset(rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, root + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, root + directory + 16 + 8 * i)
            yield name, target

    found = {}
    for kind, kind_dir in entries(0):
        for name, name_dir in entries(kind_dir & 0x7FFFFFFF):
            _, leaf = next(entries(name_dir & 0x7FFFFFFF))
            address, size = struct.unpack_from("<II", data, root + leaf)
            found[(kind, name)] = data[offset(address):offset(address) + size]
    return found


def version_strings(block):
    """The StringFileInfo values and the fixed file version of a VS_VERSIONINFO."""
    strings = {}

    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        key_end = block.index(b"\0\0", at + 6)
        while (key_end - at - 6) % 2:
            key_end = block.index(b"\0\0", key_end + 1)
        key = block[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        value = block[value_at:value_at + value_size]
        child = (value_at + value_size + 3) & ~3
        while child < at + length:
            child_length = node(child)
            child = (child + child_length + 3) & ~3
        if kind == 1 and value_length:
            strings[key] = value.decode("utf-16-le").rstrip("\0")
        return length

    node(0)
    signature, _, ms, ls = struct.unpack_from("<IIII", block, 40)
    assert signature == 0xFEEF04BD
    return strings, (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def icon_images(ico):
    """The images of a .ico file by their (width, height), 0 standing for 256."""
    _, kind, count = struct.unpack_from("<HHH", ico, 0)
    assert kind == 1
    images = {}
    for i in range(count):
        w, h, _, _, _, _, size, at = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
        images[(w, h)] = ico[at:at + size]
    return images


class Resources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.resources = resources(EXE)

    def test_the_icon_is_the_programs_own_at_the_sizes_windows_picks_from(self):
        groups = sorted(name for kind, name in self.resources if kind == RT_GROUP_ICON)
        self.assertEqual(groups[:1], [1], "Explorer shows the icon group with the lowest id")
        group = self.resources[(RT_GROUP_ICON, 1)]
        count = struct.unpack_from("<H", group, 4)[0]
        in_exe = {}
        for i in range(count):
            w, h, _, _, _, _, _, image_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            in_exe[(w, h)] = self.resources[(RT_ICON, image_id)]
        with open(os.path.join(SOURCE, "resources", "icons", "jostl.ico"), "rb") as f:
            drawn = icon_images(f.read())
        self.assertTrue({(16, 16), (32, 32), (48, 48), (0, 0)} <= set(in_exe), sorted(in_exe))
        self.assertEqual(in_exe, drawn)

    def test_the_version_resource_is_full_and_says_the_projects_version(self):
        strings, fixed = version_strings(self.resources[(RT_VERSION, 1)])
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            copyright_line = re.search(r"^Copyright \(c\) .+$", f.read(), re.M).group(0)
        self.assertEqual(strings, {
            "CompanyName": "The JOSTL developers",
            "FileDescription": "JOSTL",
            "FileVersion": VERSION,
            "InternalName": "JOSTL",
            "LegalCopyright": copyright_line,
            "OriginalFilename": "JOSTL.exe",
            "ProductName": "JOSTL",
            "ProductVersion": VERSION,
        })
        self.assertEqual(fixed, tuple(int(p) for p in VERSION.split(".")) + (0,))


if __name__ == "__main__":
    unittest.main(verbosity=2)
