#!/usr/bin/env python3
"""Checks the unity batches of a build (ZUMI_UNITY) for names that two files of one batch define.

In a batch the files are one translation unit: a helper that each file keeps to itself (in an
anonymous namespace, or static) is then seen by the files after it. Where two have the same
name, the compiler either refuses the batch (the same signature) or, worse, quietly calls the
other file's overload where it matches better. So every function, variable, enumerator and
macro that a file defines at namespace scope must have a name that no other file of its batch
defines in the same namespace.

    python3 scripts/check-unity.py BUILD_DIR

Prints each clash and exits with 1 when there is one; needs Universal Ctags.
"""
import collections
import json
import os
import re
import subprocess
import sys

KINDS = {"function", "variable", "enumerator", "macro"}
ANONYMOUS = re.compile(r"::__anon[0-9a-f]+|^__anon[0-9a-f]+(::)?")


def batches(build):
    for folder, _, files in os.walk(build):
        if not folder.endswith("/Unity"):
            continue
        for name in sorted(files):
            if re.fullmatch(r"unity_\d+_cxx\.cxx", name):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as unity:
                    units = re.findall(r'^#include "([^"]+)"', unity.read(), re.M)
                yield path, units


def definitions(units):
    """(namespace, name) -> the units that define it at namespace scope, where one of them keeps
    it to itself (anonymous namespace or static), and every macro."""
    out = subprocess.run(
        ["ctags", "--output-format=json", "--fields=+KZsf", "--kinds-C++=+fvde-cgmnstuh", "-o", "-", *units],
        capture_output=True, text=True, check=True).stdout
    found = collections.defaultdict(set)
    file_local = set()
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("_type") != "tag" or tag.get("kind") not in KINDS:
            continue
        if tag["kind"] == "function" and re.fullmatch(r"[A-Z0-9_]+", tag["name"]):
            continue  # a macro's use that reads like a definition: TEST_F(Suite, Name) { ... }
        if tag["kind"] == "macro":
            found[("#define", tag["name"])].add(tag["path"])
            continue
        scope_kind = tag.get("scopeKind", "namespace")
        if tag["kind"] == "enumerator":
            scope_kind = "namespace"  # an unscoped enum's values land in its namespace
            scope = tag.get("scope", "").rsplit("::", 1)[0] if "::" in tag.get("scope", "") else ""
        else:
            scope = tag.get("scope", "")
        if scope_kind != "namespace":
            continue  # members and locals
        local = bool(ANONYMOUS.search(scope)) or tag.get("file", False)
        key = (ANONYMOUS.sub("", scope), tag["name"])
        found[key].add(tag["path"])
        if local:
            file_local.add(key)
    # Overloads that are all public (declared in headers) mean the same in a batch as apart.
    return {key: paths for key, paths in found.items() if key in file_local or key[0] == "#define"}


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-3].strip(), file=sys.stderr)
        return 2
    clashes = 0
    for unity, units in batches(sys.argv[1]):
        units = [u for u in units if os.path.isfile(u)]
        if len(units) < 2:
            continue
        for (scope, name), paths in sorted(definitions(units).items()):
            if len(paths) > 1:
                clashes += 1
                where = (scope + "::" if scope and scope != "#define" else "#define " if scope else "") + name
                print(f"{where} is defined in {len(paths)} files of one batch ({os.path.relpath(unity, sys.argv[1])}):")
                for path in sorted(paths):
                    print(f"  {path}")
    if clashes:
        print(f"{clashes} name(s) defined twice in a unity batch: rename one (names in anonymous"
              " namespaces must differ across a target's files)", file=sys.stderr)
        return 1
    print("unity batches: no name is defined twice")
    return 0


if __name__ == "__main__":
    sys.exit(main())
