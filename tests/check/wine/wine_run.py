"""Running a Windows console program of the build under Wine, in the prefix a fixture prepared,
with its output in a file (Wine's helper processes would hold a pipe open)."""
import os
import re
import subprocess
import tempfile


def fixture_environment(state):
    """The display and prefix that tests/e2e/fixture.sh exported into its state file."""
    variables = {}
    with open(state) as f:
        for line in f:
            match = re.match(r"export (\w+)=(.*)", line.strip())
            if match:
                variables[match.group(1)] = match.group(2).strip("'")
    if "WINEPREFIX" not in variables:
        raise SystemExit("%s names no Wine prefix: did the fixture come up?" % state)
    return variables


def run_under_wine(program, arguments, state, locale="C.UTF-8", cwd=None, timeout=600):
    """Returns the exit status and the bytes the program wrote to its standard output."""
    env = dict(os.environ)
    env.update(fixture_environment(state))
    env.update({"WINEARCH": "win32", "WINEDEBUG": "-all", "LC_ALL": locale,
                "WINEDLLOVERRIDES": "mscoree,mshtml="})
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(["wine", program, *arguments], stdout=out, stderr=err,
                                stdin=subprocess.DEVNULL, env=env, cwd=cwd, timeout=timeout,
                                check=False).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read()
