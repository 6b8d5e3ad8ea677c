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

Sources of one target whose first lines include the same headers share a
precompiled header of those headers (clang only): a source includes its
headers before anything else, and each header's own first lines do the same,
so the files a source's compilation enters first, in that order, can be
written down from the files alone. A precompiled header of exactly that run of
files, built with the source's own flags, stands for the start of the
source's compilation: what the source does not include itself is not in it.
A source that fails with one is compiled again without it before it is
reported.

Prints the errors of each source that fails and ends with 1 if any does.
"""
import collections
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import FIRST_COMPLETED, ThreadPoolExecutor, wait


# The line by which a batch CMake generates includes one source.
UNITY_INCLUDE = re.compile(r'^#include "(.*)"$', re.MULTILINE)
# An include line as the sources write them.
INCLUDE = re.compile(r'#\s*include\s*(<[^>]+>|"[^"]+")\s*(//.*)?$')
# Standard headers meant to be included more than once (no guard).
UNGUARDED = {"<assert.h>", "<cassert>"}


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


def flags_of(entry):
    """The compiler command of an entry without its source and output."""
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
        if argument in ("-Winvalid-pch", entry["file"]):
            continue
        command.append(argument)
    return tuple(command)


_openings = {}


def opening(path):
    """Whether a file starts with #pragma once, and the includes it opens
    with: those before its first line that is neither an include, a comment
    nor #pragma once."""
    if path not in _openings:
        once = False
        includes = []
        try:
            with open(path, encoding="utf-8") as file:
                lines = file.read().splitlines()
        except (OSError, UnicodeDecodeError):
            lines = []
        in_comment = False
        for line in lines:
            line = line.strip()
            if in_comment or line.startswith("/*"):
                in_comment = "*/" not in line
                if not in_comment and line.split("*/", 1)[1].strip():
                    break
                continue
            if line.endswith("\\"):
                # A line continued onto the next: leave that to the compiler.
                break
            if not line or line.startswith("//"):
                continue
            if line == "#pragma once":
                once = True
                continue
            match = INCLUDE.match(line)
            if not match:
                break
            includes.append(match.group(1))
        _openings[path] = (once, includes)
    return _openings[path]


def quote_folders(flags):
    """Where the compiler looks for a quoted include after the including
    file's folder, in its order."""
    found = {"-iquote": [], "-I": [], "-isystem": []}
    for option, value in zip(flags, flags[1:] + ("",)):
        for name, folders in found.items():
            if option == name:
                folders.append(value)
            elif option.startswith(name) and len(option) > len(name):
                folders.append(option[len(name):])
    return found["-iquote"] + found["-I"] + found["-isystem"]


def opening_files(path, folders, entered, files):
    """Appends to files the headers the compiler enters first for path,
    each whole and in the order it ends them, so that including them one after
    another reads the same text. Stops where that cannot be known from the
    files: an include not found here, a header of ours that may be read twice."""
    for spelled in opening(path)[1]:
        if spelled.startswith("<"):
            if spelled in UNGUARDED:
                return False
            if spelled not in entered:
                entered.add(spelled)
                files.append(spelled)
            continue
        name = spelled[1:-1]
        for folder in [os.path.dirname(path)] + folders:
            header = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(header):
                break
        else:
            return False
        if header in entered:
            continue
        if not opening(header)[0]:
            return False
        entered.add(header)
        complete = opening_files(header, folders, entered, files)
        files.append(f'"{header}"')
        if not complete:
            return False
    return True


def shared_openings(group):
    """For sources of one target (source, opening files), the openings worth
    a precompiled header: those that several sources start with, up to where
    they part, each taken when the sources that start with it save more
    headers than it holds (the header count stands for the parse time)."""
    starts = collections.Counter()
    for _, files in group:
        for length in range(1, len(files) + 1):
            starts[tuple(files[:length])] += 1
    chosen = []
    for prefix in sorted(starts, key=len):
        count = starts[prefix]
        longer = collections.Counter(tuple(f[:len(prefix) + 1]) for _, f in group
                                     if len(f) > len(prefix) and tuple(f[:len(prefix)]) == prefix)
        if count < 2 or count in longer.values():
            continue
        covered = max((len(c) for c in chosen if prefix[:len(c)] == c), default=0)
        if count * (len(prefix) - covered) > len(prefix):
            chosen.append(prefix)
    return chosen


def with_precompiled(flags, header):
    """flags with the precompiled header header in place of the target's."""
    command = []
    i = 0
    while i < len(flags):
        if flags[i:i + 2] == ("-Xclang", "-include-pch"):
            i += 4
            if flags[i:i + 2] == ("-Xclang", "-include"):
                i += 4
            continue
        command.append(flags[i])
        i += 1
    return command + ["-Xclang", "-include-pch", "-Xclang", header]


def run(command, directory):
    result = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode, result.stdout


def syntax_only(entry, precompiled=None):
    flags = flags_of(entry)
    command = (with_precompiled(flags, precompiled) if precompiled else list(flags)) + [entry["file"], "-fsyntax-only"]
    code, output = run(command, entry["directory"])
    if code != 0 and precompiled:
        return syntax_only(entry)
    return entry["file"], code, output


def plan(entries, scratch):
    """Precompiled headers to build ({path: (flags, text, directory)}) and
    the one each source uses (None: the target's own)."""
    groups = collections.defaultdict(list)
    for entry in entries:
        flags = flags_of(entry)
        files = []
        if "clang" in os.path.basename(flags[0]):
            opening_files(entry["file"], quote_folders(flags), set(), files)
        groups[flags].append((entry, files))
    headers = {}
    uses = []
    for flags, group in groups.items():
        chosen = set(shared_openings(group))
        while True:
            longest = [max((p for p in chosen if tuple(files[:len(p)]) == p), key=len, default=None)
                       for _, files in group]
            # A header only one source uses costs more than it saves.
            alone = {p for p, n in collections.Counter(longest).items() if p and n == 1}
            if not alone:
                break
            chosen -= alone
        paths = {}
        for (entry, files), longest in zip(group, longest):
            if longest and longest not in paths:
                paths[longest] = os.path.join(scratch, f"{len(headers)}.pch")
                text = "".join(f"#include {f}\n" for f in longest)
                headers[paths[longest]] = (flags, text, entry["directory"])
            uses.append((entry, paths.get(longest)))
    return headers, uses


def precompile(path, flags, text, directory):
    source = path[:-len(".pch")] + ".hxx"
    with open(source, "w", encoding="utf-8") as file:
        file.write(text)
    return run(list(flags) + ["-x", "c++-header", source, "-o", path], directory)[0] == 0


def check(entries, jobs, scratch):
    """Checks each entry; yields (source, exit code, output)."""
    headers, uses = plan(entries, scratch)
    waiting = collections.defaultdict(list)
    for entry, header in uses:
        waiting[header].append(entry)
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        running = {pool.submit(syntax_only, e): None for e in waiting.pop(None, [])}
        running.update({pool.submit(precompile, path, *built): path for path, built in headers.items()})
        while running:
            done, _ = wait(running, return_when=FIRST_COMPLETED)
            for future in done:
                header = running.pop(future)
                if header is None:
                    yield future.result()
                    continue
                usable = header if future.result() else None
                running.update({pool.submit(syntax_only, e, usable): None for e in waiting.pop(header)})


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
    with tempfile.TemporaryDirectory(prefix="compile-alone-", dir=os.path.abspath(folder)) as scratch:
        for source, code, output in check(entries, jobs, scratch):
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
