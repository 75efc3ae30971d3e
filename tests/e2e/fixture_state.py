"""What the Wine fixture (fixture.sh) hands to the scripts that run programs in its prefix: the
variables of its state file, and the Windows spelling of a Unix path (Wine maps drive Z: to /)."""
import os
import re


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


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")
