"""Helpers for driving the real program as assistive technology would:
an X server of our own, the program started from a folder of its own, and
its controls found on the accessibility bus by caption and hint."""
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

TITLE = "KELDARO - Tessaloom"
# The update check's store below the configuration folder.
UPDATE_STORE = os.path.join("KELDARO", "3319140B8BF1E12F9C7E2F43D4FB3A23.ini")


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


def named(root, name, role=None):
    for node in walk(root):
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


def status_text(frame):
    for node in walk(frame):
        if node.getRole() == pyatspi.ROLE_LABEL and node.name.endswith((" file", " files")):
            return node.name
    return None


def cell(frame, text):
    """The image list's cell that shows text."""
    for node in walk(frame):
        if node.name == text and node.getRole() in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM,
                                                    pyatspi.ROLE_LIST_ITEM):
            return node
    return None


def type_into_dialog(app, dialog_title, text, accept):
    dialog = wait_for("the dialog " + dialog_title,
                      lambda: named(app, dialog_title, pyatspi.ROLE_DIALOG))
    field = wait_for("the name field", lambda: next(
        (n for n in walk(dialog) if n.getRole() == pyatspi.ROLE_TEXT
         and n.getState().contains(pyatspi.STATE_EDITABLE)
         and n.getState().contains(pyatspi.STATE_SHOWING)), None))
    field.queryEditableText().setTextContents(text)
    # The field takes the text through the accessibility bus; the button is
    # pressed once the dialog holds it.
    wait_for("the name field to read " + text,
             lambda: field.queryText().getText(0, -1) == text)
    press(wait_for("the %s button" % accept,
                   lambda: named(dialog, accept, pyatspi.ROLE_PUSH_BUTTON)))
    wait_for("the dialog to close", lambda: named(app, dialog_title, pyatspi.ROLE_DIALOG) is None)


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower() == name:
            return app
    return None


def start_x_server():
    """Starts Xvfb on a display it picks itself and returns (process, ":N").
    The server must not reset when its last client leaves: helpers that look
    at the display briefly (the accessibility bus launcher among them) would
    otherwise leave it resetting just as the program connects, which then
    fails to start."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp", "-noreset"], pass_fds=[write_end],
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


@contextlib.contextmanager
def running_program(program, folder, with_tool=False, update_check=False):
    """Copies the program into folder/app (with links to its G'MIC and
    G'MIC worker when asked),
    starts it with folder as home and yields (process, application, window).
    The process is killed on the way out if it is still running."""
    exe_folder = os.path.join(folder, "app")
    os.makedirs(exe_folder)
    exe = os.path.join(exe_folder, "tessaloom")
    shutil.copy2(program, exe)
    if with_tool:
        os.makedirs(os.path.join(exe_folder, "gmic"))
        for name in ("gmic", "gmic-worker"):
            tool = os.path.realpath(os.path.join(os.path.dirname(program), "gmic", name))
            if os.path.exists(tool):
                os.symlink(tool, os.path.join(exe_folder, "gmic", name))
    with started_program(exe, folder, update_check=update_check) as running:
        yield running


@contextlib.contextmanager
def started_program(exe, home, arguments=(), config_folder=None, update_check=False):
    """Starts exe with the arguments, home as its home and working folder, and
    config_folder (when given) as XDG_CONFIG_HOME; yields (process,
    application, window) once the main window is on the accessibility bus.
    Unless update_check is set, the update store says "no check", so the
    program asks no site at all. The process is killed on the way out if it
    is still running."""
    if not update_check:
        store = os.path.join(config_folder or os.path.join(home, ".config"), UPDATE_STORE)
        if not os.path.exists(store):
            os.makedirs(os.path.dirname(store), exist_ok=True)
            with open(store, "wb") as out:
                out.write(b"\xef\xbb\xbf[Settings]\r\nShowUpdate=0\r\n")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               HOME=home)
    env.pop("XAUTHORITY", None)
    env.pop("XDG_CONFIG_HOME", None)
    if config_folder:
        env["XDG_CONFIG_HOME"] = config_folder
    proc = subprocess.Popen([exe, *arguments], cwd=home, env=env)
    try:
        def started():
            if proc.poll() is not None:
                fail("the program ended at start-up with status %d" % proc.returncode)
            return find_app("tessaloom")
        app = wait_for("the program on the accessibility bus", started)
        frame = wait_for("the main window", lambda: named(app, TITLE, pyatspi.ROLE_FRAME))
        yield proc, app, frame
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def exit_program(proc, app):
    """Chooses File > Exit and checks that the program ends with status 0."""
    press(named(app, "Exit", pyatspi.ROLE_MENU_ITEM))
    if proc.wait(timeout=30) != 0:
        fail("Exit ended the program with status %d" % proc.returncode)


def screenshot(path):
    if path:
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", path], check=True)


def main(run):
    """Runs run(program, folder, screenshot_path) inside an X server of its own
    and a scratch folder; the command line is PROGRAM [SCREENSHOT.png]."""
    program = os.path.abspath(sys.argv[1])
    shot = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    server, _ = start_x_server()
    folder = tempfile.mkdtemp(prefix="tessaloom-gui-")
    try:
        run(program, folder, shot)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        server.terminate()
        server.wait()
    print("1 passed, 0 failed")
