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

Copied folders (--copied): the changed run is killed at a point of its
moves or commit (every point, or --points of those where a step waits for
its temporary), then the folder is copied with cp -a (with --other-disk DIR
also moved to a folder of another file system), and in the copy a temporary
that the journal names as a source is left, removed ("lost") or cut to half
its size (--harms); the next run in the copy is killed at every point of its
recovery in turn, and one more run finishes.

Restored folders (--restored): the same with the crashed folder copied away,
deleted, and its files copied back one by one into a new folder of the same
name (new inodes for every file, the folder's own inode often the old one).

Links into a shared folder (--shared): two results of the set are symbolic
links into another folder, where an ordinary run of another base works
after the set's moves or commit were killed (at every point, or --points of
those where a step waits); the set's next run must find its files whole, its
links still links, and nothing of its commit left in either folder.

In the modes above the old contents must stay somewhere in the folders (in
place, aside or kept by the commit) after every kill, until the set is whole
and new.

A group folder (--group, as root): a folder of the group 61000 with the
setgid bit (2775), and again with the sticky bit (3775), where two users of
the group (ids 61001 and 61002, run through setpriv with umask 002, from
copies of the programs in the work folder; the machine's user files are not
changed) work on one set: the first user's run
is killed at a point of its moves or commit, and the second user's next run
must finish the set; in the sticky folder it must refuse with exit code 4,
change nothing and name the first user, whose run then finishes. In the plain
group folder the second user's run is also killed before its commit's
journal, and the first user's next run must leave nothing of it. In the
sticky folder the second user's run of the first one's whole set, no crash
before it, must be refused before it writes anything (exit code 4, the first
user and the step that works named, not a file changed or left). Under
umask 022, where the first user's lock file is read-only for the second
user, the first user's run killed in its commit: the second user's run must
say that no run holds the lock, with the step that clears it (its removal;
in the sticky folder a run of the first user), change nothing, and the step
must work. kiv takes part in --group only, with a wrapper of the stand-in
--standin as its outside program that counts the calls: in the sticky folder
the second user's run of the first one's results must be refused before the
first call; under umask 022 a run of the first user held in its first call
must be named with its process, and its lock left by a kill called one that
no run holds, with the step that works; and the second user's run, stepped
through the lock's test seam (VEXA_TEST_LOCK_STEP), must name the first
user's next run that took the name between its open and its lock, must not
turn away the first user's run while it holds the lock of that user's
killed run (that run waits and goes), and must go on when the first user's
run ended between its refused open and its look at the file.

A file system without file modes (--no-modes SHIM): every run with the
preloaded library SHIM (built with the tests: build/bin/no_modes.so), which
makes every change of permission bits succeed without effect, and umask 022,
as on a FAT stick or an SMB share with fixed modes; combine it with the
modes above.

After every trial the folder must hold:
  qor:    the old results in place, the old results moved aside to
          <name>.previous, or the new results in place;
  kaltor: the old outputs or the new ones;
and no temporary, journal or lock. The
script prints, per program and mode, how many trials ended in each state and
how many kills there were.

Slow (several runs per kill): not part of CI, which runs a small selection
(tests/scripts). Usage:
  python3 scripts/kill-check.py [--runs 50] [--recovery] [--points N] [--at PROG=OP:K,...] [--links]
                                [--folders] [--copied] [--restored] [--shared]
                                [--harms none,lost,cut] [--other-disk DIR]
                                [--group] [--standin WQ95] [--no-modes SHIM] [--repeat N] [--bin build/bin]
                                [--programs qor,kaltor,kiv] [--seed N]
"""
import argparse
import os
import random
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

QOR_RESULTS = ["ExampleOut.VXS", "ExampleOut.asc", "ExampleOut.in", "ExampleOut.log"]
KALTOR_OUTPUTS = ["KALTORNF.a", "KALTOR.a", "KALTOR.d", "KALTOR.log", "KALTORd.a", "KALTOR.in"]
# The results made links into a shared folder by --shared.
SHARED = {"qor": ("ExampleOut.VXS", "ExampleOut.asc"), "kaltor": ("KALTOR.a", "KALTOR.log")}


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
    """What a run left: temporaries, a journal or a lock."""
    return [n for n in os.listdir(folder) if any(n.startswith(h) for h in hidden)]


# The group and its two users of --group (numeric ids: no user file changes).
GROUP, USER_A, USER_B = 61000, 61001, 61002


def setpriv(user):
    """The start of a command run as the user id `user` of GROUP."""
    return ["setpriv", "--reuid=%d" % user, "--regid=%d" % GROUP, "--groups=%d" % GROUP, "--inh-caps=-all"]


# The folder of the copies that the users of GROUP run (user_copy; main
# makes it in the work folder), and the copy of each path.
USER_COPIES = {"folder": None}
COPIED = {}


def user_copy(path):
    """A copy of the executable `path` (a name found on PATH) that every user
    may run, made once per path in a folder of its own (mode 0755, as is
    every folder down from the work folder): another user may be unable to
    reach the build tree (a checkout under root's home folder, mode 0700,
    is closed to every other user), and what a program of that user executes
    runs as that user too."""
    found = shutil.which(path) or path
    if found not in COPIED:
        work = os.path.dirname(USER_COPIES["folder"])
        folder = os.path.join(USER_COPIES["folder"], str(len(COPIED)))
        os.makedirs(folder)
        for f in (work, USER_COPIES["folder"], folder):
            os.chmod(f, 0o755)
        COPIED[found] = os.path.join(folder, os.path.basename(found))
        shutil.copyfile(found, COPIED[found])
        os.chmod(COPIED[found], 0o755)
    return COPIED[found]


class Program:
    def __init__(self, name, binary, example, inputs, run_args, names, change, refuse, hidden, journals, ops, links,
                 other_base):
        self.name, self.binary, self.example, self.journals = name, binary, example, journals
        # other_base: gives the input file of a folder another output base
        self.other_base = other_base
        # ops: the journaled operations of a run (qor: its move, its commit);
        # links: (a result made a symbolic link, a result given a second hard link)
        self.ops, self.links = ops, links
        self.inputs, self.run_args, self.names = inputs, run_args, names
        self.change, self.refuse, self.hidden = change, refuse, hidden
        # --no-modes: the library preloaded into every run, and the umask
        self.preload, self.umask = None, None

    def fresh(self, folder):
        os.makedirs(folder, exist_ok=True)
        for f in self.inputs:
            shutil.copy(os.path.join(self.example, f), folder)

    def run(self, folder, args=None, kill=None, user=None, umask=None):
        """One run in `folder`; as the user id `user` of GROUP through setpriv."""
        env = dict(os.environ)
        env.pop("VEXA_TEST_COMMIT_KILL", None)
        if kill:
            env["VEXA_TEST_COMMIT_KILL"] = kill
        if self.preload:
            env["LD_PRELOAD"] = self.preload
        command = [self.binary] + (args or self.run_args)
        mask = umask if umask is not None else self.umask
        if user is not None:
            return as_user(user, command, folder, mask, env)
        return subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, env=env,
                              preexec_fn=(lambda: os.umask(mask)) if mask is not None else None)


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


REFERENCES, POINTS = {}, {}


def reference(prog, work):
    """The old and the new set of the program, and the length of a run
    (found once per program)."""
    if prog.name not in REFERENCES:
        REFERENCES[prog.name] = find_reference(prog, work)
    return REFERENCES[prog.name]


def find_reference(prog, work):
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
    """The temporaries in the folder that a journal there names as sources
    of its steps (in the folder itself), that are still there."""
    names = []
    for n in os.listdir(folder):
        if n.endswith(".journal"):
            with open(os.path.join(folder, n), "rb") as f:
                lines = f.read().decode("latin-1").split("\n")
            form3 = lines[0] in ("VEXA COMMIT JOURNAL 3", "VEXA COMMIT JOURNAL 4")
            for line in lines:
                w = line.split(" ")
                if len(w) < 7 or w[0] != "STEP" or w[1][1] != "t":
                    continue
                if form3 and w[5] == "-":
                    names.append(w[2])
                elif not form3 and (len(w) < 8 or w[7] == "-"):
                    names.append(w[4])
    return [n for n in names if os.path.exists(os.path.join(folder, n))]


def new_state(prog):
    return "new results in place" if prog.name == "qor" else "new outputs"


def all_contents(*folders):
    """The bytes of every regular file below the folders (links not
    followed)."""
    seen = set()
    for top in folders:
        for path, _, names in os.walk(top):
            for n in names:
                p = os.path.join(path, n)
                if os.path.isfile(p) and not os.path.islink(p):
                    seen.add(read(p))
    return seen


def old_kept(prog, folder, old, new, extra=()):
    """"" when the folder holds the whole new set or the old contents of
    every file somewhere (in place, aside or kept by a commit), else which
    are gone."""
    if state_of(prog, folder, old, new) == new_state(prog):
        return ""
    have = all_contents(folder, *extra)
    gone = sorted(n for n, b in old.items() if b not in have)
    return "the old contents of %s are gone" % gone if gone else ""


def damage(folder, how, rng):
    """Leaves ("none"), removes ("lost") or cuts to half ("cut") a temporary
    that the journal names as the source of a step; False when it names
    none that is still there."""
    if how == "none":
        return True
    temps = journal_temps(folder)
    if not temps:
        return False
    path = os.path.join(folder, rng.choice(temps))
    if how == "lost":
        os.remove(path)
    else:
        os.truncate(path, os.path.getsize(path) // 2)
    return True


def restore(folder, backup):
    """Deletes `folder` and copies the files of `backup` back into a new
    folder of the same name one by one (new inodes, hard links between them
    lost)."""
    shutil.rmtree(folder, ignore_errors=True)
    os.mkdir(folder)
    for n in sorted(os.listdir(backup)):
        subprocess.run(["cp", "-p", "--no-dereference", os.path.join(backup, n), folder + "/"], check=True)


# --at: the points to kill at per program, given instead of found.
AT = {}


def commit_points(prog, work):
    """Every kill point of the moves and commits of a changed run: "op:k"
    (found once per program), or those given with --at."""
    if prog.name in AT:
        for p in AT[prog.name]:
            WAITING[(prog.name, p)] = True
        return AT[prog.name]
    if prog.name not in POINTS:
        POINTS[prog.name] = find_commit_points(prog, work)
    return POINTS[prog.name]


# The points at which a kill leaves a step waiting for its temporary.
WAITING = {}


def find_commit_points(prog, work):
    points = []
    for op in prog.ops:
        for k in range(0, 100):
            folder = os.path.join(work, "%s-points" % prog.name)
            prog.fresh(folder)
            prog.run(folder)
            prog.change(folder)
            killed = prog.run(folder, kill="%d:%d" % (op, k)).returncode == -signal.SIGKILL
            WAITING[(prog.name, "%d:%d" % (op, k))] = bool(journal_temps(folder))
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


def recover_every_point(prog, make_trial, trial, old, new, tag, states, bad):
    """Makes the crashed folder `trial` anew (make_trial) once for each point
    j of the next run's recovery: that run killed at j (a j past its last
    point lets it finish), then one more run. Every kill must keep the old
    contents; the last run must leave a whole set and nothing behind.
    Returns the number of trials and of recoveries killed."""
    trials = kills = 0
    for j in range(1, 1000):
        make_trial()
        args = prog.refuse(trial)
        second = prog.run(trial, args, kill="1:%d" % j)
        killed = second.returncode == -signal.SIGKILL
        kills += killed
        trials += 1
        lost = old_kept(prog, trial, old, new)
        third = prog.run(trial, args)
        state = state_of(prog, trial, old, new)
        left = leftovers(trial, prog.hidden)
        if lost or third.returncode != 3 or state == "A MIX" or left:
            bad.append("%s, recovery killed at %d: %s; last run exit %d (%s), %s, left %s" %
                       (tag, j, lost or "old contents kept", third.returncode,
                        third.stdout.decode("latin-1").strip().split("\n")[-1][:300], state, left))
        states[state] = states.get(state, 0) + 1
        shutil.rmtree(trial)
        if not killed:
            break
    return trials, kills


def journaled_points(prog, work, points, waiting=False):
    """The points of the run's moves and commit at which a kill leaves
    something for the next run: all but point 0 of the first operation
    (before which nothing is written); `points` of them evenly spread, with
    `waiting` among those where a step waits for its temporary."""
    every = [p for p in commit_points(prog, work) if p != "%d:0" % prog.ops[0]]
    if waiting and points:
        every = [p for p in every if WAITING[(prog.name, p)]]
    return spread(every, points)


def check_moved_away(prog, work, rng, points, how, other_disk, harms):
    """Kills the changed run inside its moves or commit; the folder is copied (cp -a)
    or moved to another file system (--copied), or deleted and restored file
    by file (--restored); a temporary of a step not yet done is left, lost
    or cut; the next run there is killed at every point of its recovery."""
    old, new, _ = reference(prog, work)
    chosen = journaled_points(prog, work, points, waiting=True)
    places = ["copied"] + (["another disk"] if how == "copied" and other_disk else []) if how == "copied" else ["restored"]
    states, bad, trials, kills, skipped = {}, [], 0, 0, 0
    for point in chosen:
        for place in places:
            for harm in harms:
                folder = os.path.join(work, "%s-crashed" % prog.name)
                prepared = os.path.join(other_disk if place == "another disk" else work, "%s-prepared" % prog.name)
                prog.fresh(folder)
                prog.run(folder)
                prog.change(folder)
                prog.run(folder, kill=point)
                tag = "commit killed at %s, %s, temporary %s" % (point, place, harm)
                lost = old_kept(prog, folder, old, new)
                if lost:
                    bad.append("%s: after the commit's kill %s" % (tag, lost))
                # The crashed folder as the next run finds it, made anew for
                # every trial from `prepared`: a copy (cp -a), a folder moved
                # to another file system, or the crashed folder itself
                # deleted and restored file by file (so that it may get its
                # old inode number, its files new ones).
                if place == "restored":
                    subprocess.run(["cp", "-a", folder, prepared], check=True)
                    trial = folder

                    def make_trial():
                        restore(trial, prepared)
                else:
                    subprocess.run(["cp", "-a", folder, prepared] if place == "copied" else ["mv", folder, prepared],
                                   check=True)
                    shutil.rmtree(folder, ignore_errors=True)
                    trial = os.path.join(os.path.dirname(prepared), "%s-trial" % prog.name)

                    def make_trial():
                        subprocess.run(["cp", "-a", prepared, trial], check=True)
                if not damage(prepared, harm, rng):
                    skipped += 1
                else:
                    t, k = recover_every_point(prog, make_trial, trial, old, new, tag, states, bad)
                    trials += t
                    kills += k
                shutil.rmtree(prepared)
                shutil.rmtree(folder, ignore_errors=True)
    print("%s, %s folders: %d commit points, %d trials, %d recoveries killed (%d cases without a temporary to harm)" %
          (prog.name, "copied" if how == "copied" else "restored", len(chosen), trials, kills, skipped))
    for state, count in sorted(states.items()):
        print("  %-32s %d" % (state, count))
    for b in bad:
        print("  FAILED " + b)
    return not bad


def check_shared(prog, work, points):
    """Two results of the set are symbolic links into a folder where an
    ordinary run of another base works after the set's commit was killed;
    the set's next run must find it whole, its links still links, and
    nothing of its commit left in either folder."""
    old, new, _ = reference(prog, work)
    chosen = journaled_points(prog, work, points, waiting=True)
    states, bad = {}, []
    for point in chosen:
        folder = os.path.join(work, "%s-set" % prog.name)
        shared = os.path.join(work, "%s-shared" % prog.name)
        prog.fresh(folder)
        prog.run(folder)
        os.makedirs(shared)
        for name in SHARED[prog.name]:
            os.rename(os.path.join(folder, name), os.path.join(shared, name))
            os.symlink(os.path.join(shared, name), os.path.join(folder, name))
        prog.change(folder)
        prog.run(folder, kill=point)
        lost = old_kept(prog, folder, old, new, (shared,))
        # An ordinary run of another base in the shared folder.
        for f in prog.inputs:
            shutil.copy(os.path.join(prog.example, f), shared)
        prog.other_base(shared)
        other = prog.run(shared)
        lost = lost or old_kept(prog, folder, old, new, (shared,))
        r = prog.run(folder, prog.refuse(folder))
        state = state_of(prog, folder, old, new)
        left = leftovers(folder, prog.hidden) + [n for n in os.listdir(shared) if n.startswith(prog.hidden[0])]
        links = [n for n in SHARED[prog.name] if not os.path.islink(os.path.join(folder, n)) and
                 not os.path.islink(os.path.join(folder, n + ".previous"))]
        if lost or other.returncode != 0 or r.returncode != 3 or state == "A MIX" or left or links:
            bad.append("commit killed at %s: %s; other run exit %d; next run exit %d (%s), %s, left %s, links lost %s" %
                       (point, lost or "old contents kept", other.returncode, r.returncode,
                        r.stdout.decode("latin-1").strip().split("\n")[-1][:300], state, left, links))
        states[state] = states.get(state, 0) + 1
        shutil.rmtree(folder)
        shutil.rmtree(shared)
    print("%s, two links into a folder where another run works: %d commit points" % (prog.name, len(chosen)))
    for state, count in sorted(states.items()):
        print("  %-32s %d" % (state, count))
    for b in bad:
        print("  FAILED " + b)
    return not bad


def group_folder(work, name, sticky):
    """A folder of GROUP with the setgid bit (and the sticky bit) that both
    users may write, in a work folder they may enter."""
    os.chmod(work, 0o755)
    folder = os.path.join(work, name)
    os.makedirs(folder)
    os.chown(folder, 0, GROUP)
    os.chmod(folder, 0o3775 if sticky else 0o2775)
    return folder


def give(folder, user, names):
    """Makes the files `names` that the script put into `folder` the user's,
    as if that user had put them there (group-writable, umask 002)."""
    for n in names:
        p = os.path.join(folder, n)
        os.chown(p, user, GROUP)
        os.chmod(p, 0o2775 if os.path.isdir(p) else 0o664)


def as_user(user, command, folder, umask=0o002, env=None, start=subprocess.run, **kw):
    """Runs `command` in `folder` as the user id `user` of GROUP (setpriv),
    its program and a library preloaded into it from copies that user may
    run (user_copy); every run as a user of GROUP goes through here. With
    start=subprocess.Popen it is started without waiting; `kw` replaces the
    defaults (no input, output and error caught together)."""
    if env and env.get("LD_PRELOAD"):
        env = dict(env, LD_PRELOAD=user_copy(env["LD_PRELOAD"]))
    kw = dict(dict(stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT), **kw)
    return start(setpriv(user) + [user_copy(command[0])] + command[1:], cwd=folder, env=env,
                 preexec_fn=(lambda: os.umask(umask)) if umask is not None else None, **kw)


class Stepped:
    """A run started through the lock's test seam (VEXA_TEST_LOCK_STEP): it
    tells each point at which it looks at its lock ("opened", "denied",
    "read", "shared", "busy", "locked") and waits there until it is let on.
    `start(extra_env, fds)` starts it with the seam's two descriptors."""

    def __init__(self, start):
        points_r, points_w = os.pipe()
        answers_r, answers_w = os.pipe()
        self.p = start({"VEXA_TEST_LOCK_STEP": "%d,%d" % (points_w, answers_r)}, (points_w, answers_r))
        os.close(points_w)
        os.close(answers_r)
        self.points, self.answers, self.waiting = os.fdopen(points_r, "rb"), answers_w, False

    def until(self, point):
        """Lets the run on from point to point until it reaches `point`,
        where it waits; False when it ended (or fell silent for 60 s) first."""
        while True:
            if self.waiting:
                os.write(self.answers, b"g")
                self.waiting = False
            if not select.select([self.points], [], [], 60)[0]:
                return False
            line = self.points.readline()
            if not line:
                return False
            self.waiting = True
            if line.strip().decode() == point:
                return True

    def finish(self):
        """Lets the run go on without stops to its end: its exit code and
        what it printed."""
        os.close(self.answers)
        out = self.p.communicate(timeout=120)[0]
        self.points.close()
        return self.p.returncode, (out or b"").decode("latin-1")


def check_group(prog, work, points):
    """Two users of a group folder: the first one's run killed at a point of
    its moves or commit, the second one's next run finishes the set (in a
    sticky folder it is refused, names the first user, and the first user's
    run finishes); a run of the second user killed before its commit's
    journal leaves nothing the first user's next run does not remove; and in
    a sticky folder the second user's run of the first one's whole set is
    refused before it writes anything."""
    if os.geteuid() != 0 or not shutil.which("setpriv"):
        print("%s, group folder: SKIPPED (needs root and setpriv to run as two users)" % prog.name)
        return True
    old, new, _ = reference(prog, work)
    chosen = journaled_points(prog, work, points, waiting=True)
    states, bad, trials = {}, [], 0
    regular = lambda folder: [n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n))]
    for sticky in (False, True):
        kinds = "sticky" if sticky else "group"
        for point in chosen:
            folder = group_folder(work, "%s-%s" % (prog.name, kinds), sticky)
            prog.fresh(folder)
            give(folder, USER_A, os.listdir(folder))
            prog.run(folder, user=USER_A, umask=0o002)
            prog.change(folder)
            prog.run(folder, kill=point, user=USER_A, umask=0o002)
            there = set(os.listdir(folder))
            args = prog.refuse(folder)
            give(folder, USER_A, set(os.listdir(folder)) - there)
            before = files(folder, regular(folder))
            waits = any(n.endswith(".journal") for n in os.listdir(folder))
            r = prog.run(folder, args, user=USER_B, umask=0o002)
            err = r.stdout.decode("latin-1")
            trials += 1
            if sticky and not waits:
                # Nothing to finish: the other user's run goes on as any other
                # (the first user's temporaries stay for that user's run).
                if r.returncode != 3:
                    bad.append("%s folder, commit killed at %s after its journal: the other user's run exit %d (%s)" %
                               (kinds, point, r.returncode, err.strip().split("\n")[-1][:300]))
                r = prog.run(folder, args, user=USER_A, umask=0o002)
            elif sticky:
                named = "THE USER %d" % USER_A in err and "RUNNING %s AS THE USER %d" % (prog.name, USER_A) in err
                now = files(folder, regular(folder))
                changed = [n for n in set(before) | set(now) if not n.endswith(".lock") and before.get(n) != now.get(n)]
                if r.returncode != 4 or not named or changed:
                    bad.append("%s folder, commit killed at %s: the other user's run exit %d (%s), changed %s" %
                               (kinds, point, r.returncode, err.strip().split("\n")[-1][:300], changed))
                r = prog.run(folder, args, user=USER_A, umask=0o002)
            state = state_of(prog, folder, old, new)
            left = leftovers(folder, prog.hidden)
            if r.returncode != 3 or state == "A MIX" or left:
                bad.append("%s folder, commit killed at %s: next run exit %d (%s), %s, left %s" %
                           (kinds, point, r.returncode, r.stdout.decode("latin-1").strip().split("\n")[-1][:300],
                            state, left))
            states[kinds + ": " + state] = states.get(kinds + ": " + state, 0) + 1
            shutil.rmtree(folder)
    # The second user's run after the first one's, killed before its journal.
    folder = group_folder(work, "%s-group" % prog.name, False)
    prog.fresh(folder)
    give(folder, USER_A, os.listdir(folder))
    prog.run(folder, user=USER_A, umask=0o002)
    prog.change(folder)
    prog.run(folder, kill="%d:0" % prog.ops[-1], user=USER_B, umask=0o002)
    there = set(os.listdir(folder))
    args = prog.refuse(folder)
    give(folder, USER_A, set(os.listdir(folder)) - there)
    r = prog.run(folder, args, user=USER_A, umask=0o002)
    state, left = state_of(prog, folder, old, new), leftovers(folder, prog.hidden)
    trials += 1
    if r.returncode != 3 or state == "A MIX" or left:
        bad.append("the other user's run killed before its journal: next run exit %d, %s, left %s" %
                   (r.returncode, state, left))
    states["group, killed before the journal: " + state] = 1
    shutil.rmtree(folder)
    # The second user's run of the first one's whole set in a sticky folder,
    # no crash before it: refused before it writes a file, the first user and
    # the step that works named; nothing changed or left (its lock file goes).
    folder = group_folder(work, "%s-sticky" % prog.name, True)
    prog.fresh(folder)
    give(folder, USER_A, os.listdir(folder))
    prog.run(folder, user=USER_A, umask=0o002)
    prog.change(folder)
    give(folder, USER_A, os.listdir(folder))
    before = {n: (read(os.path.join(folder, n)), os.stat(os.path.join(folder, n)).st_ino) for n in regular(folder)}
    listed = sorted(os.listdir(folder))
    r = prog.run(folder, user=USER_B, umask=0o002)
    err = r.stdout.decode("latin-1")
    now = {n: (read(os.path.join(folder, n)), os.stat(os.path.join(folder, n)).st_ino) for n in regular(folder)}
    trials += 1
    told = "BELONGS TO %d" % USER_A in err and "AS THE USER %d OR CHOOSE ANOTHER OUTPUT NAME" % USER_A in err
    if r.returncode != 4 or not told or now != before or sorted(os.listdir(folder)) != listed:
        bad.append("the other user's run of a whole set in a sticky folder: exit %d (%s), files changed %s, left %s" %
                   (r.returncode, err.strip().split("\n")[-1][:300],
                    [n for n in set(before) | set(now) if before.get(n) != now.get(n)],
                    sorted(set(os.listdir(folder)) - set(listed))))
    states["sticky, another user's whole set: " + ("refused" if r.returncode == 4 else "exit %d" % r.returncode)] = 1
    shutil.rmtree(folder)
    # Under umask 022 the first user's lock file is read-only for the second
    # user. The first user's run killed in its commit: the second user's run
    # is told that no run holds the lock, with the step that clears it (its
    # removal in the group folder; in the sticky folder a run of its owner),
    # and changes nothing; the step taken, the next run finishes the set.
    for sticky in (False, True):
        kinds = "sticky" if sticky else "group"
        folder = group_folder(work, "%s-%s-022" % (prog.name, kinds), sticky)
        prog.fresh(folder)
        give(folder, USER_A, os.listdir(folder))
        prog.run(folder, user=USER_A, umask=0o022)
        prog.change(folder)
        prog.run(folder, kill=chosen[0], user=USER_A, umask=0o022)
        there = set(os.listdir(folder))
        args = prog.refuse(folder)
        give(folder, USER_A, set(os.listdir(folder)) - there)
        before, listed = files(folder, regular(folder)), sorted(os.listdir(folder))
        r = prog.run(folder, args, user=USER_B, umask=0o022)
        err = r.stdout.decode("latin-1")
        trials += 1
        step = "RUN %s AS THE USER %d (ITS RUN TAKES THE LOCK OVER)" % (prog.name, USER_A) if sticky else \
            "REMOVE IT AND RUN AGAIN"
        told = ("OF THE USER %d IS HELD BY NO RUN (A RUN THAT ENDED LEFT IT) AND MAY NOT BE WRITTEN BY THE USER %d"
                % (USER_A, USER_B)) in err and step in err
        if r.returncode != 4 or not told or files(folder, regular(folder)) != before or \
                sorted(os.listdir(folder)) != listed:
            bad.append("umask 022, %s folder, a lock left: the other user's run exit %d (%s)" %
                       (kinds, r.returncode, err.strip().split("\n")[-1][:300]))
        if sticky:
            r = prog.run(folder, args, user=USER_A, umask=0o022)
        else:
            for n in os.listdir(folder):
                if n.endswith(".lock"):
                    as_user(USER_B, ["rm", "--", n], folder)
            r = prog.run(folder, args, user=USER_B, umask=0o022)
        state, left = state_of(prog, folder, old, new), leftovers(folder, prog.hidden)
        if r.returncode != 3 or state == "A MIX" or left:
            bad.append("umask 022, %s folder, a lock left: after the step, next run exit %d, %s, left %s" %
                       (kinds, r.returncode, state, left))
        key = "umask 022, %s, a lock left: %s" % (kinds, "told" if told else "NOT TOLD")
        states[key] = states.get(key, 0) + 1
        shutil.rmtree(folder)
    print("%s, group folder of two users: %d commit points, %d trials" % (prog.name, len(chosen), trials))
    for state, count in sorted(states.items()):
        print("  %-48s %d" % (state, count))
    for b in bad:
        print("  FAILED " + b)
    return not bad


def check_group_kiv(work, kiv, standin):
    """kiv in a group folder of two users, its outside program wq95 a
    wrapper of the stand-in that counts its calls and can be held in its
    first call: the second user's run of the first one's results in the
    sticky folder is refused before the first call (the first user and the
    step that works named, nothing changed; in the plain group folder it
    replaces them); under umask 022 a run of the first user that is still
    working is named with its process, and a lock that its killed run left
    is called one that no run holds, with the step that clears it, which
    works; and the second user's run, stepped through the lock's test seam,
    answers for the lock the name holds when it answers (the first user's
    next run named, that run not turned away, a folder freed meanwhile
    taken)."""
    if os.geteuid() != 0 or not shutil.which("setpriv"):
        print("kiv, group folder: SKIPPED (needs root and setpriv to run as two users)")
        return True
    tools = os.path.join(work, "kiv-tools")
    os.makedirs(tools)
    os.chmod(tools, 0o1777)
    calls, hold, go = (os.path.join(tools, n) for n in ("calls", "hold", "go"))
    wrapper = os.path.join(tools, "wq95")
    with open(wrapper, "w") as f:
        f.write('#!/bin/sh\necho "$PPID" >> "%s"\n' % calls +
                'if [ -e "%s" ] && [ ! -e "%s" ]; then touch "%s.started"; '
                'while [ ! -e "%s" ] && [ -e "%s" ]; do sleep 0.02; done; fi\n' % (hold, go, hold, go, hold) + 'exec "%s" "$@"\n' % user_copy(standin))
    os.chmod(wrapper, 0o755)
    env = dict(os.environ, PATH=tools + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
    regular = lambda folder: [n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n))]
    snapshot = lambda folder: ({n: (read(os.path.join(folder, n)), os.stat(os.path.join(folder, n)).st_ino)
                                for n in regular(folder)}, sorted(os.listdir(folder)))
    bad, states = [], {}

    def count():
        return len(open(calls).read().split())

    def reset():
        for n in (hold, hold + ".started", go):
            if os.path.exists(n):
                os.remove(n)
        open(calls, "w").close()
        os.chmod(calls, 0o666)  # (both users' calls are counted)

    def run(folder, user, umask, **kw):
        return as_user(user, [kiv, "kiv.in"], folder, umask, env, **kw)

    reset()

    def fresh(name, sticky, umask):
        folder = group_folder(work, name, sticky)
        for n in ("kiv.in", "ch3f.zmt"):
            shutil.copy(os.path.join(ROOT, "examples", "kiv", n), folder)
        give(folder, USER_A, os.listdir(folder))
        r = run(folder, USER_A, umask)
        if r.returncode != 0:
            sys.exit("kiv: the first user's run failed: " + r.stdout.decode("latin-1")[-300:])
        reset()
        return folder

    def started(p):
        """The first user's run, held in its first call of wq95."""
        for _ in range(1500):
            if os.path.exists(hold + ".started") or p.poll() is not None:
                break
            time.sleep(0.02)
        return os.path.exists(hold + ".started")

    def record(case, ok, why):
        states[case] = "right" if ok else "WRONG"
        if not ok:
            bad.append(case + ": " + why)

    # The other user's run of the first one's results.
    for sticky in (False, True):
        kinds = "sticky" if sticky else "group"
        folder = fresh("kiv-%s" % kinds, sticky, 0o002)
        before = snapshot(folder)
        r = run(folder, USER_B, 0o002)
        err = r.stdout.decode("latin-1")
        if sticky:
            told = "BELONGS TO %d" % USER_A in err and "RUN kiv AS THE USER %d OR CHOOSE ANOTHER OUTPUT NAME" % USER_A in err
            record("sticky, another user's results: refused before wq95",
                   r.returncode == 4 and told and count() == 0 and snapshot(folder) == before,
                   "exit %d, %d calls of wq95, changed %s (%s)" % (r.returncode, count(), snapshot(folder) != before,
                                                                   err.strip()[-300:]))
        else:
            record("group, another user's results: replaced", r.returncode == 0 and count() > 0,
                   "exit %d, %d calls (%s)" % (r.returncode, count(), err.strip()[-300:]))
        reset()
        shutil.rmtree(folder)
    # Under umask 022: a run of the first user held in its first call.
    for sticky, killed in ((False, False), (False, True), (True, True)):
        kinds = "sticky" if sticky else "group"
        folder = fresh("kiv-%s-022" % kinds, sticky, 0o022)
        open(hold, "w").close()
        first = as_user(USER_A, [kiv, "kiv.in"], folder, 0o022, env, start=subprocess.Popen,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        if not started(first):
            bad.append("umask 022, %s: the first user's run did not reach wq95" % kinds)
            first.kill()
            first.wait()
            continue
        if killed:
            os.killpg(first.pid, signal.SIGKILL)
            first.wait()
        calls_before = count()
        before = snapshot(folder)
        r = run(folder, USER_B, 0o022)
        err = r.stdout.decode("latin-1")
        unchanged = count() == calls_before and snapshot(folder) == before
        if not killed:
            told = ("ARE BEING WRITTEN BY ANOTHER RUN (PROCESS %d, kiv OF THE USER %d): WAIT FOR IT TO END" %
                    (first.pid, USER_A)) in err
            open(go, "w").close()
            ended = first.wait(timeout=120)
            r2 = run(folder, USER_B, 0o022)
            record("umask 022, group, a live run: named, then the other user's run goes",
                   r.returncode == 4 and told and unchanged and ended == 0 and r2.returncode == 0,
                   "exit %d, the first run %d, the run after it %d (%s)" % (r.returncode, ended, r2.returncode,
                                                                            err.strip()[-300:]))
        else:
            step = "RUN kiv AS THE USER %d (ITS RUN TAKES THE LOCK OVER)" % USER_A if sticky else \
                "REMOVE IT AND RUN AGAIN"
            told = ("OF THE USER %d IS HELD BY NO RUN (A RUN THAT ENDED LEFT IT) AND MAY NOT BE WRITTEN BY THE USER %d"
                    % (USER_A, USER_B)) in err and step in err
            reset()
            if sticky:
                r2 = run(folder, USER_A, 0o022)
            else:
                as_user(USER_B, ["rm", "--", ".kiv.lock"], folder)
                r2 = run(folder, USER_B, 0o022)
            record("umask 022, %s, a lock left: told, and the step works" % kinds,
                   r.returncode == 4 and told and unchanged and r2.returncode == 0 and
                   not os.path.exists(os.path.join(folder, ".kiv.lock")),
                   "exit %d, the run after the step %d (%s)" % (r.returncode, r2.returncode, err.strip()[-300:]))
        reset()
        shutil.rmtree(folder)
    # Under umask 022, the second user's run stepped through the lock's test
    # seam (Stepped) while the first user's runs come and go: its test of
    # the first user's lock answers for the lock the name holds when it
    # answers, and no such test turns away the first user's run.
    def start(user, folder, held=False):
        """A run of kiv.in in `folder`; held: held in its first call of wq95."""
        if held:
            reset()
            open(hold, "w").close()

        def popen(extra, fds):
            return as_user(user, [kiv, "kiv.in"], folder, 0o022, dict(env, **extra), start=subprocess.Popen,
                           pass_fds=fds, start_new_session=True)
        return popen

    def held_run(user, folder):
        p = start(user, folder, held=True)({}, ())
        if not started(p):
            p.kill()
            p.wait()
            return None
        return p

    def ended(p):
        open(go, "w").close()
        out = p.communicate(timeout=120)[0].decode("latin-1")
        return p.returncode, out

    def ends_while_waiting(name, sticky, point):
        """A fresh folder where the second user's run, stepped, waits at
        `point` while a run of the first user, held in wq95, ends: the
        folder, the waiting run, and whether it reached the point."""
        folder = fresh(name, sticky, 0o022)
        first = held_run(USER_A, folder)
        test = Stepped(start(USER_B, folder))
        reached = first is not None and test.until(point)
        if first is not None:
            ended(first)
        return folder, test, reached

    for kinds, sticky in (("group", False), ("sticky", True)):
        # The first run ends and the next one takes the name while the test
        # waits between its open and its shared lock: the next one is named.
        folder, test, reached = ends_while_waiting("kiv-%s-race" % kinds, sticky, "read")
        nxt = held_run(USER_A, folder) if reached else None
        code, err = test.finish()
        if nxt is not None:
            ended(nxt)
        record("umask 022, %s, the name taken anew between the test's open and its lock: the next run named" % kinds,
               nxt is not None and code == 4 and
               ("ARE BEING WRITTEN BY ANOTHER RUN (PROCESS %d, kiv OF THE USER %d)" % (nxt.pid, USER_A)) in err,
               "exit %d (%s)" % (code, err.strip()[-300:]))
        reset()
        shutil.rmtree(folder)
        # A test holds the lock of the first user's killed run while that
        # user's next run looks at it: the next run waits and goes on.
        folder = fresh("kiv-%s-test" % kinds, sticky, 0o022)
        first = held_run(USER_A, folder)
        if first is not None:
            os.killpg(first.pid, signal.SIGKILL)
            first.wait()
        reset()  # (no hold for the runs after it; its wrapper ends)
        test = Stepped(start(USER_B, folder))
        reached = first is not None and test.until("shared")
        owner = Stepped(start(USER_A, folder))
        busy = reached and owner.until("busy")
        time.sleep(0.5)
        code, err = test.finish()
        owner_code, owner_err = owner.finish()
        record("umask 022, %s, a test holds a killed run's lock: the owner's next run goes" % kinds,
               busy and owner_code == 0 and code == 4 and "IS HELD BY NO RUN" in err,
               "the owner's run exit %d (%s), the test's exit %d (%s)" %
               (owner_code, owner_err.strip()[-300:], code, err.strip()[-300:]))
        reset()
        shutil.rmtree(folder)
        # The first run ends between the second one's refused open and its
        # look at the file: the folder is free, and the second run goes.
        folder, test, reached = ends_while_waiting("kiv-%s-gone" % kinds, sticky, "denied")
        code, err = test.finish()
        record("umask 022, %s, the lock gone between the refused open and the look: the run goes" % kinds,
               reached and (code == 0 or (sticky and "BELONGS TO %d" % USER_A in err)) and "LOCK FILE" not in err,
               "exit %d (%s)" % (code, err.strip()[-300:]))
        reset()
        shutil.rmtree(folder)
    print("kiv, group folder of two users: %d trials" % len(states))
    for state, result in sorted(states.items()):
        print("  %-64s %s" % (state, result))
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
    ap.add_argument("--copied", action="store_true",
                    help="recover in copied folders with a temporary left, lost or cut, killed at every point")
    ap.add_argument("--restored", action="store_true",
                    help="the same in folders deleted and restored file by file")
    ap.add_argument("--shared", action="store_true",
                    help="two results are links into a folder where a run of another base works")
    ap.add_argument("--other-disk", default=None,
                    help="with --copied: also move crashed folders into this folder of another file system")
    ap.add_argument("--harms", default="none,lost,cut",
                    help="with --copied and --restored: what befalls a temporary (none, lost, cut)")
    ap.add_argument("--group", action="store_true",
                    help="two users of a group folder, with and without the sticky bit (as root)")
    ap.add_argument("--no-modes", default=None, metavar="SHIM",
                    help="every run with SHIM preloaded (permission bits never change) and umask 022")
    ap.add_argument("--at", default="", metavar="PROG=OP:K,...",
                    help="kill at these points (qor=2:3,kaltor=1:3) instead of finding every point first")
    ap.add_argument("--repeat", type=int, default=1, help="run every chosen mode this many times")
    ap.add_argument("--programs", default="qor,kaltor,kiv",
                    help="kiv takes part in --group only (its outside program: --standin)")
    ap.add_argument("--standin", default=os.path.join(ROOT, "build", "tests", "kiv", "wq-standin", "wq95"),
                    help="the stand-in of kiv's outside program wq95")
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    ap.add_argument("--seed", type=int, default=None)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    harms = [h for h in a.harms.split(",") if h]
    if any(h not in ("none", "lost", "cut") for h in harms):
        ap.error("--harms takes none, lost and cut")

    def qor_change(folder):
        set_line(os.path.join(folder, "Example.in"), 13, "  5001.0  1500.0  1200.0")

    def qor_refuse(folder):
        os.makedirs(os.path.join(folder, "asn.dir"), exist_ok=True)
        shutil.copy(os.path.join(folder, "Example.in"), os.path.join(folder, "Next.in"))
        set_line(os.path.join(folder, "Next.in"), 9, "  ExampleOut        asn.dir       NextInput.in")
        return ["Next.in"]

    def qor_other_base(folder):
        set_line(os.path.join(folder, "Example.in"), 9, "  OtherOut        Example.asn       OtherNext.in")

    def kaltor_change(folder):
        set_line(os.path.join(folder, "kaltor.in"), 4, " 3001.0 1000.2 902.7")

    def kaltor_refuse(folder):
        os.makedirs(os.path.join(folder, "asn.dir"), exist_ok=True)
        set_line(os.path.join(folder, "kaltor.in"), 67, " asn.dir")
        return ["kaltor.in"]

    def kaltor_other_base(folder):
        set_line(os.path.join(folder, "kaltor.in"), 65, " OTHER")

    progs = [
        Program("qor", os.path.join(a.bin, "qor"), os.path.join(ROOT, "examples", "qor"), ["Example.in", "Example.asn"],
                ["Example.in"], QOR_RESULTS, qor_change, qor_refuse, [".qor-", ".ExampleOut."], 2, [1, 2],
                ("ExampleOut.VXS", "ExampleOut.asc"), qor_other_base),
        Program("kaltor", os.path.join(a.bin, "kaltor"), os.path.join(ROOT, "examples", "kaltor"),
                ["kaltor.in", "kaltor.asn"], ["kaltor.in"], KALTOR_OUTPUTS, kaltor_change, kaltor_refuse,
                [".kaltor-", ".KALTOR."], 1, [1], ("KALTOR.log", "KALTOR.d"), kaltor_other_base),
    ]
    for item in [i for i in a.at.split(",") if i]:
        name, _, point = item.partition("=")
        AT.setdefault(name, []).append(point)
    if a.no_modes:
        for prog in progs:
            prog.preload, prog.umask = os.path.abspath(a.no_modes), 0o022
    ok = True
    with tempfile.TemporaryDirectory(prefix="kill-check-") as work:
        # The programs' scratch folders, where the users of --group may write.
        scratch = os.path.join(work, "tmp")
        os.mkdir(scratch)
        os.chmod(scratch, 0o1777)
        os.environ["TMPDIR"] = scratch
        USER_COPIES["folder"] = os.path.join(work, "as-user")
        for _ in range(a.repeat):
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
                if a.copied:
                    disk = None
                    if a.other_disk:
                        disk = tempfile.mkdtemp(prefix="kill-check-", dir=a.other_disk)
                    try:
                        ok = check_moved_away(prog, work, rng, a.points, "copied", disk, harms) and ok
                    finally:
                        if disk:
                            shutil.rmtree(disk)
                if a.restored:
                    ok = check_moved_away(prog, work, rng, a.points, "restored", None, harms) and ok
                if a.shared:
                    ok = check_shared(prog, work, a.points) and ok
                if a.group:
                    ok = check_group(prog, work, a.points) and ok
            if a.group and "kiv" in a.programs.split(","):
                ok = check_group_kiv(work, os.path.join(a.bin, "kiv"), os.path.abspath(a.standin)) and ok
    print("every run left a whole set" if ok else "SOME RUNS LEFT A MIX OR FILES BEHIND")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
