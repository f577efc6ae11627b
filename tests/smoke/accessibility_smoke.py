#!/usr/bin/python3
"""Starts the built program from a folder that holds nothing else and drives
it as assistive technology would: finds its commands by caption and hint,
checks what it wrote at start-up, then chooses File > Exit.

Run inside a D-Bus session; it starts an X server of its own:
    dbus-run-session -- python3 accessibility_smoke.py PROGRAM
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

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


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, probe, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower() == name:
            return app
    return None


def start_x_server():
    """Starts Xvfb on a display it picks itself and returns (process, ":N")."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=[write_end],
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as ready:
        number = ready.readline().strip()
    if not number:
        fail("Xvfb did not start")
    display = ":" + number
    # Services the session bus starts later (the accessibility registry,
    # which also synthesises pointer events) must see this display.
    os.environ["DISPLAY"] = display
    subprocess.run(["dbus-update-activation-environment", "DISPLAY=" + display], check=True)
    return server, display


def main():
    program = os.path.abspath(sys.argv[1])
    server, display = start_x_server()
    try:
        run(program, display)
    finally:
        server.terminate()
        server.wait()
    print("1 passed, 0 failed")


def run(program, display):
    folder = tempfile.mkdtemp(prefix="tessaloom-smoke-")
    try:
        exe = os.path.join(folder, "tessaloom")
        shutil.copy2(program, exe)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   HOME=folder, DISPLAY=display)
        env.pop("XAUTHORITY", None)
        env.pop("XDG_CONFIG_HOME", None)
        proc = subprocess.Popen([exe], cwd=folder, env=env)
        try:
            def started():
                if proc.poll() is not None:
                    fail("the program ended at start-up with status %d" % proc.returncode)
                return find_app("tessaloom")
            app = wait_for("the program on the accessibility bus", started)
            frame = wait_for("the main window", lambda: next(
                (n for n in walk(app) if n.getRole() == pyatspi.ROLE_FRAME), None))
            if frame.name != "KELDARO - Tessaloom":
                fail("window caption is %r" % frame.name)
            nodes = list(walk(app))
            names = {n.name for n in nodes}
            buttons = {n.name: n.description for n in nodes
                       if n.getRole() == pyatspi.ROLE_PUSH_BUTTON}
            for caption, hint in TOOL_BUTTONS.items():
                if caption not in buttons:
                    fail("no tool button " + caption)
                if buttons[caption] != hint:
                    fail("tool button %s has hint %r" % (caption, buttons[caption]))
            for name in PICTURE_BUTTONS + PANEL + MENU_ITEMS:
                if name not in names:
                    fail("nothing named " + repr(name))

            settings = os.path.join(folder, "settings.ini")
            desktop = os.path.join(folder, "Desktop")
            expected = ("\ufeff[Settings]\r\nDestination=%s\r\nScale=5\r\n\r\n" % desktop).encode()
            with open(settings, "rb") as f:
                content = f.read()
            if content != expected:
                fail("settings.ini holds %r" % content)
            if sorted(os.listdir(folder)) != ["settings.ini", "tessaloom"]:
                fail("the folder holds %r" % os.listdir(folder))

            exit_item = next(n for n in nodes if n.name == "Exit"
                             and n.getRole() == pyatspi.ROLE_MENU_ITEM)
            action = exit_item.queryAction()
            action.doAction(0)
            status = proc.wait(timeout=30)
            if status != 0:
                fail("Exit ended the program with status %d" % status)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
