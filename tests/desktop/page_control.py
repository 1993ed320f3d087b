#!/usr/bin/python3
"""Works the page's controls in one application window through the accessibility tree.

Usage:
  page_control.py [--wait SECONDS] press WINDOW_TITLE NAME
                                        press a button, menu item, radio or check box
  page_control.py [--wait SECONDS] choose WINDOW_TITLE LIST TEXT
                                        pick the option of the drop-down LIST whose name
                                        contains TEXT
  page_control.py [--wait SECONDS] focus WINDOW_TITLE NAME
                                        give a text field the keyboard focus
  page_control.py value WINDOW_TITLE NAME       print what the text field holds
  page_control.py checked WINDOW_TITLE NAME     exit 0 when the check box or radio is checked
  page_control.py text WINDOW_TITLE             print every name and text of the window

WebKitGTK exposes the page's controls by their accessible names (a label's text, an
aria-label), so the checks reach them as assistive technology does, without pixel positions
and without any hook in the application. press, choose and focus wait for their control up to
SECONDS (default 15); every command exits 0 once done, 1 otherwise. Runs on Debian's own interpreter (python3-pyatspi).
"""

import sys
import time

import pyatspi

APPLICATION = "GOALSCOPE-CN"
PRESSABLE = (
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_TOGGLE_BUTTON,
)
WAIT_SECONDS = 15.0


def children(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield child


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def find_window(title):
    for application in children(pyatspi.Registry.getDesktop(0)):
        if application.name != APPLICATION:
            continue
        for window in children(application):
            if window.name == title:
                return window
    return None


def find(window, roles, name):
    for node in walk(window):
        if node.getRole() in roles and node.name.strip() == name:
            return node
    return None


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def press(window, name):
    node = find(window, PRESSABLE, name)
    if node is None or not enabled(node):
        return False
    action = node.queryAction()
    return action.nActions > 0 and action.doAction(0)


def choose(window, list_name, text):
    box = find(window, (pyatspi.ROLE_COMBO_BOX,), list_name)
    if box is None or not enabled(box):
        return False
    # The options sit in the box's pop-up menu; pressing one selects it as a click would.
    for node in walk(box):
        if node.getRole() == pyatspi.ROLE_MENU_ITEM and text in node.name:
            action = node.queryAction()
            return action.nActions > 0 and action.doAction(0)
    return False


def field(window, name):
    for node in walk(window):
        if node.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT) and node.name.strip().startswith(name):
            return node
    return None


def focus(window, name):
    node = field(window, name)
    return node is not None and enabled(node) and node.queryComponent().grabFocus()


def value(window, name):
    node = field(window, name)
    if node is None:
        return False
    content = node.queryText()
    print(content.getText(0, content.characterCount))
    return True


def checked(window, name):
    node = find(window, PRESSABLE, name)
    return node is not None and node.getState().contains(pyatspi.STATE_CHECKED)


def text(window):
    lines = []
    for node in walk(window):
        if node.name:
            lines.append(node.name)
        try:
            content = node.queryText()
            value = content.getText(0, content.characterCount)
        except NotImplementedError:
            continue
        if value and value != node.name:
            lines.append(value)
    print("\n".join(line.replace("\ufffc", "").strip() for line in lines if line.strip()))
    return True


COMMANDS = {"press": (press, 1), "choose": (choose, 2), "focus": (focus, 1), "value": (value, 1), "checked": (checked, 1), "text": (text, 0)}


def main():
    argv = sys.argv[1:]
    wait = WAIT_SECONDS
    if argv[:1] == ["--wait"] and len(argv) > 1:
        wait, argv = float(argv[1]), argv[2:]
    if len(argv) < 2 or argv[0] not in COMMANDS or len(argv) != 2 + COMMANDS[argv[0]][1]:
        sys.exit(__doc__.split("\n\n")[0] + "\n" + __doc__.split("\n\n")[1])
    command, _ = COMMANDS[argv[0]]
    title, arguments = argv[1], argv[2:]
    deadline = time.monotonic() + (0 if command in (checked, text, value) else wait)
    while True:
        try:
            window = find_window(title)
            if window is not None and command(window, *arguments):
                return 0
        except Exception:  # the tree changes while the page renders; look again
            pass
        if time.monotonic() >= deadline:
            if command not in (checked, text, value):
                print(f"page_control: {argv[0]} {' '.join(arguments)!r} found nothing in {title!r}", file=sys.stderr)
            return 1
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main())
