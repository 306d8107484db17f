#!/usr/bin/env python3
"""Writes the C++ source of the window icons: the application's PNG scaled by ImageMagick to the
sizes desktops ask windows for, as RGBA pixels, so the shell decodes no image at run time.

  embed_window_icons.py ICON.png OUT.cpp
"""

import os
import subprocess
import sys

SIZES = (16, 24, 32, 48, 64, 128, 256)


def pixels(icon, size):
    return subprocess.run(
        ["convert", icon, "-background", "none", "-resize", f"{size}x{size}!", "-depth", "8",
         "rgba:-"], check=True, capture_output=True).stdout


def literal(data):
    # Octal escapes of three digits can never run into the next byte, unlike hexadecimal ones.
    return "".join(chr(b) if 0x20 <= b < 0x7F and chr(b) not in '"\\?' else f"\\{b:03o}"
                   for b in data)


def main(icon, out):
    images = []
    for size in SIZES:
        data = pixels(icon, size)
        if len(data) != size * size * 4:
            sys.exit(f"{icon}: ImageMagick made {len(data)} bytes of a {size}x{size} image")
        # Pieces well under the 65536 bytes that compilers must accept in one literal.
        pieces = ", ".join(f'"{literal(data[at:at + 16384])}"sv'
                           for at in range(0, len(data), 16384))
        images.append(f"      image({size}, {{{pieces}}}),\n")
    source = (
        "// Written by cmake/embed_window_icons.py from the application file's icon.\n"
        '#include "appdef/window_icons.hpp"\n\n'
        "#include <initializer_list>\n#include <string_view>\n\n"
        "namespace parvane::appdef {\n"
        "namespace {\n\n"
        "RgbaImage image(std::uint32_t size, std::initializer_list<std::string_view> pieces) {\n"
        "  RgbaImage icon{size, size, {}};\n"
        "  for (std::string_view piece : pieces) {\n"
        "    icon.pixels.insert(icon.pixels.end(), piece.begin(), piece.end());\n"
        "  }\n"
        "  return icon;\n"
        "}\n\n"
        "}  // namespace\n\n"
        "std::vector<RgbaImage> window_icons() {\n"
        "  using namespace std::string_view_literals;\n"
        "  return {\n" + "".join(images) + "  };\n}\n\n"
        "}  // namespace parvane::appdef\n")
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out + ".part", "w", encoding="ascii") as file:
        file.write(source)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main(*sys.argv[1:])
