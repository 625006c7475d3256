#!/usr/bin/env python3
"""Runs benchmark programs several times and combines their printouts.

    bench/runs.py [-n RUNS] [--figure REGEX]... [--log DIR] COMMAND [ARGS...] [:: COMMAND [ARGS...]] ...

Each of the RUNS rounds (default 3) runs every command once, in turn; with
more than one command the order alternates from round to round (A B, B A, ...),
so that two builds of a benchmark meet the same load. Printed per command: the
load average before each run, then its printout with every number that varies
from run to run replaced by "median [smallest - largest]" of the runs, and every
figure printed as "median [smallest - largest]" of a run's rounds by the median of
the runs' medians [the smallest and largest of all rounds] (a line whose wording
differs between runs is printed once per run instead). With
--figure, the first number after the first match of REGEX (a Python regular
expression; "^" matches at every line start) in each run's printout is taken
as the run's figure: printed are its median and range per command and, for
every command after the first, the median and range of its ratio to the first
command's figure of the same round. --figure may be given more than once,
for several figures of the same printouts. --log keeps each run's
printout in DIR (default: a fresh folder under the system's temporary folder).
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

# A sign belongs to a number only where no digit, letter or point stands before
# it: "0.60-0.62" (a range) is two numbers, 0.60 and 0.62.
NUMBER = re.compile(r"(?:(?<![\w.])[-+])?(?:\d{1,3}(?:,\d{3})+|\d+)(?:\.\d*)?(?:[eE][-+]?\d+)?")


def parse_number(text):
    return float(text.replace(",", ""))


def decimals(text):
    mantissa = re.split(r"[eE]", text)[0]
    return len(mantissa.split(".")[1]) if "." in mantissa else 0


def fmt(value, like):
    """value printed as the token `like` was (decimals, thousands, exponent)."""
    if re.search(r"[eE]", like):
        return "%.*e" % (decimals(like), value)
    text = "%.*f" % (decimals(like), value)
    if "," in like:
        whole, _, frac = text.partition(".")
        sign = "-" if whole.startswith("-") else ""
        whole = "{:,}".format(int(whole.lstrip("-")))
        text = sign + whole + ("." + frac if frac else "")
    return text


# A figure a benchmark prints as "median [smallest - largest]" of its rounds.
SPREAD = re.compile(r"(%s) ?\[ ?(%s) ?- ?(%s) ?\]" % ((NUMBER.pattern,) * 3))
TOKEN = re.compile(r"%s|%s" % (SPREAD.pattern, NUMBER.pattern))


def combine_line(lines):
    """One line from the same line of every run: a number that varies becomes
    the median [smallest - largest] of the runs; a figure printed as median
    [range] becomes the median of the runs' medians [smallest low - largest
    high]."""
    skeletons = [re.sub(r"\s+", " ", TOKEN.sub("#", l)) for l in lines]  # columns may shift with the widths
    if any(s != skeletons[0] for s in skeletons):
        return None
    tokens = [[m.group(0) for m in TOKEN.finditer(l)] for l in lines]
    parts = TOKEN.split(lines[0])
    # TOKEN.split also returns the groups of SPREAD: keep every fourth piece.
    parts = parts[::4]
    out = [parts[0]]
    for k in range(len(tokens[0])):
        column = [t[k] for t in tokens]
        spreads = [SPREAD.fullmatch(c) for c in column]
        if all(c == column[0] for c in column):
            out.append(column[0])
        elif all(spreads):
            med = [m.group(1) for m in spreads]
            like = max(med, key=decimals)
            out.append("%s [%s - %s]" % (fmt(statistics.median(parse_number(v) for v in med), like),
                                         fmt(min(parse_number(m.group(2)) for m in spreads), like),
                                         fmt(max(parse_number(m.group(3)) for m in spreads), like)))
        else:
            values = [parse_number(c) for c in column]
            like = max(column, key=decimals)
            out.append("%s [%s - %s]" % (fmt(statistics.median(values), like), fmt(min(values), like),
                                         fmt(max(values), like)))
        out.append(parts[k + 1])
    return "".join(out)


def combine(outputs):
    runs = [o.splitlines() for o in outputs]
    if len(runs) == 1 or any(len(r) != len(runs[0]) for r in runs):
        return None
    combined = []
    for i in range(len(runs[0])):
        line = combine_line([r[i] for r in runs])
        if line is None:
            combined.extend("  (run %d) %s" % (k + 1, r[i]) for k, r in enumerate(runs))
        else:
            combined.append(line)
    return "\n".join(combined)


def spread(values, like="0.000"):
    return "%s [%s - %s]" % (fmt(statistics.median(values), like), fmt(min(values), like), fmt(max(values), like))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("-n", "--runs", type=int, default=3)
    parser.add_argument("--figure", action="append", default=[])
    parser.add_argument("--log")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    words = args.command[1:] if args.command[:1] == ["--"] else args.command
    commands, current = [], []
    for w in words:
        if w == "::":
            commands.append(current)
            current = []
        else:
            current.append(w)
    commands.append(current)
    commands = [c for c in commands if c]
    if not commands or args.runs < 1:
        parser.error("no command")
    log = args.log or tempfile.mkdtemp(prefix="vexa_bench_runs_")
    os.makedirs(log, exist_ok=True)
    outputs = [[] for _ in commands]
    loads = [[] for _ in commands]
    failed = False
    for r in range(args.runs):
        order = list(range(len(commands)))
        if r % 2 == 1:
            order.reverse()
        for c in order:
            loads[c].append("%.2f %.2f %.2f" % os.getloadavg())
            proc = subprocess.run(commands[c], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            outputs[c].append(proc.stdout)
            with open(os.path.join(log, "command%d_run%d.txt" % (c + 1, r + 1)), "w") as f:
                f.write(proc.stdout)
            if proc.returncode != 0:
                failed = True
                print("command %d run %d ended with %d" % (c + 1, r + 1, proc.returncode), file=sys.stderr)
    figures = {regex: [[] for _ in commands] for regex in args.figure}
    for c, command in enumerate(commands):
        print("=== command %d: %s" % (c + 1, " ".join(command)))
        print("load average (1, 5, 15 min) before each run: " + "; ".join(loads[c]))
        text = combine(outputs[c])
        if text is None:
            for k, o in enumerate(outputs[c]):
                print("--- run %d" % (k + 1))
                print(o.rstrip())
        else:
            print(text)
        for regex in args.figure:
            for o in outputs[c]:
                m = re.search(regex, o, re.MULTILINE)
                n = NUMBER.search(o, m.end()) if m else None
                figures[regex][c].append(parse_number(n.group(0)) if n else float("nan"))
    for regex in args.figure:
        print("=== figure after /%s/, %d runs" % (regex, args.runs))
        for c in range(len(commands)):
            line = "command %d: %s" % (c + 1, spread(figures[regex][c]))
            if c > 0:
                ratios = [b / a for a, b in zip(figures[regex][0], figures[regex][c]) if a]
                if ratios:
                    line += "; to command 1, same round: %s" % spread(ratios)
            print(line)
    print("printouts kept in %s" % log)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
