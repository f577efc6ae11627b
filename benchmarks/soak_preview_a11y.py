#!/usr/bin/python3
"""Memory over a long session read by a screen reader: the real program
lists COUNT different pictures; one after another, the first row is clicked,
its preview waited for, and the row deleted, with the list read over the
accessibility bus as the GUI smoke tests read it. Prints the program's
resident memory every 50 previews. A measurement, not a test: it judges
nothing.

    dbus-run-session -- python3 soak_preview_a11y.py PROGRAM [COUNT]
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "smoke"))

import pyatspi  # noqa: E402

from guitest import (cell, click, exit_program, main, named, press, running_program,  # noqa: E402
                     status_text, type_into_dialog, wait_for)

WAITING = "Generating Preview Image..."


def write_png(path, width, height, seed):
    """A picture of its own: stripes whose colours follow the seed."""
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            band = (x // 8 + y // 8 + seed) % 7
            row += bytes(((seed * 37 + band * 50) % 256, (seed * 11 + y * 3) % 256,
                          (band * 90 + x) % 256))
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(b"".join(rows))))
        out.write(chunk(b"IEND", b""))


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def run(program, folder, count):
    pictures = os.path.join(folder, "pictures")
    os.makedirs(pictures)
    files = []
    for i in range(count):
        path = os.path.join(pictures, "picture %03d.png" % i)
        write_png(path, 160 + i % 40, 120 + i % 30, i)
        files.append(path)

    with running_program(program, folder, with_tool=True) as (proc, app, frame):
        # All at once, typed into the file dialog.
        click(named(app, "Add Files", pyatspi.ROLE_PUSH_BUTTON))
        type_into_dialog(app, "Open", " ".join('"%s"' % f for f in files), "Open")
        wait_for("%d files" % count, lambda: status_text(frame) == "%d files" % count, 120)
        press(named(app, "Show Preview"))
        print("previews  resident MB", flush=True)
        print("%8d  %.1f" % (0, resident_mb(proc.pid)), flush=True)
        table = cell(frame, files[0]).parent
        for done, path in enumerate(files, 1):
            # Every cell read, as a screen reader reads the list through.
            names = [table.getChildAtIndex(i).name for i in range(table.childCount)]
            if path not in names:
                raise SystemExit("the list does not read " + path)
            row = wait_for("the row of " + path, lambda: cell(frame, path))
            click(row)
            wait_for("the row chosen", lambda: row.getState().contains(pyatspi.STATE_SELECTED))
            wait_for("its preview", lambda: named(frame, WAITING) is None, 120)
            # The Delete key, as the user deletes the chosen row.
            pyatspi.Registry.generateKeyboardEvent(0xFFFF, None, pyatspi.KEY_SYM)
            left = count - done
            expected = "%d file%s" % (left, "" if left == 1 else "s")
            wait_for("the row gone", lambda: status_text(frame) == expected)
            if done % 50 == 0 or done == 20:
                print("%8d  %.1f" % (done, resident_mb(proc.pid)), flush=True)
        exit_program(proc, app)


if __name__ == "__main__":
    count = int(sys.argv.pop(2)) if len(sys.argv) > 2 else 300
    main(lambda program, folder, shot: run(program, folder, count))
