"""Lists what a screen reader sees of a running program over AT-SPI.

Usage: accessible_controls.py NAME
Prints one line per object of the application NAME that is showing: its role, its name and its
extents on the screen (x, y, width, height), separated by tabs. Exits 1 when no such application
is registered.
"""
import sys

import pyatspi


def walk(accessible, out):
    if accessible is None:
        return
    try:
        showing = accessible.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return
    if showing:
        try:
            box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            extents = (box.x, box.y, box.width, box.height)
        except Exception:
            extents = None
        if extents is not None:
            name = (accessible.name or "").replace("\t", " ").replace("\n", " ")
            out.append("\t".join([accessible.getRoleName(), name] + [str(v) for v in extents]))
    for index in range(accessible.childCount):
        walk(accessible.getChildAtIndex(index), out)


def main():
    wanted = sys.argv[1].lower()
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and (application.name or "").lower() == wanted:
            lines = []
            walk(application, lines)
            print("\n".join(lines))
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
