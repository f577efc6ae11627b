#!/usr/bin/python3
"""Adds pictures to the real program through its own dialogs, as a user
would: "Add Files..." with two files typed into the file dialog, then
"Add Folder..." with two folders at once. Checks the rows and the count text.

    dbus-run-session -- python3 add_images_gui.py PROGRAM [SCREENSHOT.png]
"""
import os
import subprocess

import pyatspi

from guitest import (click, exit_program, fail, main, named, running_program, screenshot,
                     status_text, type_into_dialog, wait_for, walk)


def run(program, folder, shot):
    pictures = os.path.join(folder, "pictures")
    more = os.path.join(folder, "more pictures")
    last = os.path.join(folder, "last")
    os.makedirs(pictures)
    os.makedirs(more)
    os.makedirs(last)
    subprocess.run(["convert", "-size", "640x400", "plasma:fractal",
                    os.path.join(pictures, "sunset.png")], check=True)
    subprocess.run(["convert", "-size", "300x200", "gradient:orange-purple",
                    os.path.join(pictures, "sky.jpg")], check=True)
    for name in ("a.png", "b.bmp"):
        subprocess.run(["convert", "-size", "120x90", "plasma:", os.path.join(more, name)],
                       check=True)
    subprocess.run(["convert", "-size", "64x64", "xc:teal", os.path.join(last, "c.tif")],
                   check=True)

    with running_program(program, folder) as (proc, app, frame):
        click(named(app, "Add Files", pyatspi.ROLE_PUSH_BUTTON))
        type_into_dialog(app, "Open", '"%s" "%s"' % (
            os.path.join(pictures, "sunset.png"), os.path.join(pictures, "sky.jpg")), "Open")
        wait_for("2 files", lambda: status_text(frame) == "2 files")

        click(named(app, "Add Folder", pyatspi.ROLE_PUSH_BUTTON))
        type_into_dialog(app, "Select folder:", '"%s" "%s"' % (more, last), "Select")
        wait_for("5 files", lambda: status_text(frame) == "5 files")

        cells = {n.name for n in walk(frame) if n.getRole() in
                 (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TREE_ITEM)}
        for expected in (os.path.join(pictures, "sunset.png"), "640", "400",
                         os.path.join(more, "a.png"), os.path.join(more, "b.bmp"), "120",
                         os.path.join(last, "c.tif"), "64"):
            if expected not in cells:
                fail("no cell reads %r (cells: %r)" % (expected, sorted(cells)))
        screenshot(shot)
        exit_program(proc, app)


if __name__ == "__main__":
    main(run)
