# SPDX-License-Identifier: MIT
"""The Windows resources of the built programs, read from their PE files as Explorer,
Task Manager and the loader read them: the icon in each size that Windows picks,
greyscale and opaque and the same as assets/inkfolio.ico; the version information;
and the application manifest.

usage: resources_test.py VERSION ICON inkfolio.exe bmpconv.exe"""

import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ICON_SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"


def resources(path):
    """{(type, id): data} of the PE file's resource section, each resource in its
    first language."""
    image = open(path, "rb").read()
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    assert image[pe:pe + 4] == b"PE\0\0", f"{path} is not a PE file"
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    assert struct.unpack_from("<H", image, optional)[0] == 0x20B, f"{path} is not 64-bit"
    rsrc_rva, rsrc_size = struct.unpack_from("<II", image, optional + 112 + 2 * 8)
    assert rsrc_size, f"{path} has no resources"

    def offset(rva):
        for i in range(sections):
            _, size, address, raw_size, raw = struct.unpack_from("<8sIIII", image,
                                                                 optional + optional_size + 40 * i)
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise AssertionError(f"{path}: address {rva:#x} in no section")

    root = offset(rsrc_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<HH", image, root + directory + 12)
        for i in range(named + numbered):
            key, value = struct.unpack_from("<II", image, root + directory + 16 + 8 * i)
            yield key, value

    found = {}
    for kind, names in entries(0):
        for name, languages in entries(names & 0x7FFFFFFF):
            _, leaf = next(entries(languages & 0x7FFFFFFF))
            data_rva, size = struct.unpack_from("<II", image, root + leaf)
            found[kind, name] = image[offset(data_rva):offset(data_rva) + size]
    return found


def icon_file_images(path):
    """{(width, height): image data} of an .ico file."""
    data = open(path, "rb").read()
    _, kind, count = struct.unpack_from("<HHH", data)
    assert kind == 1, f"{path} is not an icon"
    images = {}
    for i in range(count):
        width, height, _, _, _, _, size, at = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        images[width or 256, height or 256] = data[at:at + size]
    return images


def program_icon(found):
    """{(width, height): image data} of the program's first icon group, the one that
    Explorer shows, with each entry's bits a pixel."""
    group = found[min(key for key in found if key[0] == RT_GROUP_ICON)]
    _, kind, count = struct.unpack_from("<HHH", group)
    assert kind == 1
    images = {}
    for i in range(count):
        width, height, _, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", group,
                                                                      6 + 14 * i)
        images[width or 256, height or 256] = (bits, found[RT_ICON, icon_id])
    return images


def bmp_pixels(width, height, image):
    """(pixels as (b, g, r), the AND mask's bytes) of a BMP image in an icon."""
    header, image_width, doubled, planes, bits = struct.unpack_from("<IiiHH", image)
    assert (image_width, doubled, planes, bits) == (width, 2 * height, 1, 24), (
        f"{width}x{height}: header of {image_width}x{doubled}, {planes} planes, {bits} bits")
    stride = (width * 3 + 3) // 4 * 4
    pixels = image[header:header + stride * height]
    rows = [pixels[y * stride:y * stride + width * 3] for y in range(height)]
    mask = image[header + stride * height:]
    assert len(mask) == (width + 31) // 32 * 4 * height, f"{width}x{height}: mask of {len(mask)}"
    return [tuple(row[x:x + 3]) for row in rows for x in range(0, len(row), 3)], mask


def version_nodes(block, at=0, end=None):
    """The nodes of a version resource from at to end, each as (key, value bytes,
    children): a node is its length, its value's length, its type (1: text, whose
    length counts characters), its key in UTF-16 and then, each at 32 bits, its value
    and its children."""
    end = len(block) if end is None else end
    while at + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        if not length:
            break
        key_end = at + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[at + 6:key_end].decode("utf-16-le")
        value_at = align(key_end + 2)
        value_size = value_length * 2 if kind == 1 else value_length
        children_at = align(value_at + value_size)
        yield key, block[value_at:value_at + value_size], list(
            version_nodes(block, children_at, at + length))
        at = align(at + length)


def align(at):
    return (at + 3) // 4 * 4


def version_strings(block):
    """(the fixed file version as four numbers, {name: value} of its string tables)."""
    (key, fixed, children), = version_nodes(block)
    assert key == "VS_VERSION_INFO", key
    signature, _, ms, ls = struct.unpack_from("<IIII", fixed)
    assert signature == 0xFEEF04BD, "no fixed file information"
    strings = {name: value.decode("utf-16-le").rstrip("\0")
               for child, _, tables in children if child == "StringFileInfo"
               for _, _, entries in tables for name, value, _ in entries}
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF), strings


class ResourcesTest(unittest.TestCase):
    version = icon = None
    programs = []  # (file, name, description)

    def test_icon_in_every_size_windows_shows_greyscale_and_opaque(self):
        stored = icon_file_images(self.icon)
        self.assertEqual(sorted(stored), [(size, size) for size in ICON_SIZES])
        for path, _, _ in self.programs:
            icon = program_icon(resources(path))
            self.assertEqual(sorted(icon), sorted(stored), path)
            for (width, height), (bits, image) in icon.items():
                with self.subTest(path=path, size=width):
                    self.assertEqual(bits, 24)
                    self.assertEqual(image, stored[width, height])
                    if width == 256:
                        self.assertEqual(image[:8], b"\x89PNG\r\n\x1a\n")
                        self.assertEqual(struct.unpack_from(">4sII", image, 12),
                                         (b"IHDR", 256, 256))
                        continue
                    pixels, mask = bmp_pixels(width, height, image)
                    self.assertEqual(set(mask), {0}, "a pixel is transparent")
                    self.assertTrue(all(b == g == r for b, g, r in pixels), "not greyscale")
                    self.assertGreater(len(set(pixels)), 2, "no picture")

    def test_version_information(self):
        major, minor = map(int, self.version.split("."))
        for path, name, description in self.programs:
            with self.subTest(path=path):
                fixed, strings = version_strings(resources(path)[RT_VERSION, 1])
                self.assertEqual(fixed, (major, minor, 0, 0))
                self.assertEqual(strings["ProductName"], "Inkfolio")
                self.assertEqual(strings["FileDescription"], description)
                self.assertEqual(strings["FileVersion"], self.version)
                self.assertEqual(strings["ProductVersion"], self.version)
                self.assertEqual(strings["OriginalFilename"], name)
                self.assertRegex(strings["LegalCopyright"], r"^© \d{4} The Inkfolio developers$")

    def test_manifest(self):
        for path, _, _ in self.programs:
            with self.subTest(path=path):
                found = resources(path)
                manifests = [key for key in found if key[0] == RT_MANIFEST]
                # The loader reads the one of ID 1 for a program.
                self.assertEqual(manifests, [(RT_MANIFEST, 1)])
                manifest = ElementTree.fromstring(found[RT_MANIFEST, 1])
                settings = manifest.find(f"{ASM_V3}application/{ASM_V3}windowsSettings")
                self.assertEqual(settings.findtext(f"{SETTINGS_2016}dpiAwareness"),
                                 "PerMonitorV2")
                # and no older declaration beside it that could say otherwise.
                self.assertIsNone(settings.find(f"{SETTINGS_2005}dpiAware"))
                self.assertEqual(settings.findtext(f"{SETTINGS_2016}longPathAware"), "true")
                supported = [os.get("Id") for os in manifest.iter(f"{COMPATIBILITY}supportedOS")]
                self.assertEqual(supported, [WINDOWS_10])
                level = next(manifest.iter(f"{ASM_V3}requestedExecutionLevel"))
                self.assertEqual(level.get("level"), "asInvoker")
                identity = manifest.find(f"{ASM_V1}assemblyIdentity")
                self.assertEqual(identity.get("processorArchitecture"), "amd64")


if __name__ == "__main__":
    ResourcesTest.version, ResourcesTest.icon, inkfolio, bmpconv = sys.argv[1:5]
    ResourcesTest.programs = [
        (inkfolio, "inkfolio.exe", "Inkfolio"),
        (bmpconv, "bmpconv.exe", "Inkfolio: преобразование файлов BMP"),
    ]
    unittest.main(argv=sys.argv[:1])
