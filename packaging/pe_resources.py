"""The resource directory of a PE32 image, read from the image's bytes: what the packaging takes
from the built images (packaging/msi_payload.py) and what the image checks look at
(tests/windows/check_program.py)."""
import struct


class NotAnImage(ValueError):
    """The bytes are no PE image at all: a text file, say."""


def resources(image):
    """Yields (type, name, language, data) for each resource of a PE32 image; a named entry has
    its name as text. Nothing when the image has no resource directory. Raises NotAnImage for
    bytes that are no PE image, and ValueError for an image it cannot read."""
    if image[:2] != b"MZ" or len(image) < 0x40:
        raise NotAnImage("not a PE image")
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise NotAnImage("not a PE image")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    if struct.unpack_from("<H", image, optional)[0] != 0x10B:
        raise ValueError("not a PE32 image")
    rsrc_rva, rsrc_size = struct.unpack_from("<II", image, optional + 96 + 2 * 8)
    if rsrc_size == 0:
        return
    table = optional + optional_size
    for index in range(sections):
        virtual_address, raw_size, raw_pointer = struct.unpack_from("<12xIII", image,
                                                                    table + 40 * index)
        if virtual_address <= rsrc_rva < virtual_address + raw_size:
            delta = raw_pointer - virtual_address
            break
    else:
        raise ValueError("the resource directory lies outside every section")
    base = rsrc_rva + delta

    def entries(offset):
        named, numbered = struct.unpack_from("<HH", image, base + offset + 12)
        for index in range(named + numbered):
            name, target = struct.unpack_from("<II", image, base + offset + 16 + 8 * index)
            if name & 0x80000000:
                length = struct.unpack_from("<H", image, base + (name & 0x7FFFFFFF))[0]
                start = base + (name & 0x7FFFFFFF) + 2
                name = image[start:start + 2 * length].decode("utf-16-le")
            yield name, target

    for kind, kind_dir in entries(0):
        for name, name_dir in entries(kind_dir & 0x7FFFFFFF):
            for language, leaf in entries(name_dir & 0x7FFFFFFF):
                data_rva, size = struct.unpack_from("<II", image, base + leaf)
                yield kind, name, language, image[data_rva + delta:data_rva + delta + size]
