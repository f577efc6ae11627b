#!/usr/bin/python3
"""Converts pictures with the real program and the real G'MIC, as a user
would: adds two files through "Add Files...", types a destination into
its field, chooses "JPG", switches "Show Preview" on, clicks a row and
presses "Convert". Checks the stored files and the status bar, and saves
a screenshot when asked.

    dbus-run-session -- python3 convert_gui.py PROGRAM [SCREENSHOT.png]
"""
import os
import subprocess

import pyatspi

from guitest import (cell, click, exit_program, fail, main, named, press, running_program,
                     screenshot, status_text, type_into_dialog, wait_for, walk)


def run(program, folder, shot):
    pictures = os.path.join(folder, "pictures")
    os.makedirs(pictures)
    first = os.path.join(pictures, "harbour.png")
    second = os.path.join(pictures, "meadow.png")
    subprocess.run(["convert", "-size", "480x320", "plasma:fractal", "-blur", "0x2", first],
                   check=True)
    subprocess.run(["convert", "-size", "320x240", "gradient:green-yellow", second], check=True)
    destination = os.path.join(folder, "pixelated pictures")

    with running_program(program, folder, with_tool=True) as (proc, app, frame):
        click(named(app, "Add Files", pyatspi.ROLE_PUSH_BUTTON))
        type_into_dialog(app, "Open", '"%s" "%s"' % (first, second), "Open")
        wait_for("2 files", lambda: status_text(frame) == "2 files")

        field = named(frame, "Destination Directory:", pyatspi.ROLE_TEXT)
        field.queryEditableText().setTextContents("")
        field.queryComponent().grabFocus()
        pyatspi.Registry.generateKeyboardEvent(0, destination, pyatspi.KEY_STRING)
        wait_for("the typed destination", lambda: field.queryText().getText(0, -1) == destination)

        combo = next(n for n in walk(frame) if n.getRole() == pyatspi.ROLE_COMBO_BOX)
        click(combo)
        click(wait_for("the JPG item", lambda: next(
            (n for n in walk(app) if n.name == "JPG" and n.getRole() != pyatspi.ROLE_COMBO_BOX
             and n.getState().contains(pyatspi.STATE_SHOWING)), None)))
        wait_for("JPG chosen", lambda: combo.name == "JPG" or any(
            n.name == "JPG" for n in walk(combo)))

        press(named(app, "Show Preview"))
        click(wait_for("the first row", lambda: cell(frame, first)))
        preview = named(frame, "Preview")
        wait_for("the preview pane", lambda: preview.getState().contains(pyatspi.STATE_SHOWING))

        click(named(frame, "Convert", pyatspi.ROLE_PUSH_BUTTON))
        wait_for("Completed", lambda: any(n.name == "Completed" for n in walk(frame)), 120)
        wait_for("the summary", lambda: any(n.name == "2 converted" for n in walk(frame)))

        stored = sorted(os.listdir(destination))
        if stored != ["harbour.jpg", "meadow.jpg"]:
            fail("the destination holds %r" % stored)
        for name in stored:
            with open(os.path.join(destination, name), "rb") as f:
                if f.read(3) != b"\xff\xd8\xff":
                    fail(name + " holds no JPEG")
        with open(os.path.join(folder, "app", "settings.ini"), "rb") as f:
            settings = f.read().decode("utf-8-sig")
        for line in ("Destination=" + destination, "Format=JPG", "ShowPreview=ON"):
            if line + "\r\n" not in settings:
                fail("settings.ini lacks %r: %r" % (line, settings))
        screenshot(shot)
        exit_program(proc, app)


if __name__ == "__main__":
    main(run)
