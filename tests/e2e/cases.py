"""The end-to-end case table: one row a run of the real program, with what it must show, call
and write. The rows are data; the harness in harness.py runs and judges them."""
import os
import re
import shutil
import threading
import time

from report import of_kind

ASK = b"start\r\n0\r\none\r\ntwo\r\n three \r\nfour\r\nfive\r\n"
AUTO = b"start\r\n1\r\none\r\ntwo\r\n three \r\nfour\r\nfive\r\n"
FIVE_ARGS = '3:"one" 3:"two" 7:" three " 4:"four" 4:"five"'
DIFFERS = "CheckConfiguration 0 0\n"

NOT_INSTALLED = "NetMeeting not installed, corrupt, or wrong version"
NO_VALUE = "A non-NULL parameter had no value"
CHECK_FAILED = "Unable to check NetMeeting configuration"
STOP_FAILED = "Unable to stop running NetMeeting"
UPDATE_FAILED = "Unable to update NetMeeting configuration"
DID_NOT_START = "NetMeeting did not start"

# What every case runs under, over the fixture's environment; a case's env adds to it or
# overrides it (a case about a locale sets its own LC_ALL).
CASE_ENV = {"WINEDEBUG": "-all", "LC_ALL": "C.UTF-8",
            "WINEDLLOVERRIDES": "mscoree,mshtml="}
# Wine takes the ANSI code page from LC_ALL; the command line is written in it.
ANSI_CODE_PAGES = {"C.UTF-8": "cp1252", "ja_JP.UTF-8": "cp932"}
JAPANESE = {"LC_ALL": "ja_JP.UTF-8"}


class Case:
    """One run. `calls` are the component's operations after creation, Release included;
    `boxes` the debug message texts in order ({file} stands for the command file path as given);
    `answer` how the dialog is answered (None: it must not appear)."""

    def __init__(self, name, why, file=ASK, script="", debug=True, calls=(), boxes=(),
                 answer=None, exit=0, cmdline=None, file_name="call.txt", path=None,
                 extra_actions=(), setup=None, timeout_ms=20000, checks=(),
                 box_icon="information", screenshot=False, env=None, folder=""):
        self.name, self.why = name, why
        self.file, self.script, self.debug = file, script, debug
        self.calls = None if calls is None else list(calls)
        self.boxes, self.answer, self.exit = list(boxes), answer, exit
        self.cmdline, self.file_name, self.path = cmdline, file_name, path
        self.extra_actions = list(extra_actions)
        self.setup, self.timeout_ms, self.checks = setup, timeout_ms, list(checks)
        self.box_icon, self.screenshot, self.env = box_icon, screenshot, dict(env or {})
        # A subfolder for the command file and the component's script and log.
        self.folder = folder

    def environment(self):
        """The variables this run sets: the defaults, then the case's own."""
        return {**CASE_ENV, **self.env}

    def code_page(self):
        """The Python codec of the ANSI code page the program runs in."""
        return ANSI_CODE_PAGES[self.environment()["LC_ALL"]]


def with_quiet_twins(cases):
    """Every case that shows a message box runs again without /debug: same calls, same exit
    status, and no window at all. The twin runs under the same environment, locale included."""
    result = []
    for case in cases:
        result.append(case)
        if case.boxes and case.debug and case.cmdline is None:
            twin = Case(case.name + "_quiet", case.why + " (without /debug: silent)",
                        file=case.file, script=case.script, debug=False, calls=case.calls,
                        answer=case.answer, exit=case.exit, file_name=case.file_name,
                        path=case.path, setup=case.setup,
                        timeout_ms=case.timeout_ms, checks=case.checks, env=case.env,
                        folder=case.folder)
            result.append(twin)
    return result


# Setups run once the case's folder and file exist. The context holds "dir", "file" and "exe";
# a setup may change them, or add "hold" (a file the driver keeps open for writing) or
# "background" (a thread started together with the program).
def hold_file_for_writing(context):
    context["hold"] = context["file"]


def make_folder_command_file(context):
    os.makedirs(context["file"], exist_ok=True)


def copy_program_as(name):
    def setup(context):
        target = os.path.join(context["dir"], name)
        shutil.copy(context["exe"], target)
        context["exe"] = target
    return setup


def huge_file(size_mib):
    def setup(context):
        with open(context["file"], "wb") as f:
            f.write(b"start\r\n1\r\na\r\nb\r\nc\r\nd\r\n")
            f.truncate(f.tell() + size_mib * 1024 * 1024)
    return setup


def growing_file(context):
    """A Linux process appends to the file while the program reads it."""
    def append():
        with open(context["file"], "ab") as f:
            for _ in range(200):
                f.write(b"g" * 65536)
                f.flush()
                time.sleep(0.005)
    thread = threading.Thread(target=append, daemon=True)
    context["background"] = thread


# Checks run after the program has ended, on the component's log lines and the driver's report.
def log_has(line):
    def check(log, report):
        assert line in log, "component log lacks %r" % line
    return check


def log_line_matches(pattern):
    def check(log, report):
        assert any(re.fullmatch(pattern, entry) for entry in log), \
            "no component log line matches %r" % pattern
    return check


def the_help_reaction(report):
    boxes = of_kind(report, "helpbox")
    assert len(boxes) == 1, "expected one help reaction, got %r" % boxes
    return boxes[0]


def help_failure_box(log, report):
    box = the_help_reaction(report)
    assert box.get("process") == "target", box
    assert (box.get("caption"), box.get("text")) == ("Sarnivox", "Failed to launch help."), box
    assert box.get("owner_is_dialog") == "1", "the box is not owned by the dialog: %r" % box
    assert box.get("dialog_still_open") == "1", "the dialog closed"


def helpbox_asks_for_help_file(log, report):
    box = the_help_reaction(report)
    assert box.get("caption") == "ERROR", box
    assert "Sarnivox.HLP" in box.get("text", ""), box
    assert box.get("dialog_still_open") == "1", "F1 closed the dialog"


def code_page_is(number):
    """The run really had the code page the case is about; without the host's locale, Wine
    would fall back to another and the case would prove nothing."""
    def check(log, report):
        faces = of_kind(report, "faces")
        assert faces and faces[0]["codepage"] == str(number), "not code page %d: %r" % (
            number, faces)
    return check


def real_faces(log, report):
    faces = of_kind(report, "faces")
    assert faces, "no faces record"
    assert (faces[0]["marlett"], faces[0]["ms_sans_serif"]) == ("Marlett", "MS Sans Serif"), \
        "the prefix lacks the real faces: %r" % faces[0]


def dialog_takes(font, unlike):
    """The shown dialog has the outer size of the driver's own dialog from template 102 in
    `font`; `unlike`, the other font, must give another size, or the check would tell nothing."""
    def check(log, report):
        sizes, dialogs = of_kind(report, "template"), of_kind(report, "dialog")
        assert sizes and dialogs, "no template sizes or no dialog in the report"
        left, top, right, bottom = map(int, dialogs[0]["rect"].split(","))
        shown = "%dx%d" % (right - left, bottom - top)
        assert shown == sizes[0][font], "shown %s, but %s gives %s (%r)" % (
            shown, font, sizes[0][font], sizes[0])
        if unlike:
            assert sizes[0][unlike] != shown, "both fonts give %s" % shown
    return check


# 日本, 表示 (its trail byte 0x5C is a backslash) and half-width katakana with spaces around it,
# in Shift-JIS.
SHIFT_JIS_RECORD = (b"start\r\n1\r\n\x93\xfa\x96\x7b\r\n\x95\x5c\x8e\xa6\r\n"
                    b"  \xb6\xc0\xb6\xc5  \r\nx\r\ny\r\n")
DOUBLE_BYTE_FOLDER = "表示"

LONG_LINE = b"L" * (1024 * 1024)

CASES = with_quiet_twins([
    # The call sequences, one per situation.
    Case("stop_command", "any word but start is a stop", file=b"stop\r\n",
         calls=["Stop", "Release"]),
    Case("restart_is_a_stop", "only the word start starts", file=b"restart\n",
         calls=["Stop", "Release"]),
    Case("matches_automatic_start", "autoStart 1 never shows the dialog", file=AUTO,
         calls=["IsInstalled", "CheckConfiguration", "Start", "Release"],
         checks=[log_has("CheckConfiguration %s -> 0 flag=1" % FIVE_ARGS)]),
    Case("matches_user_says_yes", "Yes starts", answer="yes",
         calls=["IsInstalled", "CheckConfiguration", "Start", "Release"]),
    Case("matches_user_says_no", "No ends quietly", answer="no",
         calls=["IsInstalled", "CheckConfiguration", "Release"]),
    Case("differs_automatic_start", "a differing configuration is stopped and updated first",
         file=AUTO, script=DIFFERS,
         calls=["IsInstalled", "CheckConfiguration", "Stop", "UpdateConfiguration", "Start",
                "Release"],
         checks=[log_has("UpdateConfiguration %s -> 0" % FIVE_ARGS)]),
    Case("differs_user_says_yes", "the dialog comes after the update", script=DIFFERS,
         answer="yes",
         calls=["IsInstalled", "CheckConfiguration", "Stop", "UpdateConfiguration", "Start",
                "Release"]),
    Case("differs_user_says_no", "No after an update undoes nothing", script=DIFFERS,
         answer="no",
         calls=["IsInstalled", "CheckConfiguration", "Stop", "UpdateConfiguration", "Release"]),

    # A failure at each call.
    Case("create_fails", "creation failure is reported with its code",
         script="Create 0x80004005\n", calls=[],
         boxes=["CoCreateInstance failed system error 80004005"], exit=4),
    Case("is_installed_fails", "a failing IsInstalled", script="IsInstalled 0x80004005\n",
         calls=["IsInstalled", "Release"], boxes=[NOT_INSTALLED], exit=9),
    Case("is_installed_says_no", "IsInstalled succeeding with flag 0",
         script="IsInstalled 0 0\n", calls=["IsInstalled", "Release"], boxes=[NOT_INSTALLED],
         exit=9),
    Case("parameter_missing", "param5 empty is rejected after IsInstalled",
         file=b"start\r\n1\r\na\r\nb\r\nc\r\nd\r\n\r\n", calls=["IsInstalled", "Release"],
         boxes=[NO_VALUE], exit=10),
    Case("check_fails", "a failing CheckConfiguration", script="CheckConfiguration 1\n",
         calls=["IsInstalled", "CheckConfiguration", "Release"], boxes=[CHECK_FAILED],
         exit=11),
    Case("stop_fails", "a failing stop command", file=b"stop\r\n", script="Stop 0x80004005\n",
         calls=["Stop", "Release"], boxes=[STOP_FAILED], exit=12),
    Case("stop_before_update_fails", "Stop fails during reconfiguration",
         file=AUTO, script=DIFFERS + "Stop 0x80004005\n",
         calls=["IsInstalled", "CheckConfiguration", "Stop", "Release"], boxes=[STOP_FAILED],
         exit=12),
    Case("update_fails", "no Start after a failed update", file=AUTO,
         script=DIFFERS + "UpdateConfiguration 0x80004005\n",
         calls=["IsInstalled", "CheckConfiguration", "Stop", "UpdateConfiguration", "Release"],
         boxes=[UPDATE_FAILED], exit=13),
    Case("start_fails", "a failing Start", file=AUTO, script="Start 0x80004005\n",
         calls=["IsInstalled", "CheckConfiguration", "Start", "Release"],
         boxes=[DID_NOT_START], exit=14),
    Case("start_says_no", "Start succeeding with flag 0 did not start", answer="yes",
         script="Start 0 0\n", calls=["IsInstalled", "CheckConfiguration", "Start", "Release"],
         boxes=[DID_NOT_START], exit=14),

    # Opening and reading the command file.
    Case("open_missing_file", "a missing file in an existing folder is reason 2", file=None,
         calls=["Release"], boxes=["Open command file '{file}' failed reason 2"], exit=5),
    Case("open_missing_folder", "a missing folder is reason 3", file=None,
         path="{dir}\\no such folder\\call.txt",
         calls=["Release"], boxes=["Open command file '{file}' failed reason 3"], exit=5),
    Case("open_quoted_path", "a quoted path keeps its quotes: an invalid name, reason 3",
         path='"{dir}\\call.txt"', calls=["Release"],
         boxes=["Open command file '{file}' failed reason 3"], exit=5),
    Case("open_held_for_writing", "another process writing the file: sharing violation b",
         setup=hold_file_for_writing, calls=["Release"],
         boxes=["Open command file '{file}' failed reason b"], exit=5),
    Case("open_folder", "a folder as command file is access denied, reason 5",
         file=None, setup=make_folder_command_file, calls=["Release"],
         boxes=["Open command file '{file}' failed reason 5"], exit=5),
    Case("open_path_over_260", "a path beyond MAX_PATH is shown whole and fails cleanly",
         file=None, path="{dir}\\" + "p" * 300 + "\\call.txt", calls=["Release"],
         boxes=["Open command file '{file}' failed reason 3"], exit=5,
         # The driver tells icons apart by their pixels, which a box this wide defeats.
         box_icon=None),
    Case("record_cut_short", "Ctrl-Z before the sixth line ends the record",
         file=b"start\r\n1\r\na\r\nb\r\nc\r\nd\r\n\x1ae\r\n", calls=["Release"],
         boxes=["Read command file '{file}' failed end-of-file"], exit=7),
    Case("empty_file", "a file without a command ends silently, in debug mode too", file=b"",
         calls=["Release"], exit=8),

    # Decoding, end to end.
    Case("lf_line_ends", "LF alone ends lines too", file=b"start\n1\none\ntwo\n three \nfour\nfive",
         calls=["IsInstalled", "CheckConfiguration", "Start", "Release"],
         checks=[log_has("CheckConfiguration %s -> 0 flag=1" % FIVE_ARGS)]),
    Case("ctrl_z_ends_a_line", "Ctrl-Z inside the last line cuts it there",
         file=b"start\r\n1\r\none\r\ntwo\r\n three \r\nfour\r\nfi\x1ave\r\n",
         calls=["IsInstalled", "CheckConfiguration", "Start", "Release"],
         checks=[log_has('CheckConfiguration 3:"one" 3:"two" 7:" three " 4:"four" 2:"fi" '
                         '-> 0 flag=1')]),
    Case("ansi_characters", "code page 1252 bytes reach the component as their UTF-16 characters",
         file=b"start\r\n1\r\n\r\n\xe9t\xe9\r\n\x80\r\n\xff\r\nx\x81y\r\n",
         calls=["IsInstalled", "CheckConfiguration", "Start", "Release"],
         checks=[log_has('CheckConfiguration 0:"" 3:"\\u00e9t\\u00e9" 1:"\\u20ac" '
                         '1:"\\u00ff" 3:"x\\u0081y" -> 0 flag=1')]),
    Case("nul_inside_value", "a NUL byte is an ordinary character, counted in the length",
         file=b"start\r\n1\r\na\r\nb\x00c\r\nd\r\ne\r\nf\r\n",
         calls=["IsInstalled", "CheckConfiguration", "Start", "Release"],
         checks=[log_has('CheckConfiguration 1:"a" 3:"b\\u0000c" 1:"d" 1:"e" 1:"f" '
                         '-> 0 flag=1')]),
    Case("long_last_line", "a 1 MiB last line without line end arrives whole",
         file=b"start\r\n1\r\na\r\nb\r\nc\r\nd\r\n" + LONG_LINE,
         calls=["IsInstalled", "CheckConfiguration", "Start", "Release"],
         checks=[log_line_matches(r'CheckConfiguration 1:"a" 1:"b" 1:"c" 1:"d" '
                                  r'1048576:"L{1048576}" -> 0 flag=1')]),
    Case("byte_order_mark_is_a_stop", "a BOM makes the command word differ from start",
         file=b"\xef\xbb\xbfstart\r\n1\r\na\r\nb\r\nc\r\nd\r\ne\r\n", calls=["Stop", "Release"]),
    Case("line_too_long_for_32_bits", "narrow and wide copies cannot both fit: orderly end",
         file=None, setup=huge_file(900), debug=False, calls=None, exit=15,
         timeout_ms=240000),
    Case("file_grows_while_read", "a file appended to during the read ends cleanly",
         file=b"start\r\n1\r\na\r\nb\r\nc\r\nd\r\n" + b"x" * (8 * 1024 * 1024),
         setup=growing_file, calls=["IsInstalled", "CheckConfiguration", "Start", "Release"],
         timeout_ms=120000),

    # The command line, exactly as the launcher writes it.
    Case("debugging_switch", "a token that starts with /debug is the switch",
         file=b"stop\r\n", script="Stop 1\n", cmdline='"{exe}" /DEBUGGING {file}',
         calls=["Stop", "Release"], boxes=[STOP_FAILED], exit=12),
    Case("switch_after_path", "the switch counts only first: here it is part of the path",
         file=b"stop\r\n", cmdline='"{exe}" {file} /debug', calls=["Release"], exit=5),
    Case("other_program_name", "under another name twelve characters and that token go",
         file=b"stop\r\n", script="Stop 1\n", setup=copy_program_as("Caller.exe"),
         cmdline='"{exe}" /debug {file}', calls=["Stop", "Release"], boxes=[STOP_FAILED],
         exit=12),
    Case("name_twice", "the right-most name wins: the /debug before it is ignored",
         file=b"stop\r\n", script="Stop 1\n", cmdline='"{exe}" /debug x\\Sarnivox.exe {file}',
         calls=["Stop", "Release"], exit=12),
    # (An empty command line cannot be given under Wine, which then passes the program's path.)
    Case("no_command_file_path", "nothing after the switch: the empty path fails to open",
         cmdline='"{exe}" /debug', calls=["Release"],
         boxes=["Open command file '' failed reason 3"], exit=5),

    # The dialog's ways to answer, and help.
    Case("dialog_enter", "Enter presses the default button, Yes", answer="enter",
         calls=["IsInstalled", "CheckConfiguration", "Start", "Release"]),
    Case("dialog_escape", "Escape is No", answer="escape",
         calls=["IsInstalled", "CheckConfiguration", "Release"]),
    Case("dialog_close_box", "the close box is No", answer="close",
         calls=["IsInstalled", "CheckConfiguration", "Release"]),
    Case("dialog_alt_f4", "Alt+F4 is No", answer="altf4",
         calls=["IsInstalled", "CheckConfiguration", "Release"]),
    Case("dialog_help_cannot_start", "without a help system the failure box appears",
         extra_actions=["dialog:none", "f1", "helpbox"], answer="no",
         env={"WINEDLLOVERRIDES": "mscoree,mshtml=;winhlp32.exe=d"},
         calls=["IsInstalled", "CheckConfiguration", "Release"],
         checks=[help_failure_box], timeout_ms=60000),
    Case("dialog_screenshot", "the dialog as it looks, for the documentation",
         extra_actions=["dialog:none", "sleep:4000"], answer="no",
         calls=["IsInstalled", "CheckConfiguration", "Release"], screenshot=True),
    Case("dialog_help", "F1 asks the help system for Sarnivox.HLP and leaves the dialog open",
         extra_actions=["dialog:none", "f1", "helpbox"], answer="no",
         calls=["IsInstalled", "CheckConfiguration", "Release"],
         checks=[helpbox_asks_for_help_file], timeout_ms=60000),
    Case("dialog_template_font_cp1252", "a single-byte system keeps the template font, and "
         "the prefix has the real faces", extra_actions=["faces", "template:102"], answer="no",
         calls=["IsInstalled", "CheckConfiguration", "Release"],
         checks=[code_page_is(1252), real_faces, dialog_takes("template_font", None)]),

    # Double-byte Windows: Japanese, code page 932.
    Case("dialog_system_font_cp932", "a double-byte system shows the dialog in the system font",
         env=JAPANESE, extra_actions=["faces", "template:102"], answer="no",
         calls=["IsInstalled", "CheckConfiguration", "Release"],
         checks=[code_page_is(932), dialog_takes("system_font", "template_font")]),
    Case("shift_jis_parameters", "Shift-JIS values reach the component as their UTF-16 "
         "characters at exact length", env=JAPANESE, file=SHIFT_JIS_RECORD,
         extra_actions=["faces"],
         calls=["IsInstalled", "CheckConfiguration", "Start", "Release"],
         checks=[code_page_is(932),
                 log_has('CheckConfiguration 2:"\\u65e5\\u672c" 2:"\\u8868\\u793a" '
                         '8:"  \\uff76\\uff80\\uff76\\uff85  " 1:"x" 1:"y" -> 0 flag=1')]),
    Case("double_byte_folder", "a command file in a folder named in Japanese is carried out",
         env=JAPANESE, folder=DOUBLE_BYTE_FOLDER, file=b"stop\r\n", extra_actions=["faces"],
         calls=["Stop", "Release"], checks=[code_page_is(932)]),
    Case("double_byte_folder_missing_file", "the open failure shows the Japanese path whole",
         env=JAPANESE, folder=DOUBLE_BYTE_FOLDER, file=None, file_name="missing.txt",
         calls=["Release"], boxes=["Open command file '{file}' failed reason 2"], exit=5),
])
