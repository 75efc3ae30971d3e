#!/usr/bin/env python3
"""The image checks catch what they are there for: each case spoils one property of a copy of the
built program, or of its manifest, and expects exactly that finding. Usage: test_checks.py EXE"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

import check_hardening
import check_program

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = None  # the built program, from the command line


def pe_header(image):
    return struct.unpack_from("<I", image, 0x3C)[0]


def change_word(image, offset, set_bits=0, clear_bits=0):
    word = struct.unpack_from("<H", image, offset)[0]
    struct.pack_into("<H", image, offset, (word | set_bits) & ~clear_bits)


def clear_dll_characteristic(bit):
    return lambda image: change_word(image, pe_header(image) + 24 + 70, clear_bits=bit)


def set_tsaware(image):
    change_word(image, pe_header(image) + 24 + 70, set_bits=0x8000)


def strip_relocations(image):
    change_word(image, pe_header(image) + 22, set_bits=check_hardening.RELOCS_STRIPPED)


def make_code_writable(image):
    pe = pe_header(image)
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    for index in range(sections):
        flags_at = pe + 24 + optional_size + 40 * index + 36
        flags = struct.unpack_from("<I", image, flags_at)[0]
        if flags & check_hardening.MEM_EXECUTE:
            struct.pack_into("<I", image, flags_at, flags | check_hardening.MEM_WRITE)
            return
    raise AssertionError("no executable section")


def replace(old, new):
    """Same-length byte replacement: the image's layout stays valid."""
    assert len(old) == len(new)

    def mutate(image):
        at = bytes(image).find(old)
        assert at >= 0, "%r not in the image" % old
        image[at:at + len(old)] = new
    return mutate


def comment_out_windows_10(image):
    replace(b'<supportedOS Id="{8e0f7a12', b'<!--portedOS Id="{8e0f7a12')(image)
    replace(b'48fd50a15a9a}"/>', b'48fd50a15a9a}-->')(image)


# (what is spoiled, how, the check that must catch it, what its report must say)
IMAGE_CASES = [
    ("no NO_SEH", clear_dll_characteristic(check_hardening.NO_SEH),
     "check_hardening.py", "lack NO_SEH"),
    ("no ASLR", clear_dll_characteristic(check_hardening.DYNAMIC_BASE),
     "check_hardening.py", "lack DYNAMIC_BASE"),
    ("no DEP", clear_dll_characteristic(check_hardening.NX_COMPAT),
     "check_hardening.py", "lack NX_COMPAT"),
    # Control Flow Guard claimed with no guard tables to back it.
    ("faked CFG", lambda image: change_word(image, pe_header(image) + 24 + 70,
                                            set_bits=check_hardening.GUARD_CF),
     "check_hardening.py", "GUARD_CF set without a load configuration"),
    ("relocations stripped", strip_relocations, "check_hardening.py", "no base relocations"),
    ("writable code", make_code_writable, "check_hardening.py", "writable and executable"),
    ("no stack protector", replace(b"stack smashing detected", b"stack smashing detecte_"),
     "check_hardening.py", "no stack protector"),
    # A DLL that is not the system's: the runtime would have to be shipped beside the program.
    ("foreign import", replace(b"OLEAUT32.dll", b"OLEAUT64.dll"),
     "check_hardening.py", "beyond the system's: oleaut64.dll"),
    ("foreign import", replace(b"OLEAUT32.dll", b"OLEAUT64.dll"),
     "check_program.py", "imported DLLs"),
    # The manifest elevated: every start from a login script would ask for consent.
    ("elevation", replace(b'level="asInvoker" uiAccess="false"',
                          b'level="requireAdministrator"      '),
     "check_program.py", "manifest execution level"),
    # A Windows version left out: Windows 10 would run the program in 8.1's compatibility mode.
    ("Windows 10 unlisted", comment_out_windows_10, "check_program.py", "manifest supported OS"),
    # Header values the two linkers must agree on.
    ("Terminal Server aware", set_tsaware, "check_program.py", "TS aware"),
]


class ImageChecksTest(unittest.TestCase):
    def run_check(self, script, image):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        path = os.path.join(scratch.name, "Sarnivox.exe")
        with open(path, "wb") as f:
            f.write(image)
        done = subprocess.run([sys.executable, os.path.join(HERE, script), path],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return done.returncode, done.stdout

    def test_built_program_passes_both_checks(self):
        with open(PROGRAM, "rb") as f:
            image = f.read()
        for script in ("check_hardening.py", "check_program.py"):
            with self.subTest(script=script):
                code, output = self.run_check(script, image)
                self.assertEqual(code, 0, output)

    def test_each_spoiled_property_is_reported(self):
        with open(PROGRAM, "rb") as f:
            original = f.read()
        for what, mutate, script, finding in IMAGE_CASES:
            with self.subTest(what=what, script=script):
                image = bytearray(original)
                mutate(image)
                code, output = self.run_check(script, bytes(image))
                self.assertEqual(code, 1, output)
                self.assertIn(finding, output)
                # Only the spoiled property is reported: one finding, then the summary line.
                self.assertEqual(len(output.splitlines()), 2, output)


MANIFEST = b"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3"><security><requestedPrivileges>
    <requestedExecutionLevel level="asInvoker" uiAccess="false"/>
  </requestedPrivileges></security></trustInfo>
  <compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1"><application>
    <supportedOS Id="{e2011457-1546-43c5-a5fe-008deee3d3f0}"/>
    <supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>
    <supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>
    <supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>
    <supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>
  </application></compatibility>
  EXTRA
</assembly>"""

# (what is added to an otherwise right manifest, the fact that must change)
MANIFEST_CASES = [
    # Version 6 of the common controls draws the dialog with visual styles and other metrics.
    (b"""<dependency><dependentAssembly><assemblyIdentity type="win32"
         name="Microsoft.Windows.Common-Controls" version="6.0.0.0" processorArchitecture="x86"
         publicKeyToken="6595b64144ccf1df" language="*"/></dependentAssembly></dependency>""",
     "dependencies"),
    # DPI awareness turns off scaling by the system: the dialog would measure differently.
    (b"""<application xmlns="urn:schemas-microsoft-com:asm.v3"><windowsSettings>
         <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>
         </windowsSettings></application>""",
     "windows settings"),
    (b"""<application xmlns="urn:schemas-microsoft-com:asm.v3"><windowsSettings>
         <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2
         </dpiAwareness></windowsSettings></application>""",
     "windows settings"),
]


class ManifestFactsTest(unittest.TestCase):
    def test_expected_manifest_matches(self):
        found = check_program.manifest(MANIFEST.replace(b"EXTRA", b""))
        self.assertEqual(found, check_program.EXPECTED_MANIFEST)

    def test_additions_that_change_the_look_are_seen(self):
        for extra, key in MANIFEST_CASES:
            with self.subTest(key=key, extra=extra[:40]):
                found = check_program.manifest(MANIFEST.replace(b"EXTRA", extra))
                self.assertNotEqual(found[key], check_program.EXPECTED_MANIFEST[key])
                others = {k: v for k, v in found.items() if k != key}
                self.assertEqual(others, {k: v for k, v in check_program.EXPECTED_MANIFEST.items()
                                          if k != key})


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
