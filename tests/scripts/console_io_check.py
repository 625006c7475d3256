#!/usr/bin/env python3
"""The console programs' files go through one function each, checked on what
the compiler made of their sources.

Every input file of qor, kaltor, nembo and kiv is opened through
WholeInput::OpenConsole (regular files only, a size limit, read whole once,
checked again before the commit) and every output through ConsoleOutputs
(temporaries beside their targets, put in place together by Commit through
the set's journal). This check reads the relocations of the programs' own
objects (the static library of each program's sources: every call or address
taken of a function, inlined code included) with objdump, and fails when a
function of a program refers to any other way of opening, creating,
renaming or removing a file (the C library's openers and renames, C++ file
streams, std::filesystem's copies, renames and removals, and the lower
openers of the tree: ConsoleOpenInput, ConsoleReadInput, PlatformOpenInput,
CheckedInput::Open, WholeInput::Open, ...) that the list below does not hold
for that function with its reason, when a listed use is gone (the list stays
true), and when a program no longer refers to WholeInput::OpenConsole and
ConsoleOutputs::Commit.

Usage: console_io_check.py PROGRAM=LIBRARY ... (e.g. qor=build/qor/libqor_core.a)
Exit code 0 when every use is listed, 1 with the uses that are not (or are
listed and gone), 2 when a library cannot be read.
"""
import re
import subprocess
import sys

# The ways of opening, creating, renaming or removing a file that are no
# part of the one function of each side.
WATCHED = re.compile(
    r"^(fopen|fopen64|freopen|freopen64|open|open64|openat|openat64|creat|creat64|rename|renameat|renameat2|"
    r"link|linkat|unlink|unlinkat|remove|fopencookie|mkstemp|mkstemps|tmpfile|truncate)$"
    r"|^std::(__cxx11::)?basic_[io]?fstream<|^std::basic_filebuf<.*>::open$"
    r"|^std::filesystem::(__cxx11::)?(rename|copy|copy_file|copy_symlink|remove|remove_all|resize_file)$"
    r"|^(ConsoleOpenInput|ConsoleReadInput|PlatformOpenInput\w*|PlatformFOpenInput\w*|PlatformReplace\w*|"
    r"ConsoleMoveFiles|RunSteps)$"
    r"|^(CheckedInput::Open|CheckedInput::OpenNative|WholeInput::Open|WholeInput::OpenNative|PlatformReplaceFile::Open)$")

# The one function of each side, which every program must use.
FUNNELS = ("WholeInput::OpenConsole", "ConsoleOutputs::Commit")

# (program, what is referred to, the function that refers to it): why.
LISTED = {
    ("qor", "fopen", "QorEulerScan"): "the scan table QorScan.txt, which grows in place row by row (flushed)",
    ("qor", "fopen", "QorPrntPhase"): "the run log of the phases run without an output set (the tests' in-process "
                                      "runs); a run's log is a file of its set",
    ("qor", "ConsoleOpenInput", "QorCheckInputFile"): "a look at the input file before anything else (a FIFO or a "
                                                      "device refused without a read); it is read by OpenConsole",
    ("qor", "ConsoleMoveFiles", "QorMainRun"): "the earlier results moved aside to .previous as one step, through "
                                               "the set's journal",
    ("kaltor", "fopen", "kt_fopen"): "the scratch files of the run (the .dbs files) in its scratch folder",
    ("kaltor", "open", "kt_fopen"): "the scratch files of the run, created private in its scratch folder",
    ("kaltor", "fopencookie", "kt_fopen"): "the stream over a scratch file that notes a failed write",
    ("kaltor", "remove", "kt_remove"): "the scratch files of one M, once the transitions that need them are done",
    ("kaltor", "std::filesystem::remove_all", "kt_scratch_close"): "the run's scratch folder at its end",
    ("kaltor", "std::filesystem::remove_all", "std::_Function_handler<void (), kt_scratch_open()::{lambda()#1}>"
               "::_M_invoke"): "the run's scratch folder on a stop",
    ("kaltor", "fopen", "mklsf"): "the line list and derivatives this run wrote, read back from their temporaries",
    ("kaltor", "fopen", "derapprox"): "the line list and derivatives this run wrote, read back from their "
                                      "temporaries",
    ("nembo", "fopen", "NemboReadInput"): "the exciton run's trace listing of the menu (an input file that asks "
                                          "for it), which grows in place",
    ("nembo", "remove", "DeleteListing"): "the menu's listing and line table that a changed model no longer "
                                          "matches",
    ("nembo", "remove", "NemboMain"): "the menu's listing and line table that a changed model no longer matches",
    ("nembo", "ConsoleOpenInput", "NemboMain"): "the menu's matrix file (\"Z\"): a FIFO or a device refused before "
                                                "the exciton engine's matrix reader, which sizes nothing beyond the "
                                                "bytes the file holds, reads it",
    ("kiv", "fopen", "KivMain"): "the report and the keystroke file of the outside program, in the run's work "
                                 "folder",
    ("kiv", "fopen", "CopyResults"): "the results read from the work folder into the run's output set",
    ("kiv", "fopen", "OpenJobPair"): "the job files of the outside program in the work folder",
    ("kiv", "fopen", "ReadCoordinates"): "the outside program's coordinates, in the work folder",
    ("kiv", "fopen", "ReadRotConstants"): "the outside program's rotational constants, in the work folder",
    ("kiv", "fopen", "ZMatrixToJob"): "the outside program's job file, written into the work folder",
    ("kiv", "remove", "RunWq"): "the outside program's outputs of the trial before, in the work folder",
    ("kiv", "std::filesystem::remove_all", "WorkFolder::~WorkFolder"): "the run's work folder at its end",
    ("kiv", "std::filesystem::remove_all", "std::_Function_handler<void (), WorkFolder::Make(std::__cxx11::"
            "basic_string<char, std::char_traits<char>, std::allocator<char> >*)::{lambda()#1}>::_M_invoke"):
        "the run's work folder on a stop",
}


def name(text):
    """A function's name without its parameters (and without "(anonymous
    namespace)::" and a ".cold" part)."""
    text = text.replace("(anonymous namespace)::", "")
    depth = 0
    for i, ch in enumerate(text):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        elif ch == "(" and depth == 0 and not text[:i].endswith("operator"):
            text = text[:i]
            break
    text = re.sub(r"\.cold(\.\d+)?$", "", text)
    # A template function's return type: "int QorReadInputPrmT<QORDEF>".
    return re.sub(r"^[\w:<>]+ (?=[\w:]+<)", "", text)


def uses(library):
    """The (referred, referring function) pairs of a library's objects."""
    r = subprocess.run(["objdump", "-drC", "--no-show-raw-insn", library], capture_output=True, text=True)
    if r.returncode != 0:
        print("cannot read %s: %s" % (library, r.stderr.strip()))
        sys.exit(2)
    found, func = set(), None
    for line in r.stdout.split("\n"):
        m = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if m:
            func = name(m.group(1))
            continue
        m = re.search(r"R_X86_64_\w+\s+(.*)$", line)
        if m and func:
            found.add((name(re.sub(r"[-+]0x[0-9a-f]+$", "", m.group(1))), func))
    return found


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bad = []
    for arg in sys.argv[1:]:
        program, _, library = arg.partition("=")
        found = uses(library)
        for funnel in FUNNELS:
            if not any(s == funnel for s, _ in found):
                bad.append("%s no longer refers to %s: the one function of its %s" %
                           (program, funnel, "inputs" if "Input" in funnel else "outputs"))
        for s, f in sorted(found):
            if WATCHED.search(s) and (program, s, f) not in LISTED:
                bad.append("%s: %s refers to %s: open its inputs with WholeInput::OpenConsole and write its outputs "
                           "through ConsoleOutputs, or list the use with its reason" % (program, f, s))
        for (p, s, f) in sorted(LISTED):
            if p == program and (s, f) not in found:
                bad.append("%s: the listed use of %s in %s is gone: take it off the list" % (program, s, f))
    for b in bad:
        print(b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
