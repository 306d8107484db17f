#!/usr/bin/env python3
"""Writes the executable's .ico: the application's PNG scaled by ImageMagick to each size, every
image stored as PNG (as Windows has read them since Vista), in the order given, so that the one
Windows shows first comes first.

  make_ico.py ICON.png OUT.ico SIZE...
"""

import struct
import subprocess
import sys


def png(icon, size):
    return subprocess.run(
        ["convert", icon, "-background", "none", "-resize", f"{size}x{size}!", "-depth", "8",
         "png32:-"], check=True, capture_output=True).stdout


def main(icon, out, sizes):
    images = [(size, png(icon, size)) for size in sizes]
    # ICONDIR, then one ICONDIRENTRY per image (a width or height of 256 is written as 0), then
    # the images themselves.
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in images:
        side = 0 if size >= 256 else size
        data += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    data += b"".join(image for _, image in images)
    with open(out, "wb") as file:
        file.write(data)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], [int(size) for size in sys.argv[3:]])
