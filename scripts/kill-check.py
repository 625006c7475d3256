#!/usr/bin/env python3
"""Kills qor and kaltor with SIGKILL at random moments and checks that the
next run finds a whole set of results, never a mix.

For each program the example is run once in a scratch folder (the old set)
and once more with changed constants (the new set, kept for comparison).
Then, --runs times: a fresh folder holding the old set starts the changed
run, which is killed (SIGKILL) after a random time between half and 1.05
times the length of a run, or (every other run) at a random moment up to
3 ms after a journal appeared (qor: that of its moves or of its commit),
inside the renames; a second run
follows that takes
the lock of the results, finishes or undoes what the killed run left, and
is then refused (its assignment file is a folder), so that it changes
nothing else. The folder must then hold:
  qor:    the old results in place, the old results moved aside to
          <name>.previous, or the new results in place;
  kaltor: the old outputs or the new ones;
and no temporary, journal or lock. The script prints, per program, how many
runs ended in each state, how many were killed while their journal existed
(inside a move or a commit) and how many had finished before the kill.

Slow (two runs per kill): not part of CI. Usage:
  python3 scripts/kill-check.py [--runs 50] [--bin build/bin] [--seed N]
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

QOR_RESULTS = ["ExampleOut.VXS", "ExampleOut.asc", "ExampleOut.in", "ExampleOut.log"]
KALTOR_OUTPUTS = ["KALTORNF.a", "KALTOR.a", "KALTOR.d", "KALTOR.log", "KALTORd.a", "KALTOR.in"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def set_line(path, number, text):
    with open(path) as f:
        lines = f.read().split("\n")
    lines[number - 1] = text
    with open(path, "w") as f:
        f.write("\n".join(lines))


def files(folder, names, suffix=""):
    return {n: read(os.path.join(folder, n + suffix)) for n in names if os.path.exists(os.path.join(folder, n + suffix))}


def leftovers(folder, hidden):
    return [n for n in os.listdir(folder) if any(n.startswith(h) for h in hidden)]


class Program:
    def __init__(self, name, binary, example, inputs, run_args, names, change, refuse, hidden, journals):
        self.name, self.binary, self.example, self.journals = name, binary, example, journals
        self.inputs, self.run_args, self.names = inputs, run_args, names
        self.change, self.refuse, self.hidden = change, refuse, hidden

    def fresh(self, folder):
        os.makedirs(folder)
        for f in self.inputs:
            shutil.copy(os.path.join(self.example, f), folder)

    def run(self, folder, args=None):
        return subprocess.run([self.binary] + (args or self.run_args), cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def qor_state(folder, old, new):
    in_place, aside = files(folder, QOR_RESULTS), files(folder, QOR_RESULTS, ".previous")
    if in_place == old and not aside:
        return "old results in place"
    if not in_place and aside == old:
        return "old results aside (.previous)"
    if in_place == new and not aside:
        return "new results in place"
    return "A MIX"


def kaltor_state(folder, old, new):
    now = files(folder, KALTOR_OUTPUTS)
    return "old outputs" if now == old else "new outputs" if now == new else "A MIX"


def check(prog, runs, work, rng):
    ref = os.path.join(work, prog.name + "-ref")
    prog.fresh(ref)
    if prog.run(ref).returncode != 0:
        sys.exit(prog.name + ": the example run failed")
    old = files(ref, prog.names)
    durations = []
    for _ in range(3):
        start = time.monotonic()
        prog.run(ref)
        durations.append(time.monotonic() - start)
    length = sorted(durations)[1]
    prog.change(ref)
    if prog.run(ref).returncode != 0:
        sys.exit(prog.name + ": the changed run failed")
    new = files(ref, prog.names)
    if len(old) != len(prog.names) or any(old[n] == new.get(n) for n in old):
        sys.exit(prog.name + ": the old and the new set do not differ in every file")
    states, in_journal, finished, bad = {}, 0, 0, []
    for i in range(runs):
        folder = os.path.join(work, "%s-%d" % (prog.name, i))
        prog.fresh(folder)
        if prog.run(folder).returncode != 0:
            sys.exit(prog.name + ": the old run failed")
        prog.change(folder)
        p = subprocess.Popen([prog.binary] + prog.run_args, cwd=folder, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if i % 2 == 0:
            time.sleep(rng.uniform(0.5, 1.05) * length)
        else:
            # Every other run is killed at a random moment (up to 3 ms) after
            # a journal appeared: inside qor's moves or a commit.
            wanted, seen, there = rng.randint(1, prog.journals), 0, False
            while p.poll() is None and seen < wanted:
                now = any(n.endswith(".journal") for n in os.listdir(folder))
                seen += now and not there
                there = now
            time.sleep(rng.uniform(0.0, 0.003))
        if p.poll() is None:
            p.send_signal(signal.SIGKILL)
        p.wait()
        if p.returncode == 0:
            finished += 1
        if any(n.endswith(".journal") for n in os.listdir(folder)):
            in_journal += 1
        args = prog.refuse(folder)
        r = prog.run(folder, args)
        state = (qor_state if prog.name == "qor" else kaltor_state)(folder, old, new)
        left = leftovers(folder, prog.hidden)
        if r.returncode != 3 or state == "A MIX" or left:
            bad.append("run %d: next run exit %d, %s, left %s" % (i, r.returncode, state, left))
        states[state] = states.get(state, 0) + 1
        shutil.rmtree(folder)
    print("%s: %d kills (a run lasts %.3f s); killed inside a move or commit (journal found): %d; finished "
          "before the kill: %d" % (prog.name, runs, length, in_journal, finished))
    for state, count in sorted(states.items()):
        print("  %-32s %d" % (state, count))
    for b in bad:
        print("  FAILED " + b)
    return not bad


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--runs", type=int, default=50)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    ap.add_argument("--seed", type=int, default=None)
    a = ap.parse_args()
    rng = random.Random(a.seed)

    def qor_change(folder):
        set_line(os.path.join(folder, "Example.in"), 13, "  5001.0  1500.0  1200.0")

    def qor_refuse(folder):
        os.makedirs(os.path.join(folder, "asn.dir"), exist_ok=True)
        shutil.copy(os.path.join(folder, "Example.in"), os.path.join(folder, "Next.in"))
        set_line(os.path.join(folder, "Next.in"), 9, "  ExampleOut        asn.dir       NextInput.in")
        return ["Next.in"]

    def kaltor_change(folder):
        set_line(os.path.join(folder, "kaltor.in"), 4, " 3001.0 1000.2 902.7")

    def kaltor_refuse(folder):
        os.makedirs(os.path.join(folder, "asn.dir"), exist_ok=True)
        set_line(os.path.join(folder, "kaltor.in"), 67, " asn.dir")
        return ["kaltor.in"]

    progs = [
        Program("qor", os.path.join(a.bin, "qor"), os.path.join(ROOT, "examples", "qor"), ["Example.in", "Example.asn"],
                ["Example.in"], QOR_RESULTS, qor_change, qor_refuse, [".qor-", ".ExampleOut."], 2),
        Program("kaltor", os.path.join(a.bin, "kaltor"), os.path.join(ROOT, "examples", "kaltor"),
                ["kaltor.in", "kaltor.asn"], ["kaltor.in"], KALTOR_OUTPUTS, kaltor_change, kaltor_refuse,
                [".kaltor-", ".KALTOR."], 1),
    ]
    ok = True
    with tempfile.TemporaryDirectory(prefix="kill-check-") as work:
        os.environ["TMPDIR"] = work
        for prog in progs:
            ok = check(prog, a.runs, work, rng) and ok
    print("every run left a whole set" if ok else "SOME RUNS LEFT A MIX OR FILES BEHIND")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
