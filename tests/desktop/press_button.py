#!/usr/bin/python3
"""Presses a button of the page in one application window through the accessibility tree.

Usage: press_button.py WINDOW_TITLE BUTTON_NAME [SECONDS]

WebKitGTK exposes the page's buttons (and menu items) by their accessible names, so the test
reaches them the way assistive technology does, without pixel coordinates and without any
hook in the application. Waits up to SECONDS (default 15) for the button to appear; exits 0
once it was pressed, 1 otherwise.

Runs on Debian's own interpreter, where python3-pyatspi is installed.
"""

import sys
import time

import pyatspi

APPLICATION = "GOALSCOPE-CN"
PRESSABLE = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_MENU_ITEM)


def children(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield child


def find_window(title):
    for application in children(pyatspi.Registry.getDesktop(0)):
        if application.name != APPLICATION:
            continue
        for window in children(application):
            if window.name == title:
                return window
    return None


def find_pressable(node, name):
    if node.getRole() in PRESSABLE and node.name == name:
        return node
    for child in children(node):
        found = find_pressable(child, name)
        if found is not None:
            return found
    return None


def try_press(title, name):
    window = find_window(title)
    button = find_pressable(window, name) if window is not None else None
    if button is None:
        return False
    action = button.queryAction()
    return action.nActions > 0 and action.doAction(0)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__.split("\n\n")[1])
    title, name = sys.argv[1], sys.argv[2]
    deadline = time.monotonic() + (float(sys.argv[3]) if len(sys.argv) == 4 else 15.0)
    while True:
        try:
            if try_press(title, name):
                return 0
        except Exception:  # the tree changes while the page renders; look again
            pass
        if time.monotonic() >= deadline:
            print(f"press_button: no button {name!r} in the window {title!r}", file=sys.stderr)
            return 1
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main())
