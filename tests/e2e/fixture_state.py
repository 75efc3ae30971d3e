"""What the Wine fixture (fixture.sh) hands to the scripts that run programs in its prefix: the
variables of its state file, the environment a program runs in there, and the Windows spelling
of a Unix path (Wine maps drive Z: to /)."""
import os
import re

# What every program in the prefix runs under, as tools/wine/env.sh sets it: Wine quiet, no offer
# to download Mono or Gecko, which nobody could answer, and the ANSI code page 1252.
WINE_DEFAULTS = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=", "LC_ALL": "C.UTF-8"}


def fixture_environment(state):
    """The display, prefix and architecture that fixture.sh exported into its state file."""
    variables = {}
    with open(state) as f:
        for line in f:
            match = re.match(r"export (\w+)=(.*)", line.strip())
            if match:
                variables[match.group(1)] = match.group(2).strip("'")
    if "WINEPREFIX" not in variables:
        raise SystemExit("%s names no Wine prefix: did the fixture come up?" % state)
    return variables


def wine_environment(state, **overrides):
    """This process's environment, the defaults, the fixture's display, prefix and architecture,
    then the caller's own variables."""
    return {**os.environ, **WINE_DEFAULTS, **fixture_environment(state), **overrides}


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")
