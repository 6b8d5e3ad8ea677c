#!/usr/bin/env python3
"""Checks that every source of a build tree compiles on its own.

  scripts/check-compile-alone.py BUILD_FOLDER [JOBS]

A unity build (-DZEK_UNITY_BUILD=ON) compiles the sources of a target in
batches, so a source may use a name that only another source of its batch
brings in; a tree configured without the option then fails to build. This
compiles each source of BUILD_FOLDER alone, with the flags of its target,
and only checks it (-fsyntax-only: parsed and checked, no code generated, no
object written), JOBS at once (default: the number of cores).

The tree must have been built: its precompiled headers are used (they
make the check cheap). Only the sources that follow another in a batch are
checked: the first of a batch has only the precompiled headers before it, and
a source a target does not batch (or any source of a tree without the option)
was compiled alone by the build itself.

Prints the errors of each source that fails and ends with 1 if any does.
"""
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


# The line by which a batch CMake generates includes one source.
UNITY_INCLUDE = re.compile(r'^#include "(.*)"$', re.MULTILINE)


def is_unity_batch(path):
    return os.path.basename(os.path.dirname(path)) == "Unity" and os.path.basename(path).startswith("unity_")


def sources_alone(entry):
    """One entry per source a batch includes, but its first; none for a
    source the build compiled alone."""
    batch = os.path.join(entry["directory"], entry["file"])
    if not is_unity_batch(batch):
        return []
    with open(batch, encoding="utf-8") as file:
        sources = UNITY_INCLUDE.findall(file.read())
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    alone = []
    # The first source of a batch compiled as it does alone.
    for source in sources[1:]:
        replaced = [source if a in (entry["file"], batch) else a for a in arguments]
        alone.append({"directory": entry["directory"], "file": source, "arguments": replaced})
    return alone


def syntax_only(entry):
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    command = []
    skip = False
    for argument in arguments:
        if skip:
            skip = False
            continue
        if argument == "-o":
            skip = True
            continue
        # -Winvalid-pch would warn (an error under -Werror) about a
        # precompiled header of another compiler or older flags.
        if argument == "-Winvalid-pch":
            continue
        command.append(argument)
    command.append("-fsyntax-only")
    result = subprocess.run(command, cwd=entry["directory"], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    return entry["file"], result.returncode, result.stdout


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) == 3 else os.cpu_count()
    with open(os.path.join(folder, "compile_commands.json"), encoding="utf-8") as file:
        entries = json.load(file)
    # The sources CMake makes to precompile headers are no sources of ours.
    entries = [e for e in entries if not os.path.basename(e["file"]).startswith("cmake_pch.")]
    entries = [alone for e in entries for alone in sources_alone(e)]
    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, code, output in pool.map(syntax_only, entries):
            if code != 0:
                failed.append(source)
                print(output, end="", flush=True)
    if failed:
        print(f"{len(failed)} of {len(entries)} sources do not compile on their own:", file=sys.stderr)
        for source in failed:
            print(f"  {source}", file=sys.stderr)
        return 1
    print(f"All {len(entries)} sources checked compile on their own.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
