#!/usr/bin/env python3
"""Host instructions per emulated instruction of the CPU cores and the boards.

Runs each emulation benchmark program under callgrind with --count=NAME:UNITS at two lengths
and divides the difference of the host instructions by the difference of the emulated
instructions, so the start-up of the program and of the machine cancels out. Prints a table
beside the times-real-time figures of the benchmark run (read from its JSON results when
there are any). Skipped with a note when valgrind is not installed.

Usage: instructions.py BUILD_DIR [RESULTS_DIR]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

# (label, program, counted run, benchmark name for times real time, target, short and long runs)
RUNS = [
    ("6809", "bench_cpu6809", "6809", "BM_M6809MixedProgram", 40, 10, 30),
    ("6800", "bench_cpu6800", "6800", "BM_M6800MixedProgram", 40, 10, 30),
    ("6502", "bench_cpu6502", "6502", "BM_M6502MixedProgram", 40, 10, 30),
    ("65C02", "bench_cpu6502", "65C02", "BM_M65C02MixedProgram", 40, 10, 30),
    ("8051", "bench_cpu8051", "8051", "BM_I8051MixedProgram", 40, 5, 15),
    ("8051 board slices", "bench_cpu8051", "8051 board slices", "BM_I8051BoardSlices", 40, 5, 15),
    ("68000", "bench_cpu68000", "68000", "BM_M68000MixedProgram", 30, 5, 15),
    ("WPC dot matrix", "bench_wpc", "WPC dot matrix", "BM_WpcMachineDcs", 60, 20, 60),
    ("WPC alphanumeric", "bench_wpc", "WPC alphanumeric", "BM_WpcMachineAlphanumeric", 60, 20, 60),
    ("System 11", "bench_sys11", "System 11", "BM_Sys11Machine", None, 10, 30),
    ("System 6", "bench_board6800", "System 6", "BM_Board6800/Sys6", None, 10, 30),
    ("System 7", "bench_board6800", "System 7", "BM_Board6800/Sys7", None, 10, 30),
    ("System 9", "bench_board6800", "System 9", "BM_Board6800/Sys9", None, 10, 30),
    ("MPU-35", "bench_board6800", "MPU-35", "BM_Board6800/Mpu35", None, 10, 30),
    ("Ravelmark", "bench_board6800", "Ravelmark", "BM_Board6800/Ravelmark", None, 10, 30),
    ("Data East alpha", "bench_board6800", "Data East alphanumeric", "BM_Board6800/DataEastAlphanumeric",
     None, 10, 30),
    ("System 7 junk", "bench_board6800", "System 7 junk", "BM_Board6800/Sys7Junk", None, 10, 30),
    ("Data East 192x64", "bench_dataeast", "Data East 192x64", "BM_DataEast192x64Machine", None, 10, 30),
    ("System 3", "bench_gsys3", "System 3", "BM_GSys3DotMatrixMachine", None, 10, 30),
    ("System 3 alphanum.", "bench_gsys3", "System 3 alphanumeric", "BM_GSys3AlphanumericMachine", None, 10, 30),
    ("System 80", "bench_gsys80", "System 80", "BM_GSys80Machine", None, 10, 30),
    ("Alvin G", "bench_alving", "Alvin G", "BM_AlvinGDotMatrixMachine", None, 10, 30),
]


def host_instructions(program, run, units, workdir):
    """Runs the program under callgrind; returns (host instructions, emulated instructions)."""
    out = os.path.join(workdir, "callgrind.out")
    result = subprocess.run(
        ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, "--dump-line=no",
         "--compress-strings=no", program, "--count=%s:%d" % (run, units)],
        capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise RuntimeError("%s --count=%s:%d failed: %s" % (program, run, units, result.stderr[-500:]))
    emulated = None
    for line in result.stdout.splitlines():
        if line.startswith("emulated_instructions "):
            emulated = int(line.split()[1])
    host = None
    with open(out, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                host = int(line.split()[1])
    os.remove(out)
    if emulated is None or host is None:
        raise RuntimeError("%s --count=%s:%d gave no count" % (program, run, units))
    return host, emulated


def times_real_time(results_dir, program, benchmark):
    """The benchmark's times-real-time counter from its JSON results, or None."""
    if not results_dir:
        return None
    path = os.path.join(results_dir, program + ".json")
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError):
        return None
    for b in data.get("benchmarks", []):
        if b.get("name") == benchmark:
            for key in ("x_realtime", "emulated_s_per_s"):
                if key in b:
                    return b[key]
    return None


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    results = sys.argv[2] if len(sys.argv) > 2 else None
    print()
    print("Host instructions per emulated instruction")
    if shutil.which("valgrind") is None:
        print("  skipped: valgrind is not installed (scripts/setup.sh installs it)")
        return 0
    print("  %-18s %10s %8s %14s" % ("core or board", "host/emu", "target", "x real time"))
    failed = False
    with tempfile.TemporaryDirectory() as workdir:
        for label, program, run, benchmark, target, short, long in RUNS:
            path = os.path.join(build, "bench", program)
            if not os.path.exists(path):
                path = os.path.join(build, program)
            try:
                h1, e1 = host_instructions(path, run, short, workdir)
                h2, e2 = host_instructions(path, run, long, workdir)
            except (RuntimeError, OSError) as error:
                print("  %-18s %s" % (label, error))
                failed = True
                continue
            ratio = (h2 - h1) / (e2 - e1) if e2 > e1 else float("nan")
            speed = times_real_time(results, program, benchmark)
            print("  %-18s %10.1f %8s %14s" % (label, ratio, "<= %d" % target if target else "",
                                                  "%.0f" % speed if speed is not None else "-"))
            sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
