"""The main window through AT-SPI, as a screen reader reads and works it.

Reads the tree of the running duskline: a frame named "duskline utility",
every control named, the sliders with the values their read-outs and lines
show, the progress bar with a value, the picture described by its size. Then,
through the accessibility interfaces alone, sets darken (its read-out
follows), presses GO and answers the result dialog's "yes".
With --dump it prints the tree first; with --dump-only it prints the
application's tree, whatever it holds, and stops there.
"""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_lib import Failed, wait_steady, wait_until  # noqa: E402


def fail(message):
    print("FAIL (accessibility): " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, find):
    """find()'s first answer other than None, within the deadline."""
    found = []

    def check():
        value = find()
        if value is not None:
            found.append(value)
        return value is not None

    try:
        wait_until("no " + what, check, interval=0.1)
    except Failed as failure:
        fail(str(failure))
    return found[-1]


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "duskline":
            return app
    return None


def walk(accessible, depth=0):
    yield depth, accessible
    for child in accessible:
        if child is not None:
            yield from walk(child, depth + 1)


def value_of(accessible):
    try:
        return accessible.queryValue()
    except NotImplementedError:
        return None


def describe(accessible):
    text = accessible.getRoleName() + ' "' + accessible.name + '"'
    if accessible.description:
        text += " (" + accessible.description + ")"
    value = value_of(accessible)
    if value is not None:
        text += " = %g [%g .. %g]" % (value.currentValue, value.minimumValue,
                                      value.maximumValue)
    return text


def frame_named(app, name):
    for window in app:
        if window is not None and window.getRoleName() == "frame" and window.name == name:
            return window
    return None


def by_name(window, role, name):
    for _, accessible in walk(window):
        if accessible.getRoleName() == role and accessible.name == name:
            return accessible
    return None


def press(accessible):
    action = accessible.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press", "click"):
            action.doAction(i)
            return
    fail("no press action on " + describe(accessible))


app = wait_for("application named duskline on the accessibility bus", application)
if "--dump-only" in sys.argv:  # whatever the program shows, as it shows it
    wait_for("a window of duskline", lambda: app.childCount > 0 or None)
    # Whole: the tree has stopped growing.
    try:
        wait_steady("the tree of duskline settling", lambda: sum(1 for _ in walk(app)), 0,
                    interval=0.5)
    except Failed as failure:
        fail(str(failure))
    for depth, accessible in walk(app):
        print("  " * depth + describe(accessible))
    sys.exit(0)
main = wait_for('frame named "duskline utility"', lambda: frame_named(app, "duskline utility"))
if "--dump" in sys.argv:
    for depth, accessible in walk(main):
        print("  " * depth + describe(accessible))

expected = [  # role, name, value (None: no value interface asked for)
    ("slider", "white line", 372),  # 2255 of 5000 on 825 rows
    ("slider", "black line", 610),  # 3700 of 5000: 610.5, to even
    ("slider", "darken", 10),
    ("slider", "colour", 5),
    ("push button", "paste new  image", None),
    ("push button", "GO", None),
    ("push button", "copy image", None),
    ("check box", "show progress", None),
    ("push button", "restore", None),
    ("push button", "help", None),
    ("progress bar", "progress", 0),
]
for role, name, value in expected:
    found = by_name(main, role, name)
    if found is None:
        fail("no %s named %r" % (role, name))
    if value is not None:
        interface = value_of(found)
        if interface is None or interface.currentValue != value:
            fail("%s %r: %s, not %s" % (role, name, describe(found), value))
picture = by_name(main, "image", "picture")
if picture is None or picture.description != "1350 x 825 pixels":
    fail("the picture: " + (describe(picture) if picture else "none"))

# Works the program as a screen reader does: darken to -5, GO, "yes".
darken = by_name(main, "slider", "darken")
value_of(darken).currentValue = -5
wait_for("darken read-out of -5", lambda: by_name(main, "label", "-5"))
press(by_name(main, "push button", "GO"))


def result_dialog():
    for window in app:
        if (window is not None and window.getRoleName() == "dialog"
                and window.name == "finished"
                and window.getState().contains(pyatspi.STATE_SHOWING)):
            return window
    return None


dialog = wait_for('dialog named "finished"', result_dialog)
question = by_name(dialog, "label", "good result?")
if question is None:
    fail('the dialog does not ask "good result?"')
press(by_name(dialog, "push button", "yes"))
wait_for("the dialog to close", lambda: None if result_dialog() else True)
if value_of(by_name(main, "slider", "darken")).currentValue != -5:
    fail("darken is not -5 after the run")
print("accessibility: %d controls named and valued, GO run and answered" % len(expected))
