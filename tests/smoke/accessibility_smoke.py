#!/usr/bin/python3
"""Starts the built program from a folder that holds nothing else, finds
its commands by caption and hint on the accessibility bus, checks what it
wrote at start-up, then chooses File > Exit.

    dbus-run-session -- python3 accessibility_smoke.py PROGRAM
"""
import os

import pyatspi

from guitest import exit_program, fail, main, running_program, walk

TOOL_BUTTONS = {
    "Add Files": "Add files to the list",
    "Add Folder": "Add folder to the list",
    "Feedback": "Send feedback",
    "About": "Show aboutbox",
    "Help": "Online help",
}
PICTURE_BUTTONS = ["Up", "Down", "Top", "Bottom", "Change Destination Folder"]
PANEL = ["Output Format:", "Simple", "Quadtree", "Scale:", "Destination Directory:", "Convert"]
MENU_ITEMS = ["Clear", "Add Files...", "Add Folder...", "Exit", "Show Preview",
              "Reset to Defaults...", "Online Help", "Update Notifications",
              "Send Feedback...", "About..."]


def run(program, folder, _):
    with running_program(program, folder) as (proc, app, frame):
        nodes = list(walk(app))
        names = {n.name for n in nodes}
        buttons = {n.name: n.description for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        for caption, hint in TOOL_BUTTONS.items():
            if buttons.get(caption) != hint:
                fail("tool button %s has hint %r" % (caption, buttons.get(caption)))
        for name in PICTURE_BUTTONS + PANEL + MENU_ITEMS:
            if name not in names:
                fail("nothing named " + repr(name))

        exe_folder = os.path.join(folder, "app")
        desktop = os.path.join(folder, "Desktop")
        expected = ("\ufeff[Settings]\r\nDestination=%s\r\nScale=5\r\n\r\n" % desktop).encode()
        with open(os.path.join(exe_folder, "settings.ini"), "rb") as f:
            content = f.read()
        if content != expected:
            fail("settings.ini holds %r" % content)
        if sorted(os.listdir(exe_folder)) != ["settings.ini", "tessaloom"]:
            fail("the program's folder holds %r" % os.listdir(exe_folder))
        exit_program(proc, app)


if __name__ == "__main__":
    main(run)
