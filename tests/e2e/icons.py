"""Icons as the suite compares them: the images of a .ico file and the ones Wine's X11 driver
publishes for a window (_NET_WM_ICON), both as rows of ARGB pixels keyed by (width, height)."""
import struct
import subprocess


def ico_images(path):
    """{(width, height, bits per pixel): [ARGB, ...]} for each image of the icon file, its mask
    made transparent (alpha 0, colour 0) and every other pixel opaque."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<HHH", data, 0)[2]
    images = {}
    for n in range(count):
        width, height, _, _, _, _, _, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * n)
        width, height = width or 256, height or 256
        header_size, _, _, _, bits = struct.unpack_from("<IiiHH", data, offset)
        used = struct.unpack_from("<I", data, offset + 32)[0]
        colors = used or (1 << bits if bits <= 8 else 0)
        palette = [struct.unpack_from("<BBBB", data, offset + header_size + 4 * i)
                   for i in range(colors)]
        colour_at = offset + header_size + 4 * colors
        colour_stride = (width * bits + 31) // 32 * 4
        mask_at = colour_at + colour_stride * height
        mask_stride = (width + 31) // 32 * 4
        pixels = []
        for y in range(height):
            row = height - 1 - y  # bottom-up
            for x in range(width):
                bit = x * bits
                byte = data[colour_at + row * colour_stride + bit // 8]
                index = (byte >> (8 - bits - bit % 8)) & ((1 << bits) - 1)
                blue, green, red, _ = palette[index]
                masked = (data[mask_at + row * mask_stride + x // 8] >> (7 - x % 8)) & 1
                pixels.append(0 if masked else 0xFF000000 | red << 16 | green << 8 | blue)
        images[(width, height, bits)] = pixels
    return images


def window_icons(title, env):
    """{(width, height): [ARGB, ...]} of the top-level X window titled `title`; None when there
    is no such window, {} when it has no icon."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True,
                          check=True, stdin=subprocess.DEVNULL).stdout
    windows = [line.split()[0] for line in tree.splitlines() if '"%s":' % title in line]
    if len(windows) != 1:
        return None
    values = subprocess.run(["xprop", "-notype", "-id", windows[0], "32c", "_NET_WM_ICON"],
                            env=env, capture_output=True, text=True, check=True,
                            stdin=subprocess.DEVNULL).stdout
    if "=" not in values:
        return {}
    numbers = [int(n) for n in values.split("=", 1)[1].replace("\n", " ").split(",") if n.strip()]
    icons, at = {}, 0
    while at + 2 <= len(numbers):
        width, height = numbers[at], numbers[at + 1]
        icons[(width, height)] = numbers[at + 2:at + 2 + width * height]
        at += 2 + width * height
    return icons
