#!/usr/bin/env python3
"""Names the ThreadSanitizer suites that may run once more.

  tsan-rerun.py BUILD_DIR JUNIT_FILE

Reads the suites that failed in ctest's last run (Testing/Temporary/
LastTestsFailed.log in BUILD_DIR) and the output of each (the JUnit file
ctest wrote with --output-junit). Prints a ctest -R expression for the
suites whose own output shows ThreadSanitizer failing a check of its own,
and fails, naming them, on any suite that failed for another reason: a
real race in one suite must not pass because another hit the checker's
fault.
"""

import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

CHECK_FAILED = "ThreadSanitizer: CHECK failed"


def main():
    build, junit = Path(sys.argv[1]), Path(sys.argv[2])
    failed = [line.split(":", 1)[1] for line in
              (build / "Testing" / "Temporary" / "LastTestsFailed.log").read_text().splitlines()
              if ":" in line]
    output = {case.get("name"): case.findtext("system-out") or ""
              for case in ET.parse(junit).getroot().iter("testcase")}
    checker = [name for name in failed if CHECK_FAILED in output.get(name, "")]
    others = [name for name in failed if name not in checker]
    if others:
        print("tsan: failed, not through ThreadSanitizer's own check: " + " ".join(others),
              file=sys.stderr)
        return 1
    if not checker:
        print("tsan: ctest failed, but no suite is listed as failed", file=sys.stderr)
        return 1
    print("^(" + "|".join(re.escape(name) for name in checker) + ")$")
    return 0


if __name__ == "__main__":
    sys.exit(main())
