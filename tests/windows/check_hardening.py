#!/usr/bin/env python3
"""Checks the exploit mitigations of built Windows images: ASLR with relocations, DEP, no SEH, no
writable code, the stack protector linked in, system DLLs only. Usage: check_hardening.py IMAGE..."""
import os
import struct
import sys

from check_program import imports

DYNAMIC_BASE, NX_COMPAT, NO_SEH, GUARD_CF = 0x0040, 0x0100, 0x0400, 0x4000
RELOCS_STRIPPED = 0x0001
MEM_EXECUTE, MEM_WRITE = 0x20000000, 0x80000000
# libssp's failure handler: linked in only when compiled code calls it.
STACK_PROTECTOR_MARK = b"stack smashing detected"
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "ole32.dll", "oleaut32.dll",
               "advapi32.dll", "msvcrt.dll", "ntdll.dll"}


def facts(image):
    """What the checks look at, read from the PE headers."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise AssertionError("not a PE image")
    sections, optional_size, characteristics = struct.unpack_from("<H12xHH", image, pe + 6)
    optional = pe + 24
    dll_characteristics = struct.unpack_from("<H", image, optional + 70)[0]
    reloc_rva, reloc_size = struct.unpack_from("<II", image, optional + 96 + 5 * 8)
    load_config_size = struct.unpack_from("<I", image, optional + 96 + 10 * 8 + 4)[0]
    writable_code = []
    for index in range(sections):
        entry = pe + 24 + optional_size + 40 * index
        name = image[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
        flags = struct.unpack_from("<I", image, entry + 36)[0]
        if flags & MEM_EXECUTE and flags & MEM_WRITE:
            writable_code.append(name)
    return {
        "dll_characteristics": dll_characteristics,
        "relocations": 0 if characteristics & RELOCS_STRIPPED or not reloc_rva else reloc_size,
        "load_config": load_config_size,
        "writable_code": writable_code,
        "stack_protector": STACK_PROTECTOR_MARK in image,
        "imports": sorted(set(imports(image))),
    }


def problems(image):
    found = facts(image)
    missing = [name for name, bit in (("DYNAMIC_BASE", DYNAMIC_BASE), ("NX_COMPAT", NX_COMPAT),
                                      ("NO_SEH", NO_SEH))
               if not found["dll_characteristics"] & bit]
    result = ["DllCharacteristics lack " + name for name in missing]
    if found["dll_characteristics"] & GUARD_CF and not found["load_config"]:
        # clang's -mguard=cf sets the flag even when the runtime has no load configuration to
        # hold the guard tables: a claim of Control Flow Guard without it.
        result.append("GUARD_CF set without a load configuration")
    if not found["relocations"]:
        # Without relocations the loader cannot move the image: DYNAMIC_BASE would be a promise only.
        result.append("no base relocations")
    result += ["section %s is writable and executable" % name for name in found["writable_code"]]
    if not found["stack_protector"]:
        result.append("no stack protector linked in")
    others = [dll for dll in found["imports"] if dll not in SYSTEM_DLLS]
    if others:
        result.append("imports DLLs beyond the system's: " + ", ".join(others))
    return result, found


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1].split("Usage: ")[-1])
        return 2
    failed = 0
    for path in sys.argv[1:]:
        with open(path, "rb") as image_file:
            image = image_file.read()
        found_problems, found = problems(image)
        name = os.path.basename(path)
        for problem in found_problems:
            print("%s: %s" % (name, problem))
        print("%s: DllCharacteristics 0x%04x, relocations %d bytes, stack protector %s, imports %s: %s"
              % (name, found["dll_characteristics"], found["relocations"],
                 "yes" if found["stack_protector"] else "no", " ".join(found["imports"]),
                 "ok" if not found_problems else "%d problems" % len(found_problems)))
        failed += bool(found_problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
