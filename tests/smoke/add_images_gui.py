#!/usr/bin/python3
"""Adds pictures to the real program through its own dialogs, as a user
would: "Add Files..." with two files typed into the file dialog, then
"Add Folder..." with a folder. Checks the rows and the count text through
the accessibility bus and saves a screenshot when asked.

    dbus-run-session -- python3 add_images_gui.py PROGRAM [SCREENSHOT.png]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

from accessibility_smoke import fail, find_app, start_x_server, wait_for, walk


def named(app, name, role=None):
    for node in walk(app):
        if node.name == name and (role is None or node.getRole() == role):
            return node
    return None


def press(node):
    node.queryAction().doAction(0)


def click(node):
    """Clicks the middle of a control with the pointer; for buttons that open
    a modal dialog, whose action would only answer once the dialog closes."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")


def type_into_dialog(app, dialog_title, text, accept):
    dialog = wait_for("the dialog " + dialog_title,
                      lambda: named(app, dialog_title, pyatspi.ROLE_DIALOG))
    field = wait_for("the name field", lambda: next(
        (n for n in walk(dialog) if n.getRole() == pyatspi.ROLE_TEXT
         and n.getState().contains(pyatspi.STATE_EDITABLE)
         and n.getState().contains(pyatspi.STATE_SHOWING)), None))
    field.queryEditableText().setTextContents(text)
    time.sleep(0.5)
    press(wait_for("the %s button" % accept,
                   lambda: named(dialog, accept, pyatspi.ROLE_PUSH_BUTTON)))
    wait_for("the dialog to close", lambda: named(app, dialog_title, pyatspi.ROLE_DIALOG) is None)


def status_text(frame):
    for node in walk(frame):
        if node.getRole() == pyatspi.ROLE_LABEL and node.name.endswith((" file", " files")):
            return node.name
    return None


def run(program, display, screenshot):
    folder = tempfile.mkdtemp(prefix="tessaloom-gui-")
    try:
        pictures = os.path.join(folder, "pictures")
        more = os.path.join(folder, "more pictures")
        os.makedirs(pictures)
        os.makedirs(more)
        subprocess.run(["convert", "-size", "640x400", "plasma:fractal",
                        os.path.join(pictures, "sunset.png")], check=True)
        subprocess.run(["convert", "-size", "300x200", "gradient:orange-purple",
                        os.path.join(pictures, "sky.jpg")], check=True)
        for name in ("a.png", "b.bmp"):
            subprocess.run(["convert", "-size", "120x90", "plasma:", os.path.join(more, name)],
                           check=True)
        exe_folder = os.path.join(folder, "app")
        os.makedirs(exe_folder)
        exe = os.path.join(exe_folder, "tessaloom")
        shutil.copy2(program, exe)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   HOME=folder, DISPLAY=display)
        env.pop("XAUTHORITY", None)
        proc = subprocess.Popen([exe], cwd=folder, env=env)
        try:
            app = wait_for("the program", lambda: find_app("tessaloom"))
            frame = wait_for("the main window",
                             lambda: named(app, "KELDARO - Tessaloom", pyatspi.ROLE_FRAME))

            click(named(app, "Add Files", pyatspi.ROLE_PUSH_BUTTON))
            type_into_dialog(app, "Open", '"%s" "%s"' % (
                os.path.join(pictures, "sunset.png"), os.path.join(pictures, "sky.jpg")), "Open")
            wait_for("2 files", lambda: status_text(frame) == "2 files")

            click(named(app, "Add Folder", pyatspi.ROLE_PUSH_BUTTON))
            type_into_dialog(app, "Select folder:", more, "Select")
            wait_for("4 files", lambda: status_text(frame) == "4 files")

            cells = {n.name for n in walk(frame) if n.getRole() in
                     (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM)}
            for expected in (os.path.join(pictures, "sunset.png"), "640", "400",
                             os.path.join(more, "a.png"), os.path.join(more, "b.bmp"), "120"):
                if expected not in cells:
                    fail("no cell reads %r (cells: %r)" % (expected, sorted(cells)))
            if screenshot:
                time.sleep(0.5)
                subprocess.run(["import", "-display", display, "-window", "root", screenshot],
                               check=True)
            press(named(app, "Exit", pyatspi.ROLE_MENU_ITEM))
            if proc.wait(timeout=30) != 0:
                fail("the program ended with status %d" % proc.returncode)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    program = os.path.abspath(sys.argv[1])
    screenshot = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    server, display = start_x_server()
    try:
        run(program, display, screenshot)
    finally:
        server.terminate()
        server.wait()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
