#!/usr/bin/python3
"""Ends the real program in the middle of a batch, three ways, and checks
that nothing is left working or half-written:

- "Exit": the program ends without waiting for the batch, its G'MIC
  workers with it, its private folder removed, only whole files in the
  destination;
- SIGTERM (a logout, "Force Quit"): the same;
- SIGKILL: the workers end with the program, and the private folder it
  could not remove is removed by the next start.

    dbus-run-session -- python3 stop_gui.py PROGRAM
"""
import os
import signal
import subprocess
import time

import pyatspi

from guitest import (click, fail, main, named, press, running_program, status_text, type_into_dialog,
                     wait_for, walk)


def children_named(pid, names):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/comm" % entry) as f:
                comm = f.read().strip()
        except OSError:
            continue
        if int(fields[1]) == pid and comm in names:
            found.append(int(entry))
    return found


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def private_folders(tmp):
    return [n for n in os.listdir(tmp) if n.startswith("tessaloom-")]


def start_batch(app, frame, pictures, destination):
    click(named(app, "Add Files", pyatspi.ROLE_PUSH_BUTTON))
    type_into_dialog(app, "Open", " ".join('"%s"' % p for p in pictures), "Open")
    wait_for("the rows", lambda: status_text(frame) == "%d files" % len(pictures), 60)
    field = named(frame, "Destination Directory:", pyatspi.ROLE_TEXT)
    field.queryEditableText().setTextContents(destination)
    click(named(frame, "Convert", pyatspi.ROLE_PUSH_BUTTON))
    wait_for("the Stop button", lambda: named(frame, "Stop", pyatspi.ROLE_PUSH_BUTTON))


def only_whole_files(destination):
    for name in os.listdir(destination) if os.path.isdir(destination) else []:
        with open(os.path.join(destination, name), "rb") as f:
            data = f.read()
        if not data.startswith(b"\x89PNG") or not data.endswith(b"IEND\xaeB`\x82"):
            fail("%s in the destination is not a whole PNG" % name)


def end_mid_batch(program, folder, pictures, how):
    tmp = os.path.join(folder, "tmp-" + how)
    os.makedirs(tmp)
    os.environ["TMPDIR"] = tmp
    destination = os.path.join(folder, "out-" + how)
    run_folder = os.path.join(folder, how)
    os.makedirs(run_folder)
    with running_program(program, run_folder, with_tool=True) as (proc, app, frame):
        start_batch(app, frame, pictures, destination)
        # The batch's pictures go to its warm workers, or to the tool where
        # none can start.
        tools = wait_for("the tool running",
                         lambda: children_named(proc.pid, ("gmic", "gmic-worker")), 60)
        if how == "exit":
            press(named(app, "Exit", pyatspi.ROLE_MENU_ITEM))
        else:
            proc.send_signal(signal.SIGTERM if how == "sigterm" else signal.SIGKILL)
        began = time.monotonic()
        try:
            status = proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            fail("%s: the program still runs 60 s later" % how)
        took = time.monotonic() - began
        wait_for("the tool to end", lambda: not any(alive(t) for t in tools), 10)
        print("%s: the program ended with status %d after %.2f s" % (how, status, took))
        if how != "sigkill":
            if status != 0:
                fail("%s: status %d after %.2f s" % (how, status, took))
            # Ended, not finished: the batch did not run to its end first.
            stored = os.listdir(destination) if os.path.isdir(destination) else []
            if len(stored) >= len(pictures):
                fail("%s: every picture was converted before the program ended" % how)
            if private_folders(tmp):
                fail("%s left %r" % (how, private_folders(tmp)))
        only_whole_files(destination)
    return tmp


def run(program, folder, _shot):
    pictures = []
    for i in range(2):
        path = os.path.join(folder, "large%d.png" % i)
        subprocess.run(["convert", "-size", "4000x3000", "plasma:fractal", path], check=True)
        pictures.append(path)
    for how in ("exit", "sigterm"):
        end_mid_batch(program, folder, pictures, how)
    tmp = end_mid_batch(program, folder, pictures, "sigkill")
    if not private_folders(tmp):
        fail("the killed run left no private folder to find")
    # The next start removes what the killed run left.
    again = os.path.join(folder, "again")
    os.makedirs(again)
    with running_program(program, again) as (proc, app, frame):
        wait_for("the leftover to go", lambda: not private_folders(tmp), 10)
        proc.send_signal(signal.SIGTERM)
        if proc.wait(timeout=10) != 0:
            fail("SIGTERM at rest ended the program with status %d" % proc.returncode)


if __name__ == "__main__":
    main(run)
