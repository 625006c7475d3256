#!/usr/bin/env python3
"""Kills qor and kaltor with SIGKILL at random moments and at every step of
their commits and recoveries, and checks that the next run finds a whole set
of results, never a mix.

For each program the example is run once in a scratch folder (the old set)
and once more with changed constants (the new set, kept for comparison).

Random kills (--runs): a fresh folder holding the old set starts the changed
run, which is killed (SIGKILL) after a random time between half and 1.05
times the length of a run, or (every other run) at a random moment up to
3 ms after a journal appeared (qor: that of its moves or of its commit),
inside the renames; a second run follows that takes the lock of the results,
finishes or undoes what the killed run left, and is then refused (its
assignment file is a folder), so that it changes nothing else.

Kills inside the recovery (--recovery): the changed run is killed by the
commit's test hook (VEXA_TEST_COMMIT_KILL) at a point of its move or commit
(every point, or --points of them evenly spread), with one temporary the
journal names removed or not (then the recovery must go back); the second
run is killed at every point of its recovery in turn (each rename or copy,
the journal's removal, each removal after it), and a third run finishes.
With --links one result is a symbolic link to a file in a sibling folder and
another has a second hard link there; they must stay links and show the
set's contents.

Moved and copied folders (--folders): the changed run is killed inside its
commit, the folder is renamed, or copied with cp -a, and the next run in the
new folder must finish the set there (a copy leaves the original as it was,
whose own next run finishes it too).

After every trial the folder must hold:
  qor:    the old results in place, the old results moved aside to
          <name>.previous, or the new results in place;
  kaltor: the old outputs or the new ones;
and no temporary, journal or lock. The script prints, per program and mode,
how many trials ended in each state and how many kills there were.

Slow (several runs per kill): not part of CI, which runs a small selection
(tests/scripts). Usage:
  python3 scripts/kill-check.py [--runs 50] [--recovery] [--points N] [--links]
                                [--folders] [--bin build/bin] [--seed N]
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
    def __init__(self, name, binary, example, inputs, run_args, names, change, refuse, hidden, journals, ops, links):
        self.name, self.binary, self.example, self.journals = name, binary, example, journals
        # ops: the journaled operations of a run (qor: its move, its commit);
        # links: (a result made a symbolic link, a result given a second hard link)
        self.ops, self.links = ops, links
        self.inputs, self.run_args, self.names = inputs, run_args, names
        self.change, self.refuse, self.hidden = change, refuse, hidden

    def fresh(self, folder):
        os.makedirs(folder)
        for f in self.inputs:
            shutil.copy(os.path.join(self.example, f), folder)

    def run(self, folder, args=None, kill=None):
        env = dict(os.environ)
        env.pop("VEXA_TEST_COMMIT_KILL", None)
        if kill:
            env["VEXA_TEST_COMMIT_KILL"] = kill
        return subprocess.run([self.binary] + (args or self.run_args), cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)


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


def reference(prog, work):
    """The old and the new set of the program, and the length of a run."""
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
    shutil.rmtree(ref)
    return old, new, length


def state_of(prog, folder, old, new):
    return (qor_state if prog.name == "qor" else kaltor_state)(folder, old, new)


def check(prog, runs, work, rng):
    old, new, length = reference(prog, work)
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
        state = state_of(prog, folder, old, new)
        left = leftovers(folder, prog.hidden)
        if r.returncode != 3 or state == "A MIX" or left:
            bad.append("run %d: next run exit %d, %s, left %s" % (i, r.returncode, state, left))
        states[state] = states.get(state, 0) + 1
        shutil.rmtree(folder)
    print("%s, random kills: %d kills (a run lasts %.3f s); killed inside a move or commit (journal found): %d; "
          "finished before the kill: %d" % (prog.name, runs, length, in_journal, finished))
    for state, count in sorted(states.items()):
        print("  %-32s %d" % (state, count))
    for b in bad:
        print("  FAILED " + b)
    return not bad


def make_links(prog, folder):
    """Makes one result a symbolic link into a sibling folder and gives
    another a second hard link there."""
    soft, hard = prog.links
    elsewhere = folder + "-elsewhere"
    os.makedirs(elsewhere, exist_ok=True)
    os.rename(os.path.join(folder, soft), os.path.join(elsewhere, soft))
    os.symlink(os.path.join(elsewhere, soft), os.path.join(folder, soft))
    os.link(os.path.join(folder, hard), os.path.join(elsewhere, hard))
    return elsewhere


def links_kept(prog, folder, elsewhere):
    """"" when the link and the hard link of make_links are still there (under
    the result name or moved aside with it), else what is wrong."""
    soft, hard = prog.links
    soft_names = [n for n in (soft, soft + ".previous") if os.path.lexists(os.path.join(folder, n))]
    hard_names = [n for n in (hard, hard + ".previous") if os.path.exists(os.path.join(folder, n))]
    if len(soft_names) != 1 or not os.path.islink(os.path.join(folder, soft_names[0])):
        return "the link %s is gone" % soft
    if len(hard_names) != 1 or not os.path.samefile(os.path.join(folder, hard_names[0]), os.path.join(elsewhere, hard)):
        return "%s is cut from its other hard link" % hard
    if [n for n in os.listdir(elsewhere) if n.startswith(prog.hidden[0])]:
        return "temporaries left beside the linked files"
    return ""


def journal_temps(folder):
    """The temporaries that a journal in the folder names as sources of its
    steps not yet done."""
    names = []
    for n in os.listdir(folder):
        if n.endswith(".journal"):
            with open(os.path.join(folder, n), "rb") as f:
                for line in f.read().decode("latin-1").split("\n"):
                    w = line.split(" ")
                    if len(w) >= 7 and w[0] == "STEP" and w[1][1] == "t" and (len(w) < 8 or w[7] == "-"):
                        names.append(w[4])
    return [n for n in names if os.path.exists(os.path.join(folder, n))]


def commit_points(prog, work):
    """Every kill point of the moves and commits of a changed run: "op:k"."""
    points = []
    for op in prog.ops:
        for k in range(0, 100):
            folder = os.path.join(work, "%s-points" % prog.name)
            prog.fresh(folder)
            prog.run(folder)
            prog.change(folder)
            killed = prog.run(folder, kill="%d:%d" % (op, k)).returncode == -signal.SIGKILL
            shutil.rmtree(folder)
            if not killed:
                break
            points.append("%d:%d" % (op, k))
    return points


def spread(points, count):
    """`count` of the points, evenly spread (the middle one for one); all for 0."""
    if not count or count >= len(points):
        return points
    return [points[(2 * i + 1) * len(points) // (2 * count)] for i in range(count)]


def check_recovery(prog, work, rng, points, links):
    """Kills the changed run inside its move or commit and the next run at
    every point of its recovery; a third run must leave a whole set."""
    old, new, _ = reference(prog, work)
    chosen = spread(commit_points(prog, work), points)
    states, kills, bad, trials = {}, 0, [], 0
    for point in chosen:
        for lost in (False, True):
            for j in range(1, 1000):
                folder = os.path.join(work, "%s-recovery" % prog.name)
                prog.fresh(folder)
                prog.run(folder)
                elsewhere = make_links(prog, folder) if links else None
                prog.change(folder)
                prog.run(folder, kill=point)
                temps = journal_temps(folder)
                if lost and not temps:
                    shutil.rmtree(folder)
                    shutil.rmtree(elsewhere or folder, ignore_errors=True)
                    break
                if lost:
                    os.remove(os.path.join(folder, rng.choice(temps)))
                args = prog.refuse(folder)
                second = prog.run(folder, args, kill="1:%d" % j)
                killed = second.returncode == -signal.SIGKILL
                kills += killed
                trials += 1
                third = prog.run(folder, args)
                state = state_of(prog, folder, old, new)
                left = leftovers(folder, prog.hidden)
                wrong = links_kept(prog, folder, elsewhere) if links else ""
                if third.returncode != 3 or state == "A MIX" or left or wrong:
                    bad.append("commit killed at %s%s, recovery at %d: third run exit %d, %s, left %s %s" %
                               (point, " (a temporary lost)" if lost else "", j, third.returncode, state, left, wrong))
                states[state] = states.get(state, 0) + 1
                shutil.rmtree(folder)
                if elsewhere:
                    shutil.rmtree(elsewhere)
                if not killed:
                    break
    print("%s, kills inside the recovery%s: %d commit points, %d trials, %d recoveries killed" %
          (prog.name, " (results that are links)" if links else "", len(chosen), trials, kills))
    for state, count in sorted(states.items()):
        print("  %-32s %d" % (state, count))
    for b in bad:
        print("  FAILED " + b)
    return not bad


def check_folders(prog, work, rng, points):
    """Kills the changed run inside its commit, then moves or copies (cp -a)
    the folder; the next run in it must finish the set there."""
    old, new, _ = reference(prog, work)
    chosen = spread([p for p in commit_points(prog, work) if p.startswith("%d:" % prog.ops[-1]) and not p.endswith(":0")],
                    points)
    states, bad = {}, []
    for point in chosen:
        for how in ("moved", "copied"):
            folder = os.path.join(work, "%s-crashed" % prog.name)
            there = os.path.join(work, "%s-%s" % (prog.name, how))
            prog.fresh(folder)
            prog.run(folder)
            prog.change(folder)
            prog.run(folder, kill=point)
            if how == "moved":
                os.rename(folder, there)
            else:
                subprocess.run(["cp", "-a", folder, there], check=True)
            before = files(folder, os.listdir(folder)) if how == "copied" else None
            for f, name in ((there, how), (folder, "original")) if how == "copied" else ((there, how),):
                if name == "original" and files(folder, os.listdir(folder)) != before:
                    bad.append("commit killed at %s: the run in the copy changed the original" % point)
                r = prog.run(f, prog.refuse(f))
                state = state_of(prog, f, old, new)
                left = leftovers(f, prog.hidden)
                if r.returncode != 3 or state == "A MIX" or left:
                    bad.append("commit killed at %s, %s folder: exit %d, %s, left %s" % (point, name, r.returncode,
                                                                                        state, left))
                states[name + ": " + state] = states.get(name + ": " + state, 0) + 1
            for f in (folder, there):
                shutil.rmtree(f, ignore_errors=True)
    print("%s, moved and copied folders: %d commit points" % (prog.name, len(chosen)))
    for state, count in sorted(states.items()):
        print("  %-40s %d" % (state, count))
    for b in bad:
        print("  FAILED " + b)
    return not bad


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--runs", type=int, default=50, help="random kills per program (0: none)")
    ap.add_argument("--recovery", action="store_true", help="kill at every point of the recoveries")
    ap.add_argument("--points", type=int, default=0, help="commit points to kill at (0: every one)")
    ap.add_argument("--links", action="store_true", help="with --recovery: results that are links")
    ap.add_argument("--folders", action="store_true", help="recover in moved and copied folders")
    ap.add_argument("--programs", default="qor,kaltor")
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
                ["Example.in"], QOR_RESULTS, qor_change, qor_refuse, [".qor-", ".ExampleOut."], 2, [1, 2],
                ("ExampleOut.VXS", "ExampleOut.asc")),
        Program("kaltor", os.path.join(a.bin, "kaltor"), os.path.join(ROOT, "examples", "kaltor"),
                ["kaltor.in", "kaltor.asn"], ["kaltor.in"], KALTOR_OUTPUTS, kaltor_change, kaltor_refuse,
                [".kaltor-", ".KALTOR."], 1, [1], ("KALTOR.log", "KALTOR.d")),
    ]
    ok = True
    with tempfile.TemporaryDirectory(prefix="kill-check-") as work:
        os.environ["TMPDIR"] = work
        for prog in progs:
            if prog.name not in a.programs.split(","):
                continue
            if a.runs:
                ok = check(prog, a.runs, work, rng) and ok
            if a.recovery:
                ok = check_recovery(prog, work, rng, a.points, False) and ok
                if a.links:
                    ok = check_recovery(prog, work, rng, a.points, True) and ok
            if a.folders:
                ok = check_folders(prog, work, rng, a.points) and ok
    print("every run left a whole set" if ok else "SOME RUNS LEFT A MIX OR FILES BEHIND")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
