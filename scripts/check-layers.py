#!/usr/bin/env python3
"""Checks that the engine's libraries include each other one way only.

Each library sits on a floor. A source may include any header of its own
library or of a library on a lower floor; from a library on its own or a
higher floor it may include only the service interface headers listed below
(abstract classes reached through a global pointer, and the plain records
their calls take). A service interface header itself includes nothing but
the base library and other service interfaces, so taking one never drags in
an implementation.

Usage: check-layers.py [project root]   (prints each offending line, exit 1)
"""

import os
import re
import sys

# Bottom first. Libraries on one floor are peers: they see each other's
# service interfaces only.
FLOORS = [
    ["baselib"],
    ["sys"],
    ["framework"],
    ["renderer"],
    ["sound", "ui", "collision"],
    ["mapcompiler"],
    ["engine"],
]

SERVICE_INTERFACES = {
    "framework/Common.h",
    "framework/CVarSystem.h",
    "framework/CVar.h",
    "framework/CmdSystem.h",
    "framework/FileSystem.h",
    "framework/FileList.h",
    "framework/DeclManager.h",
    "framework/decl/Decl.h",
    "framework/Game.h",
    "framework/GameEditLights.h",
    "framework/TraceResult.h",
    "framework/SessionState.h",
    "framework/console/Console.h",
    "framework/input/KeyInput.h",
    "framework/input/KeyNumbers.h",
    "framework/input/UsercmdGen.h",
    "sys/Sys.h",
    "renderer/RenderSystem.h",
    "renderer/RenderWorld.h",
    "renderer/RenderWorldRecords.h",
    "renderer/model/RenderModel.h",
    "sound/SoundSystem.h",
    "sound/SoundWorld.h",
    "sound/SoundEmitter.h",
    "sound/SoundShader.h",
    "sound/Decibels.h",
    "ui/UserInterface.h",
    "collision/CollisionModel.h",
    "collision/AASFile.h",
    "engine/session/Session.h",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def floor_of(library):
    for index, floor in enumerate(FLOORS):
        if library in floor:
            return index
    return None


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def sources(root, library):
    for folder, _, names in os.walk(os.path.join(root, library)):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(folder, name)


def upward_includes(root):
    """Yields (file, line number, included header, reason) for each offence."""
    for floor in FLOORS:
        for library in floor:
            own = floor_of(library)
            for path in sources(root, library):
                relative = os.path.relpath(path, root)
                is_interface = relative in SERVICE_INTERFACES
                for number, header in includes(path):
                    target = header.split("/", 1)[0]
                    other = floor_of(target)
                    if other is None or target == "baselib" or header in SERVICE_INTERFACES:
                        continue
                    if is_interface:
                        yield relative, number, header, "a service interface includes an implementation header"
                    elif other >= own and target != library:
                        yield relative, number, header, f"{library} sits below or beside {target}"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    offences = list(upward_includes(root))
    for relative, number, header, reason in offences:
        print(f"{relative}:{number}: includes {header} ({reason})")
    if offences:
        print(f"{len(offences)} include(s) against the library order")
        return 1
    print("every library includes downward or through service interfaces")
    return 0


if __name__ == "__main__":
    sys.exit(main())
