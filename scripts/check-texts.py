#!/usr/bin/env python3
"""Checks that every text the program shows can be translated.

  check-texts.py unmarked      lists literals that read like text for people
                               but go through no translation call
  check-texts.py translations  runs lupdate over the sources and fails on a
                               text a .ts file lacks or leaves unfinished
  check-texts.py               both

The .ts files and the sources lupdate reads are the build's own: the script
configures a build tree of its own (CMake writes them to
translation-inputs.txt there), so a language added to TS_FILES in
src/app/CMakeLists.txt is checked as well.

A literal that reads like text but is meant for a file, a peer or a log
(a settings key, a D-Bus name, a line the web site answers) is listed with
its reason in scripts/untranslated-texts.txt, one per line:
    path<TAB>literal<TAB># reason
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCES = ROOT / "src"
# The worker is a program without Qt whose words only reach a log, and
# mkversioninfo runs at build time.
SKIPPED = {Path("src/worker"), Path("src/identity/mkversioninfo.cpp")}
EXEMPTIONS = ROOT / "scripts" / "untranslated-texts.txt"
TRANSLATING = {"tr", "translate", "QT_TR_NOOP", "QT_TRANSLATE_NOOP", "QT_TR_N_NOOP",
               "QT_TRANSLATE_N_NOOP", "QT_TRANSLATE_NOOP3", "qtTrId"}


def build_inputs():
    """The .ts files and the translated sources, as the build has them."""
    with tempfile.TemporaryDirectory() as folder:
        run = subprocess.run(["cmake", "-S", str(ROOT), "-B", folder, "-G", "Ninja",
                              "-DTESSALOOM_BUILD_TESTS=OFF"], capture_output=True, text=True)
        inputs = Path(folder) / "translation-inputs.txt"
        if run.returncode != 0 or not inputs.is_file():
            print(run.stdout + run.stderr)
            sys.exit("texts: the build could not be configured to find its translations")
        lines = [line.split("\t", 1) for line in inputs.read_text(encoding="utf-8").splitlines()]
    ts_files = [Path(path) for kind, path in lines if kind == "ts"]
    sources = [Path(path) for kind, path in lines if kind == "source"]
    if not ts_files or not sources:
        sys.exit("texts: the build names no .ts file or no source")
    return ts_files, sources


def source_files():
    for path in sorted(SOURCES.rglob("*")):
        rel = path.relative_to(ROOT)
        if path.suffix not in (".cpp", ".h"):
            continue
        if any(rel == s or s in rel.parents for s in SKIPPED):
            continue
        yield rel


def literals(text):
    """Yields (offset, literal) for each string literal outside comments,
    with comments and character literals blanked so that brackets count."""
    out = []
    i, n = 0, len(text)
    code = list(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            code[i:j] = " " * (j - i)
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            code[i:j] = " " * (j - i)
            i = j
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            code[i:j + 1] = " " * (j + 1 - i)
            i = j + 1
        elif c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append((i, text[i + 1:j]))
            code[i:j + 1] = " " * (j + 1 - i)
            i = j + 1
        else:
            i += 1
    return out, "".join(code)


def in_translation_call(code, offset):
    """True when the literal at offset is an argument of a translation call."""
    depth = 0
    i = offset - 1
    while i >= 0:
        c = code[i]
        if c in ")]}":
            depth += 1
        elif c in "([{":
            if depth == 0:
                if c != "(":
                    return False
                m = re.search(r"([A-Za-z_][A-Za-z_0-9]*)\s*$", code[:i])
                if m and m.group(1) in TRANSLATING:
                    return True
            else:
                depth -= 1
        elif c == ";" and depth == 0:
            return False
        i -= 1
    return False


WORDS = re.compile(r"[A-Za-z]{3,}.*\s|\s.*[A-Za-z]{3,}")
CAPITALISED = re.compile(r"^[A-Z][a-z]{2,}[.!?:]*$")


def reads_as_text(literal):
    if literal.startswith((":/", "/", "#include")) or literal.startswith("qt."):
        return False
    return bool(WORDS.search(literal) or CAPITALISED.match(literal))


def read_exemptions():
    exempt = {}
    for number, line in enumerate(EXEMPTIONS.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) < 3 or not fields[2].startswith("#"):
            sys.exit(f"{EXEMPTIONS.name}:{number}: expected path<TAB>literal<TAB># reason")
        exempt[(fields[0], fields[1])] = number
    return exempt


def check_unmarked(translated):
    exempt = read_exemptions()
    used = set()
    found = []
    unread = []
    for rel in source_files():
        text = (ROOT / rel).read_text(encoding="utf-8")
        lits, code = literals(text)
        # lupdate reads only the modules' sources: texts elsewhere never
        # reach a .ts file.
        if ROOT / rel not in translated and any(in_translation_call(code, offset)
                                                for offset, _ in lits):
            unread.append(f"{rel}: has texts for translation, but is in no module's "
                          "sources, which lupdate reads")
        for offset, literal in lits:
            line_start = text.rfind("\n", 0, offset) + 1
            if text.startswith("#", line_start) or not reads_as_text(literal):
                continue
            if in_translation_call(code, offset):
                continue
            key = (str(rel), literal)
            if key in exempt:
                used.add(key)
                continue
            found.append(f"{rel}:{text.count(chr(10), 0, offset) + 1}: \"{literal}\"")
    stale = [f"{EXEMPTIONS.name}:{n}: {k[0]}: \"{k[1]}\" is no longer in the sources"
             for k, n in exempt.items() if k not in used]
    for line in found:
        print(f"{line} is not marked for translation")
    for line in stale + unread:
        print(line)
    if found:
        print("Put each text people read through tr() (or QCoreApplication::translate), or "
              f"list it with its reason in scripts/{EXEMPTIONS.name}.")
    return not found and not stale and not unread


def lupdate():
    for candidate in (shutil.which("lupdate"), "/usr/lib/qt6/bin/lupdate"):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    sys.exit("lupdate is missing (Debian package qt6-l10n-tools)")


def check_translations(ts_files, sources):
    ok = True
    files = [str(p) for p in sources]
    with tempfile.TemporaryDirectory() as folder:
        for ts in ts_files:
            fresh = Path(folder) / ts.name
            shutil.copy(ts, fresh)
            run = subprocess.run([lupdate(), "-locations", "none", "-no-obsolete", *files,
                                  "-ts", str(fresh)], capture_output=True, text=True)
            complaints = [line for line in (run.stdout + run.stderr).splitlines()
                          if re.search(r":\d+: ", line)]
            if run.returncode != 0 or complaints:
                print("\n".join(complaints) or run.stderr)
                ok = False
            for context in ET.parse(fresh).getroot().iter("context"):
                name = context.findtext("name")
                for message in context.iter("message"):
                    translation = message.find("translation")
                    if translation is not None and translation.get("type") == "unfinished":
                        ok = False
                        print(f"{ts.relative_to(ROOT)}: {name}: \"{message.findtext('source')}\" "
                              "has no translation")
            if fresh.read_bytes() != ts.read_bytes():
                ok = False
                print(f"{ts.relative_to(ROOT)} is not what lupdate makes of the sources: "
                      "build the target update_translations and translate what it adds")
    return ok


def main():
    what = sys.argv[1:] or ["unmarked", "translations"]
    ok = True
    ts_files, sources = build_inputs()
    if "unmarked" in what:
        ok = check_unmarked(set(sources)) and ok
    if "translations" in what:
        ok = check_translations(ts_files, sources) and ok
    print("texts: every text marked and translated" if ok else "texts: see above")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
