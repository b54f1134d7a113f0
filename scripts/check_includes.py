#!/usr/bin/env python3
"""Compiles every source and header of the project alone, syntax only.

A unity batch or a precompiled header can hide a missing include: the file
builds only because something before it brought the declaration in. Here each
.cpp compiles with its target's flags (a batch member with its batch's) but
without the precompiled header, and each header compiles alone, twice in a
row, in a file of its own with the flags of a source near it that includes it.
Compiles go through the build's ccache, so an unchanged file costs a look-up.

usage: check_includes.py BUILD_DIR [-j JOBS] [PATH_PREFIX ...]
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import time

FOLDERS = ("src/", "ui/", "app/", "tests/", "bench/", "tools/")
# Files meant not to compile on their own.
EXCLUDED = ("tests/content/compile_fail/",)
BATCH_MEMBER = re.compile(r'^#include "(.+)"$')


def compiler_flags(entry):
    """The entry's command without its output, input and precompiled header."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    flags = []
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c", "-include", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-Winvalid-pch", "-MD", "-MMD") or arg == entry["file"]:
            continue
        flags.append(arg)
    return [args[0]] + flags


def sources_with_flags(build_dir, root):
    """Maps each project .cpp (relative path) to the flags it builds with."""
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    sources = {}
    for entry in entries:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        flags = compiler_flags(entry)
        members = [path]
        if "/unity/" in path:
            batch_dir = os.path.dirname(path)
            with open(path) as batch:
                members = [os.path.normpath(os.path.join(batch_dir, m.group(1)))
                           for m in map(BATCH_MEMBER.match, batch.read().splitlines()) if m]
        for member in members:
            rel = os.path.relpath(member, root)
            if rel.startswith(FOLDERS) and not rel.startswith(EXCLUDED):
                sources.setdefault(rel, flags)
    return sources


def header_flags(header, sources, root):
    """The flags of a source that includes the header, looking beside it, then
    below its folder, then above; else those of the first source found so."""
    name = os.path.basename(header)
    folder = os.path.dirname(header)
    fallback = None
    while folder:
        beside = sorted(s for s in sources if os.path.dirname(s) == folder)
        below = sorted(s for s in sources if s.startswith(folder + "/"))
        for source in beside + below:
            if includes(os.path.join(root, source), name):
                return sources[source]
        if fallback is None and below:
            fallback = sources[(beside or below)[0]]
        folder = os.path.dirname(folder)
    return fallback


INCLUDED = {}


def includes(path, name):
    if path not in INCLUDED:
        with open(path, errors="replace") as f:
            INCLUDED[path] = {os.path.basename(m) for m in re.findall(r'^#include "([^"]+)"', f.read(), re.M)}
    return name in INCLUDED[path]


def launcher(build_dir):
    """The build's compiler launcher (ccache), so unchanged files hit its cache."""
    with open(os.path.join(build_dir, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("WF_COMPILER_LAUNCHER:"):
                value = line.split("=", 1)[1].strip()
                return value.split(";") if value else []
    return []


def header_wrapper(build_dir, root, header):
    """A source that includes the header twice, by a path relative to it: the
    same text in every clone, so ccache hits across them too."""
    wrapper = os.path.join(build_dir, "include_check", header + ".cpp")
    os.makedirs(os.path.dirname(wrapper), exist_ok=True)
    path = os.path.relpath(os.path.join(root, header), os.path.dirname(wrapper))
    text = f'#include "{path}"\n#include "{path}"\n'
    if not os.path.exists(wrapper) or open(wrapper).read() != text:
        with open(wrapper, "w") as f:
            f.write(text)
    return wrapper


def compile_alone(job):
    rel, command, root = job
    result = subprocess.run(command, capture_output=True, text=True, cwd=root)
    return rel, result.returncode, result.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("prefixes", nargs="*", help="check only paths starting so")
    parser.add_argument("-j", "--jobs", type=int, default=3)
    args = parser.parse_intermixed_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build_dir = os.path.abspath(args.build_dir)
    sources = sources_with_flags(build_dir, root)

    prefix = launcher(build_dir)
    jobs = []
    for rel, flags in sorted(sources.items()):
        jobs.append((rel, prefix + flags + ["-fsyntax-only", os.path.join(root, rel)], root))
    unbuilt = []
    for folder in FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                rel = os.path.relpath(os.path.join(dirpath, name), root)
                if rel.startswith(EXCLUDED) or (args.prefixes and not rel.startswith(tuple(args.prefixes))):
                    continue
                if name.endswith(".h"):
                    flags = header_flags(rel, sources, root)
                    if flags is None:
                        unbuilt.append(rel)
                        continue
                    wrapper = header_wrapper(build_dir, root, rel)
                    jobs.append((rel, prefix + flags + ["-fsyntax-only", wrapper], root))
                elif name.endswith(".cpp") and rel not in sources:
                    unbuilt.append(rel)
    if args.prefixes:
        jobs = [job for job in jobs if job[0].startswith(tuple(args.prefixes))]

    failed = []
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for rel, code, errors in pool.map(compile_alone, jobs):
            if code != 0:
                failed.append(rel)
                print(f"--- {rel} does not compile alone:\n{errors}", flush=True)
    elapsed = time.monotonic() - started
    for rel in unbuilt:
        print(f"note: {rel} is in no compile command of this build")
    print(f"{len(jobs)} files alone in {elapsed:.0f} s at {args.jobs} jobs")
    if failed:
        print("failed:\n  " + "\n  ".join(failed))
    print(f"includes: {len(jobs) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
