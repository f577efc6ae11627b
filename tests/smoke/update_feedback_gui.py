#!/usr/bin/python3
"""Starts the program's test build against a stand-in for the maker's site
on 127.0.0.1: the update check finds a newer version and the notice opens;
"Update Notifications" switches the check off in the store; the feedback
window delivers a message. Then, with a site that never answers, Exit ends
the program at once while the check waits, and SIGTERM does so while a
feedback post waits.

    dbus-run-session -- python3 update_feedback_gui.py PROGRAM [SHOTS_FOLDER]
"""
import http.server
import os
import signal
import socket
import threading
import time
import urllib.parse

import pyatspi

from guitest import (UPDATE_STORE, click, exit_program, fail, main, named, press,
                     running_program, screenshot, wait_for, walk)

STORE = os.path.join(".config", UPDATE_STORE)
REPLY = ("<version>9.9</version>\r\n<url>https://keldaro.example/download/</url>\r\n"
         "<notes>-</notes>\r\n<result>1</result>\r\n")


class Site(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.posts = []
        self.silent = False
        self.release = threading.Event()

    def port(self):
        return self.server_address[1]

    def posted(self, path):
        return [fields for p, fields in self.posts if p == path]


class Handler(http.server.BaseHTTPRequestHandler):
    def handle(self):
        first = self.request.recv(1, socket.MSG_PEEK)
        # A TLS greeting on this plain port: hang up, as a web server would.
        if first and first[0] != 0x16:
            super().handle()

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        fields = urllib.parse.parse_qsl(body.decode(), keep_blank_values=True)
        self.server.posts.append((self.path, fields))
        if self.server.silent:
            self.server.release.wait(60)
            return
        answer = (REPLY if self.path == "/php/check2.php" else "OK\r\n").encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *args):
        pass


def states(node):
    return node.getState()


def check_update(site, app, folder, shots):
    fields = wait_for("the update check", lambda: site.posted("/php/check2.php"))[0]
    names = [name for name, _ in fields]
    if names != ["cmd", "appname", "version", "os", "local"]:
        fail("the check sent %r" % fields)
    if fields[:3] != [("cmd", "check"), ("appname", "KELDARO - Tessaloom"), ("version", "1.2")]:
        fail("the check sent %r" % fields)

    link = wait_for("the update notice",
                    lambda: named(app, "Click to download Tessaloom 9.9", pyatspi.ROLE_LABEL))
    notice = wait_for("the notice's window", lambda: named(app, "UPDATE AVAILABLE"))
    # Once its opening animation is over: 320 x 68, 5 pixels from the top and
    # right edges of the 1280-pixel-wide screen.
    def in_place():
        box = notice.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (box.x, box.y, box.width, box.height) == (955, 5, 320, 68)
    wait_for("the notice 5 pixels from the top right corner", in_place, seconds=10)
    if shots:
        screenshot(os.path.join(shots, "update-notice.png"))

    item = named(app, "Update Notifications", pyatspi.ROLE_CHECK_MENU_ITEM) or \
        named(app, "Update Notifications")
    wait_for("Update Notifications enabled",
             lambda: states(item).contains(pyatspi.STATE_ENABLED))
    if not states(item).contains(pyatspi.STATE_CHECKED):
        fail("Update Notifications is not ticked")
    press(item)
    store = os.path.join(folder, STORE)
    wait_for("ShowUpdate=0 in the store",
             lambda: b"ShowUpdate=0\r\n" in open(store, "rb").read())
    content = open(store, "rb").read()
    for line in (b"LastUpdateCheckCount=1\r\n", b"CurrentVersion=9.9\r\n"):
        if line not in content:
            fail("the store holds %r" % content)
    press(named(notice, "Close", pyatspi.ROLE_PUSH_BUTTON))


def open_feedback(app, frame, text):
    click(named(frame, "Feedback", pyatspi.ROLE_PUSH_BUTTON))
    dialog = wait_for("the feedback window",
                      lambda: named(app, "Tessaloom feedback", pyatspi.ROLE_DIALOG))
    message = next(n for n in walk(dialog) if n.name == "What did you like or dislike?"
                   and n.getRole() == pyatspi.ROLE_TEXT)
    message.queryEditableText().setTextContents(text)
    return dialog


def send_feedback(site, app, frame, shots):
    dialog = open_feedback(app, frame, "Sharp pixels & no fuss = ✓")
    like = next(n for n in walk(dialog) if n.name == "I like it!"
                and n.getRole() != pyatspi.ROLE_LABEL)
    press(like)
    if shots:
        screenshot(os.path.join(shots, "feedback.png"))
    click(named(dialog, "Send", pyatspi.ROLE_PUSH_BUTTON))
    success = wait_for("the Success box", lambda: named(app, "Success"))
    press(wait_for("its OK button", lambda: named(success, "OK", pyatspi.ROLE_PUSH_BUTTON)))
    wait_for("the feedback window to close",
             lambda: named(app, "Tessaloom feedback", pyatspi.ROLE_DIALOG) is None)
    sent = site.posted("/php/feedback.php")
    expected = [("cmd", "feedback"), ("appname", "KELDARO - Tessaloom"), ("version", "1.2"),
                ("feedback", "I like it!\rSharp pixels & no fuss = ✓")]
    if sent != [expected]:
        fail("the feedback window sent %r" % sent)


def run(program, folder, shots):
    site = Site()
    threading.Thread(target=site.serve_forever, daemon=True).start()
    os.environ["TESSALOOM_TEST_SITE_PORT"] = str(site.port())
    try:
        with running_program(program, os.path.join(folder, "first"),
                             update_check=True) as (proc, app, frame):
            check_update(site, app, os.path.join(folder, "first"), shots)
            send_feedback(site, app, frame, shots)
            exit_program(proc, app)

        # A site that takes the request and never answers: Exit must not wait.
        site.silent = True
        site.posts.clear()
        with running_program(program, os.path.join(folder, "second"),
                             update_check=True) as (proc, app, frame):
            wait_for("the update check", lambda: site.posted("/php/check2.php"))
            time.sleep(0.5)
            started = time.monotonic()
            press(named(app, "Exit", pyatspi.ROLE_MENU_ITEM))
            status = proc.wait(timeout=30)
            elapsed = time.monotonic() - started
            if status != 0 or elapsed > 3:
                fail("Exit during the check: status %d after %.1f s" % (status, elapsed))
            print("Exit while the check waited: status 0 after %.2f s" % elapsed)

        # The same site and a feedback post under way: SIGTERM ends the
        # program at once, without waiting on the post.
        site.posts.clear()
        with running_program(program, os.path.join(folder, "third")) as (proc, app, frame):
            dialog = open_feedback(app, frame, "Still there?")
            click(named(dialog, "Send", pyatspi.ROLE_PUSH_BUTTON))
            wait_for("the feedback post", lambda: site.posted("/php/feedback.php"))
            started = time.monotonic()
            proc.send_signal(signal.SIGTERM)
            status = proc.wait(timeout=30)
            elapsed = time.monotonic() - started
            if status != 0 or elapsed > 3:
                fail("SIGTERM during a feedback post: status %d after %.1f s" % (status, elapsed))
            print("SIGTERM while the feedback waited: status 0 after %.2f s" % elapsed)
    finally:
        site.release.set()
        site.shutdown()


if __name__ == "__main__":
    main(run)
