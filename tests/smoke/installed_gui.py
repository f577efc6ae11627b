#!/usr/bin/python3
"""Runs the program as the Debian package installs it: started through the
root's usr/bin/tessaloom link with three pictures on its command line, one
of them broken. Checks the "ERROR" box for the broken one, the other two in
the list, a conversion through the real G'MIC into the default destination,
settings.ini in the configuration folder, and that nothing was written into
the installed folder.

    dbus-run-session -- python3 installed_gui.py ROOT/usr/bin/tessaloom
"""
import os
import subprocess

import pyatspi

from guitest import (cell, click, exit_program, fail, main, named, press, started_program,
                     status_text, wait_for, walk)


def listing(folder):
    return sorted(os.path.join(os.path.relpath(top, folder), name)
                  for top, dirs, files in os.walk(folder) for name in dirs + files)


def error_box(app):
    for node in walk(app):
        if node.name == "ERROR" and node.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
            return node
    return None


def run(program, folder, shot):
    installed = os.path.realpath(os.path.dirname(os.path.realpath(program)))
    before = listing(installed)
    pictures = os.path.join(folder, "pictures")
    os.makedirs(pictures)
    subprocess.run(["convert", "-size", "320x200", "gradient:navy-orange",
                    os.path.join(pictures, "a.png")], check=True)
    subprocess.run(["convert", "-size", "200x120", "plasma:fractal",
                    os.path.join(pictures, "b.jpg")], check=True)
    with open(os.path.join(pictures, "broken.png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\nnot a picture")
    config = os.path.join(folder, "config")

    # Relative names, as a terminal in the home folder gives them.
    arguments = ["pictures/a.png", "pictures/broken.png", "pictures/b.jpg"]
    with started_program(program, folder, arguments, config) as (proc, app, frame):
        box = wait_for("the ERROR box", lambda: error_box(app))
        if not any(os.path.join(pictures, "broken.png") in n.name for n in walk(box)):
            fail("the ERROR box does not name the broken file")
        press(wait_for("its OK button", lambda: named(box, "OK", pyatspi.ROLE_PUSH_BUTTON)))
        wait_for("the box to close", lambda: error_box(app) is None)
        wait_for("2 files", lambda: status_text(frame) == "2 files")
        for name in ("a.png", "b.jpg"):
            if cell(frame, os.path.join(pictures, name)) is None:
                fail(name + " is not in the list")

        click(named(frame, "Convert", pyatspi.ROLE_PUSH_BUTTON))
        wait_for("Completed", lambda: any(n.name == "Completed" for n in walk(frame)), 120)
        wait_for("the summary", lambda: any(n.name == "2 converted" for n in walk(frame)))
        destination = os.path.join(folder, "Desktop")
        stored = sorted(os.listdir(destination))
        if stored != ["a.png", "b.png"]:
            fail("the destination holds %r" % stored)
        for name in stored:
            with open(os.path.join(destination, name), "rb") as f:
                if f.read(8) != b"\x89PNG\r\n\x1a\n":
                    fail(name + " holds no PNG")
        exit_program(proc, app)

    settings = os.path.join(config, "KELDARO", "Tessaloom", "settings.ini")
    if not os.path.exists(settings):
        fail("no settings.ini in the configuration folder: %r" % listing(config))
    with open(settings, "rb") as f:
        if b"Destination=" + destination.encode() + b"\r\n" not in f.read():
            fail("settings.ini lacks the destination")
    after = listing(installed)
    if after != before:
        fail("the installed folder changed: %r became %r" % (before, after))


if __name__ == "__main__":
    main(run)
