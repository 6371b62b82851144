#!/usr/bin/env python3
"""Compares two outputs of the planner figure by figure.

    compare_figures.py [--quiet] BEFORE AFTER [BEFORE AFTER ...]

Both files are split into the same words (runs of characters between
blanks, commas, `=`, `:` and brackets); words that are not numbers must be
equal. Numbers are compared as printed: a figure whose last printed digit
moved by one (a value near a rounding edge) counts as "last digit", any
larger move as "different", with the largest relative change. Prints a line
per pair of files (and per different figure, at most 10 a file, unless
--quiet) and exits 1 when a word other than a number differs or a figure
moved by more than one unit of its last digit.
"""
import re
import sys

SPLIT = re.compile(r"[\s,=:()\[\]]+")
NUMBER = re.compile(r"^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\*?%?$")


def unit(word):
    """One unit of the last printed digit of a number as written."""
    word = word.rstrip("*%")
    mantissa, _, exponent = word.lower().partition("e")
    decimals = len(mantissa.split(".", 1)[1]) if "." in mantissa else 0
    return 10.0 ** (-decimals + (int(exponent) if exponent else 0))


def value(word):
    return float(word.rstrip("*%"))


def compare(before, after, quiet):
    with open(before, errors="replace") as f:
        a = SPLIT.split(f.read())
    with open(after, errors="replace") as f:
        b = SPLIT.split(f.read())
    counts = {"same": 0, "last digit": 0, "different": 0, "words": 0}
    worst = 0.0
    shown = 0
    if len(a) != len(b):
        print(f"{after}: {len(a)} words before, {len(b)} after")
        counts["words"] += 1
    for x, y in zip(a, b):
        if x == y:
            if NUMBER.match(x):
                counts["same"] += 1
            continue
        if not (NUMBER.match(x) and NUMBER.match(y)):
            counts["words"] += 1
            if not quiet and shown < 10:
                print(f"  {after}: '{x}' / '{y}'")
                shown += 1
            continue
        vx, vy = value(x), value(y)
        step = max(unit(x), unit(y))
        scale = max(abs(vx), abs(vy))
        if scale > 0:
            worst = max(worst, abs(vx - vy) / scale)
        if abs(vx - vy) <= step * 1.0000001:
            counts["last digit"] += 1
        else:
            counts["different"] += 1
            if not quiet and shown < 10:
                print(f"  {after}: {x} / {y}")
                shown += 1
    return counts, worst


def main(argv):
    quiet = False
    if argv and argv[0] == "--quiet":
        quiet = True
        argv = argv[1:]
    if len(argv) < 2 or len(argv) % 2:
        print(__doc__, file=sys.stderr)
        return 2
    bad = False
    for before, after in zip(argv[0::2], argv[1::2]):
        c, worst = compare(before, after, quiet)
        print(f"{after}: {c['same']} figures the same, {c['last digit']} one unit of the last digit apart, "
              f"{c['different']} further apart, {c['words']} other words different; "
              f"largest relative change {worst:.2g}")
        bad = bad or c["different"] > 0 or c["words"] > 0
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
