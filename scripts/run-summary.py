#!/usr/bin/env python3
"""Three lines on a finished run of a console program, for a scientist:
what was computed, the fit result (O-C standard deviation, lines accepted
and rejected, constants that moved; for kiv its chi-square and the Z-matrix
variables that moved) and the folder of the output files.

    run-summary.py qor FOLDER BASE      (reads BASE.log of qor)
    run-summary.py kaltor FOLDER INPUT  (reads INPUT, the console and the log)
    run-summary.py nembo FOLDER BASE    (reads BASE.out of nembo)
    run-summary.py kiv FOLDER REPORT    (reads REPORT, the report of kiv)

Reads the logs the programs write; prints nothing it cannot find.
"""
import os
import re
import sys


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def last(pattern, text, default=None):
    found = re.findall(pattern, text, re.M)
    return found[-1] if found else default


def num(x, sign=""):
    text = f"{x:{sign}.4f}".rstrip("0").rstrip(".")
    return text if text not in ("", "+", "-", "-0", "+0") else "0"


def moved(rows, unit="MHz"):
    """rows: (name, old, new); the constants whose value changed."""
    parts = [f"{n} {num(o)} -> {num(v)} ({num(v - o, '+')})" for n, o, v in rows if abs(v - o) > 0]
    return ", ".join(parts) + f" {unit}" if parts else "none"


def qor_blocks(log):
    """Constants of each rejection-cycle block: [(name, old, new), ...]."""
    blocks = []
    for block in re.split(r"^REJECTION CYCLE \d+ PARAMETERS.*$", log, flags=re.M)[1:]:
        rows, state, lines = [], "", block.splitlines()
        i = 0
        while i < len(lines):
            line = lines[i].strip()
            if line in ("GROUND STATE:", "EXCITED STATE:"):
                state = "''" if line.startswith("GROUND") else "'"
                i += 1
                continue
            names = line.split()
            if names and all(re.fullmatch(r"[A-Za-z][A-Za-z0-9]*", n) for n in names) and i + 2 < len(lines):
                old = re.findall(r"=\s*(\S+)", lines[i + 1])
                new = re.findall(r"=\s*(\S+)", lines[i + 2])
                if len(old) == len(names) == len(new):
                    for n, o, v in zip(names, old, new):
                        rows.append((n + ("" if n == "ORI" else state), float(o), float(v)))
                    i += 3
                    continue
            if line.startswith("---") and rows:
                break
            i += 1
        if rows:
            blocks.append(rows)
    return blocks


def summary_qor(folder, base):
    log = read(os.path.join(folder, base + ".log"))
    jmax = last(r"MAXIMUM J AND K CALCULATED = (\d+)", log, "?")
    lines = last(r"NUMBER OF CALCULATED LINES\s*= (\d+)", log, "?")
    assigned = last(r"NUMBER OF ASSIGNED LINES\s*= (\d+)", log, "0")
    cycles = len(re.findall(r"EXACT ENERGY CYCLE #", log))
    what = f"rotor levels of both states up to J = {jmax} and {lines} transitions"
    if cycles:
        what += f"; least-squares fit to {assigned} assignments in {cycles} exact-energy cycles"
    print(f"   computed: {what}")
    if cycles:
        sd = last(r"OMC STD DEV\s*= (\S+)", log, "?")
        acc = last(r"ASN LINES ACCEPTED = (\d+)", log, "?")
        rej = last(r"ASN LINES REJECTED = (\d+)", log, "?")
        blocks = qor_blocks(log)
        rows = []
        if blocks:
            first = {n: o for n, o, _ in blocks[0]}
            rows = [(n, first.get(n, o), v) for n, o, v in blocks[-1]]
        print(f"   fit: O-C standard deviation {sd} MHz, {acc} lines accepted, {rej} rejected;"
              f" moved: {moved(rows)}")
    else:
        print("   fit: none asked for (prediction only)")
    outs = sorted(f for f in os.listdir(folder) if f.startswith(base + "."))
    print(f"   outputs in {os.path.abspath(folder)}: {' '.join(outs)}")


def kaltor_tokens(text):
    tokens = []
    for line in text.splitlines():
        for tok in line.split():
            if tok.startswith("#"):
                break
            tokens.append(tok)
    return tokens


# A number as kaltor's log writes it: fixed, or in the exponent form.
NUM = r"-?[\d.]+(?:[eE][-+]?\d+)?"


def summary_kaltor(folder, input_name):
    tokens = kaltor_tokens(read(os.path.join(folder, input_name)))
    console = read(os.path.join(folder, "kaltor.console"))
    jmax, mmax = (tokens[0], tokens[1]) if len(tokens) > 1 else ("?", "?")
    field = tokens[65] if len(tokens) > 65 else "?"
    base = tokens[-3] if len(tokens) >= 3 else "KALTOR"
    nf = last(r"zero feild\s+lines:\s*(\d+)", console, "?")
    m0 = last(r"Delta M = 0 lines:\s*(\d+)", console, "?")
    m1 = last(r"Delta M = 1 lines:\s*(\d+)", console, "?")
    print(f"   computed: Stark spectrum up to J = {jmax}, M = {mmax} in {field} V/cm:"
          f" {nf} zero-field lines, {m0} delta-M-0 and {m1} delta-M-1 lines in the field")
    log = read(os.path.join(folder, base + ".log"))
    if log:
        sd = last(r"OMC SD AFTER FIT\s*=\s*(\S+)", log, "?")
        acc = last(r"^(\d+) lines accepted", log, "?")
        rej = last(r"^(\d+) lines rejected", log, "?")
        rows, state = [], ""
        for line in log.splitlines():
            if line.strip() in ("Ground State", "Excited State"):
                state = "''" if line.startswith("Ground") else "'"
            # kaltor writes a value its column's decimals do not hold in the
            # exponent form ("1.2345678901234567e+03").
            m = re.match(rf"^(\w+)\s+({NUM})\s+({NUM})\s+({NUM})\s+({NUM})\s*$", line)
            if m and state:
                rows.append((m.group(1) + state, float(m.group(2)), float(m.group(3))))
        ori = re.search(rf"^ORI\n\s*({NUM})\s+({NUM})", log, re.M)
        if ori:
            rows.append(("ORI", float(ori.group(1)), float(ori.group(2))))
        print(f"   fit: O-C standard deviation {sd} MHz, {acc} lines accepted, {rej} rejected;"
              f" moved: {moved(rows)}")
    else:
        print("   fit: none asked for (prediction only)")
    outs = sorted(f for f in os.listdir(folder) if f.startswith(base) and not f.endswith(".dbs"))
    print(f"   outputs in {os.path.abspath(folder)}: {' '.join(outs)}")


def summary_nembo(folder, base):
    out = read(os.path.join(folder, base + ".out"))
    sizes = [int(x) for x in re.findall(r"^BASIS SET SIZE\s+(\d+)", out, re.M)]
    n = 1
    for b in sizes:
        n *= b
    basis = " x ".join(str(b) for b in sizes) or "none"
    print(f"   computed: exciton model of {len(sizes)} vibrations (basis {basis}), {2 * n * n} states:"
          " energies, absorption and emission spectra")
    sums = re.search(r"^\[-\] SUM=(\S+) \[\+\] SUM=(\S+)", out, re.M)
    rows = []
    section = re.search(r"ABSORPTION : S1 \[-\]\(I\) <- S0\(00\) SPECTRUM\n[^\n]*\n((?:.+\n)+)", out)
    if section:
        for line in section.group(1).splitlines():
            f = line.split()
            if len(f) >= 5:
                rows.append((float(f[4]), float(f[2])))
    strongest = max(rows) if rows else None
    if sums:
        text = f"   spectra: absorption S1 [-] {num(float(sums.group(1)))}, S2 [+] {num(float(sums.group(2)))} (summed intensity)"
        if strongest:
            text += f"; strongest S1 [-] line {num(strongest[0])} at {num(strongest[1])} cm-1"
        print(text)
    outs = sorted(f for f in os.listdir(folder) if f.startswith(base + "."))
    print(f"   outputs in {os.path.abspath(folder)}: {' '.join(outs)}")


def kiv_rows(text, header):
    """The parameter rows under a header line of the kiv report:
    (name, first number, rest of the line)."""
    section = re.search(r"^" + re.escape(header) + r".*\n((?:[ \t]+\[[ \t]*\d+\].*\n)+)", text, re.M)
    rows = []
    for line in section.group(1).splitlines() if section else []:
        m = re.match(r"[ \t]+\[[ \t]*\d+\][ \t]*(\S+?)[ \t]*=[ \t]*(\S+)(.*)", line)
        if m:
            rows.append((m.group(1), float(m.group(2)), m.group(3)))
    return rows


def summary_kiv(folder, report):
    out = read(os.path.join(folder, report))
    nobs = last(r"^INITIAL OBS VALUES - (\d+)", out)
    rotors = len(re.findall(r"^\[\d+\] ROTOR ANGLE DEFINITION", out, re.M))
    against = "A, B, C" + (f" and the axis angles of {rotors} methyl rotor{'s' if rotors != 1 else ''}" if rotors else "")
    header = re.search(r"^[ \t]*(\S.*?)[ \t]+Z=SQRT\(CHI\^2\)[ \t]*$", out, re.M)
    if header:
        names = header.group(1).split()
        points = len(re.findall(r"^[ \t]*(?:-?[\d.]+[ \t]+)+-?[\d.]+[ \t]*$", out, re.M))
        print(f"   computed: surface scan of {', '.join(names)} over {points} grid points against {against}"
              " through the outside program wq95")
        best = re.search(r"^GLOBAL MIN\nLINE[ \t]*=[ \t]*(\d+)\nCHI\^2[ \t]*=.*\nSQRT[ \t]*=[ \t]*(\S+)", out, re.M)
        if best:
            print(f"   fit: least Z = sqrt(chi-square) {num(float(best.group(2)))} at grid point {best.group(1)}")
        else:
            print("   fit: the scan did not finish (see the report)")
    else:
        start = {n: v for n, v, rest in kiv_rows(out, "INITIAL PRM VALUES") if "VAR=YES" in rest}
        cycles = len(re.findall(r"^CYCLE = \d+", out, re.M))
        observables = f"{nobs} observables ({against})" if nobs else against
        print(f"   computed: least-squares fit of the Z-matrix variables {', '.join(start) or 'none'} to"
              f" {observables} in {cycles} cycles through the outside program wq95")
        final = kiv_rows(out, "FINAL PARAMETERS")
        if final:
            tail = out[out.find("FINAL PARAMETERS"):]
            chi = re.search(r"^[ \t]*CHI\^2=[ \t]*(\S+)[ \t]+STD DEV=[ \t]*(\S+)", tail, re.M)
            parts = [f"{n} {num(start.get(n, v))} -> {num(v)} ({num(v - start.get(n, v), '+')})" for n, v, _ in final]
            text = "   fit: " + ("converged" if "CONVERGENCE LIMIT REACHED" in out else "cycle limit reached")
            if chi:
                text += f", chi-square {chi.group(1)} (standard deviation {chi.group(2)})"
            print(text + f"; moved: {', '.join(parts)}")
        else:
            print("   fit: did not finish (see the report)")
    outs = sorted(f for f in os.listdir(folder) if f in (report, "Opt.gjf", "t1.job", "coord.out"))
    print(f"   outputs in {os.path.abspath(folder)}: {' '.join(outs)}")


if __name__ == "__main__":
    programs = {"qor": summary_qor, "kaltor": summary_kaltor, "nembo": summary_nembo, "kiv": summary_kiv}
    if len(sys.argv) != 4 or sys.argv[1] not in programs:
        sys.stderr.write(__doc__)
        sys.exit(2)
    programs[sys.argv[1]](sys.argv[2], sys.argv[3])
