# SPDX-License-Identifier: MIT
"""Pictures for the end-to-end tests: reading the BMP files that the program saves
and the pages that the printer gets, making pictures for the program to open, and
building the file that it should save."""

import struct
from dataclasses import dataclass


@dataclass
class Picture:
    """Rows of bytes, three a pixel (red, green, blue), top row first."""

    width: int
    rows: list

    @property
    def height(self):
        return len(self.rows)

    def pixel(self, x, y):
        return tuple(self.rows[y][3 * x : 3 * x + 3])

    def __eq__(self, other):
        return self.width == other.width and self.rows == other.rows


def difference(picture, other):
    """Where two pictures first differ, in words, for a failure message."""
    if (picture.width, picture.height) != (other.width, other.height):
        return f"in size, {picture.width}x{picture.height} against {other.width}x{other.height}"
    for y, (row, other_row) in enumerate(zip(picture.rows, other.rows)):
        if row != other_row:
            x = next(x for x in range(picture.width) if picture.pixel(x, y) != other.pixel(x, y))
            return f"at ({x}, {y}): {picture.pixel(x, y)} against {other.pixel(x, y)}"
    return "none"


def cropped(picture, x0, y0, width, height):
    rows = picture.rows[y0 : y0 + height]
    return Picture(width, [row[3 * x0 : 3 * (x0 + width)] for row in rows])


def blank(width, height):
    return Picture(width, [b"\xff" * (3 * width)] * height)


def test_pattern(width, height):
    """A picture whose neighbouring pixels all differ, so that any shift shows."""
    return Picture(
        width,
        [
            bytes(c for x in range(width) for c in ((x * 37) % 256, (y * 53) % 256, (x + y) % 200))
            for y in range(height)
        ],
    )


def placed(drawing, picture, x0, y0):
    """drawing with picture copied over it at (x0, y0), clipped at its edges."""
    rows = list(drawing.rows)
    left, right = max(0, x0), min(drawing.width, x0 + picture.width)
    for y in range(max(0, y0), min(drawing.height, y0 + picture.height)):
        if left < right:
            source = picture.rows[y - y0][3 * (left - x0) : 3 * (right - x0)]
            rows[y] = rows[y][: 3 * left] + source + rows[y][3 * right :]
    return Picture(drawing.width, rows)


def read(path):
    """Reads an uncompressed BMP file of 24 or 32 bits a pixel."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:2] != b"BM":
        raise ValueError(f"{path} is no BMP file")
    offset, _, width, height, _, bits = struct.unpack_from("<IIiiHH", data, 10)
    step = bits // 8
    if step not in (3, 4):
        raise ValueError(f"{path} has {bits} bits a pixel")
    stride = (width * step + 3) // 4 * 4
    order = range(height - 1, -1, -1) if height > 0 else range(-height)
    rows = []
    for y in order:
        stored = data[offset + y * stride : offset + y * stride + width * step]
        row = bytearray(3 * width)
        row[0::3], row[1::3], row[2::3] = stored[2::step], stored[1::step], stored[0::step]
        rows.append(bytes(row))
    return Picture(width, rows)


def _headers(width, height, bits, pixel_bytes):
    file_header = struct.pack("<2sIHHI", b"BM", 54 + pixel_bytes, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, pixel_bytes, 0, 0, 0, 0)
    return file_header + info


def encode24(picture):
    """A 24-bit BMP file, bottom row first, rows padded to four bytes."""
    padding = bytes(-picture.width * 3 % 4)
    body = bytearray()
    for row in reversed(picture.rows):
        stored = bytearray(row)
        stored[0::3], stored[2::3] = row[2::3], row[0::3]
        body += stored + padding
    return _headers(picture.width, picture.height, 24, len(body)) + body


def encode32(picture):
    """The program's own BMP form: 32 bits a pixel (blue, green, red, 255), bottom
    row first, no compression, resolutions and colour counts 0."""
    body = bytearray()
    fourth = b"\xff" * picture.width
    for row in reversed(picture.rows):
        stored = bytearray(4 * picture.width)
        stored[0::4], stored[1::4], stored[2::4] = row[2::3], row[1::3], row[0::3]
        stored[3::4] = fourth
        body += stored
    return _headers(picture.width, picture.height, 32, len(body)) + body


def read_ppm(path):
    """Reads a binary PPM file (P6, 8 bits a channel), as poppler's tools write them."""
    with open(path, "rb") as file:
        magic, width, height, maxval, pixels = file.read().split(maxsplit=4)
    if magic != b"P6" or maxval != b"255":
        raise ValueError(f"{path} is no 8-bit P6 file")
    width, stride = int(width), 3 * int(width)
    return Picture(width, [pixels[y * stride : (y + 1) * stride] for y in range(int(height))])


def _marked(picture, is_marked):
    white_row = b"\xff" * (3 * picture.width)
    for y, row in enumerate(picture.rows):
        if row != white_row:
            for x in range(picture.width):
                if is_marked(row[3 * x : 3 * x + 3]):
                    yield x, y


def dark_box(picture, threshold=128):
    """The smallest box (x0, y0, x1, y1), edges inclusive, that holds every pixel
    whose channels all lie below threshold; None when there is none."""
    dark = list(_marked(picture, lambda p: max(p) < threshold))
    if not dark:
        return None
    xs, ys = [x for x, _ in dark], [y for _, y in dark]
    return min(xs), min(ys), max(xs), max(ys)


def blobs(picture):
    """The groups of touching (8-connected) pixels that are not white, as pairs of
    their box (x0, y0, x1, y1), edges inclusive, and the set of their pixels, in
    the order of their tops, then lefts."""
    left = set(_marked(picture, lambda p: p != b"\xff\xff\xff"))
    groups = []
    while left:
        todo = [left.pop()]
        group = set(todo)
        while todo:
            x, y = todo.pop()
            for near in [(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]:
                if near in left:
                    left.remove(near)
                    group.add(near)
                    todo.append(near)
        xs, ys = [x for x, _ in group], [y for _, y in group]
        groups.append(((min(xs), min(ys), max(xs), max(ys)), group))
    return sorted(groups, key=lambda group: (group[0][1], group[0][0]))
