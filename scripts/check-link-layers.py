#!/usr/bin/env python3
"""Checks that the engine's static libraries call upward only through the
service pointers.

A library may use any symbol of its own or a lower floor. From a library on
its own or a higher floor it may take only the global pointers of the service
interfaces, which the program's link resolves by rescanning the group of
engine libraries.

Usage: check-link-layers.py <archive>[,<archive>...] ...   (one argument per
floor, bottom floor first, peers joined with commas; prints each offending
symbol, exit 1)
"""

import subprocess
import sys

SERVICE_POINTERS = {
    "common", "cvarSystem", "cmdSystem", "fileSystem", "sys", "declManager", "console", "keyInput",
    "usercmdGen", "eventLoop", "sessionState", "game", "gameEdit", "session", "renderSystem",
    "renderModelManager", "soundSystem", "userInterfaceManager", "collisionModelManager", "AASFileManager",
    "asyncNetwork", "networkSystem",
}


def symbols(archive, *options):
    output = subprocess.run(["nm", "-C", *options, archive], capture_output=True, text=True, check=True).stdout
    for line in output.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and len(parts[1]) == 1:
            yield parts[1], parts[2]
        elif len(parts) == 2 and parts[0] == "U":
            yield "U", parts[1]


def main():
    floors = [(floor, archive) for floor, argument in enumerate(sys.argv[1:]) for archive in argument.split(",")]
    # Where each strong definition lives: (floor, archive).
    owner = {}
    for floor, archive in floors:
        for kind, name in symbols(archive, "--defined-only", "-g"):
            if kind in "TDBR":
                owner.setdefault(name, (floor, archive))
    offences = []
    for floor, archive in floors:
        for kind, name in symbols(archive, "-u"):
            where = owner.get(name)
            if where is None or where[1] == archive or where[0] < floor:
                continue
            if name in SERVICE_POINTERS:
                continue
            offences.append(f"{archive}: takes {name} from {where[1]}")
    for offence in sorted(set(offences)):
        print(offence)
    if offences:
        print(f"{len(set(offences))} upward symbol(s) besides the service pointers")
        return 1
    print("every library calls upward only through the service pointers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
