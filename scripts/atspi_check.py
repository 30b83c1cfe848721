#!/usr/bin/python3
"""Reads the main window's accessible tree the way a screen reader on Linux does (through
AT-SPI over D-Bus, as Qt's accessibility bridge exports it), prints it, and checks that every
control a user can reach is named: each drop-down list by its label rather than by the entry it
shows, the font-size box, the colour swatch with its colour as words, and no hidden control
exposed as showing.

Usage: atspi_check.py PROGRAM
Run it inside an X server and a D-Bus session of its own, as scripts/atspi-check does. The
program runs with an empty settings folder, so it shows its first-start choices. Exit status:
0 when every check holds, 1 when one fails (each failure is named), 2 when the window never
appeared on the accessibility bus.
"""

import os
import re
import subprocess
import sys
import tempfile
import time

# pyatspi is imported only once the window is on the bus: the desktop a process reads is the
# one it found when it first connected.
pyatspi = None

# Drop-down lists and the names a screen reader must announce for them (their labels).
LIST_NAMES = {
    "Location Of Stamp",
    "Font Type",
    "Font Size",
    "Which date of the file",
    "Layout of the file's date",
}
# Shown entries a list must never be named by: the first-start values.
LIST_VALUES = {"Top", "Times-Roman", "36", "Date Created", "Timestamp And Datestamp"}
SWATCH_NAME = "Font Color"
SWATCH_COLOUR = re.compile(r"^Red \d+, green \d+, blue \d+ \(#[0-9A-F]{6}\)$")
# Controls the window keeps hidden; they must not be exposed as showing.
HIDDEN_NAMES = {"Show milliseconds"}
# Roles a user acts on (pyatspi's role names): each needs a name of its own.
ACTIONABLE_ROLES = {
    "PUSH_BUTTON",
    "CHECK_BOX",
    "RADIO_BUTTON",
    "COMBO_BOX",
    "TEXT",
    "ENTRY",
    "PASSWORD_TEXT",
    "SPIN_BUTTON",
    "LIST",
    "TREE",
    "TREE_TABLE",
    "TABLE",
    "DATE_EDITOR",
}
APP_NAME = "velatrix"
APPEAR_SECONDS = 60


def application(name_part):
    """The running application whose name holds name_part and that shows a window, or None."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and name_part in (app.name or "").lower() and app.childCount > 0:
            return app
    return None


def wait_for_window(deadline):
    """Asks a fresh process at each try whether the window is on the bus."""
    while time.monotonic() < deadline:
        probe = subprocess.run([sys.executable, __file__, "--present"], check=False)
        if probe.returncode == 0:
            return True
        time.sleep(1)
    return False


def walk(node, depth=0):
    yield node, depth
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def showing(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def describe(node, depth):
    shown = "showing" if showing(node) else "hidden"
    text = f"{'  ' * depth}{node.getRoleName()} name={node.name!r}"
    if node.description:
        text += f" description={node.description!r}"
    return f"{text} [{shown}]"


def role(node, name):
    return node.getRole() == getattr(pyatspi, "ROLE_" + name)


def check(app):
    failures = []
    nodes = list(walk(app))
    for node, depth in nodes:
        print(describe(node, depth))

    shown = [node for node, _ in nodes if showing(node)]
    lists = [node for node in shown if role(node, "COMBO_BOX")]
    list_names = {node.name for node in lists}
    for name in sorted(LIST_NAMES - list_names):
        failures.append(f"no drop-down list is named {name!r}")
    for node in lists:
        if node.name in LIST_VALUES or node.name not in LIST_NAMES:
            failures.append(f"a drop-down list is named {node.name!r} instead of by its label")

    # The swatch itself, not the frame around it that carries the same caption.
    swatches = [node for node in shown if node.name == SWATCH_NAME and node.childCount == 0]
    if not swatches:
        failures.append(f"no control is named {SWATCH_NAME!r}")
    for node in swatches:
        if not SWATCH_COLOUR.match(node.description or ""):
            failures.append(f"the colour swatch describes its colour as {node.description!r}")

    for node in shown:
        if node.name in HIDDEN_NAMES:
            failures.append(f"the hidden control {node.name!r} is exposed as showing")

    for node in shown:
        if not any(role(node, name) for name in ACTIONABLE_ROLES):
            continue
        # A list's own entries are named by their texts; what counts is the list itself.
        parent = node.parent
        if parent is not None and (role(parent, "COMBO_BOX") or role(parent, "LIST")):
            continue
        if not (node.name or "").strip():
            failures.append(f"a {node.getRoleName()} has no name")
        elif "&" in node.name.replace("&&", ""):
            failures.append(f"the name {node.name!r} shows a mnemonic marker")
    return failures


def main():
    global pyatspi
    if sys.argv[1:] == ["--present"]:
        import pyatspi as atspi

        pyatspi = atspi
        return 0 if application(APP_NAME) else 1
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ)
        env.update(
            {
                "QT_ACCESSIBILITY": "1",
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                "QT_QPA_PLATFORM": "xcb",
                "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "XDG_CACHE_HOME": os.path.join(home, "cache"),
                "XDG_DATA_HOME": os.path.join(home, "data"),
                "LANG": "C.UTF-8",
                "LC_ALL": "C.UTF-8",
                "LANGUAGE": "",
            }
        )
        window = subprocess.Popen([program], env=env)
        try:
            if not wait_for_window(time.monotonic() + APPEAR_SECONDS):
                print(
                    f"{program}: the window did not appear on the accessibility bus "
                    f"within {APPEAR_SECONDS} seconds",
                    file=sys.stderr,
                )
                return 2
            # Let the window finish its start (lists filled, choices restored).
            time.sleep(2)
            import pyatspi as atspi

            pyatspi = atspi
            failures = check(application(APP_NAME))
        finally:
            window.terminate()
            try:
                window.wait(timeout=10)
            except subprocess.TimeoutExpired:
                window.kill()
                window.wait()
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if not failures:
        print("every control is named")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
