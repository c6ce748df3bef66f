#!/usr/bin/env python3
"""Lists the include cycles between the files of a folder of the tree (gui/ by default).

A header and its source are one unit ("gui/app/jobs" for jobs.h and jobs.cpp): a unit depends
on another when any of its files includes a file of the other. Every group of units that
depend on each other round a cycle is printed on one line, largest first; nothing is printed
and the exit status is 0 when there is none.

    scripts/include_cycles.py            # gui/
    scripts/include_cycles.py core       # any other folder of the tree
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def units(root, folder):
    graph = {}
    for directory, _, names in os.walk(os.path.join(root, folder)):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(directory, name)
            unit = os.path.splitext(os.path.relpath(path, root))[0]
            edges = graph.setdefault(unit, set())
            with open(path, encoding="utf-8", errors="replace") as text:
                for line in text:
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    beside = os.path.normpath(os.path.join(directory, target))
                    if os.path.exists(beside):
                        target = os.path.relpath(beside, root)
                    else:
                        target = os.path.normpath(target)
                    if target.startswith(folder.rstrip("/") + "/"):
                        other = os.path.splitext(target)[0]
                        if other != unit:
                            edges.add(other)
    return graph


def cycles(graph):
    """Tarjan's strongly connected components with more than one unit."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(start):
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            unit, edges = work[-1]
            advanced = False
            for other in edges:
                if other not in graph:
                    continue
                if other not in index:
                    index[other] = low[other] = counter[0]
                    counter[0] += 1
                    stack.append(other)
                    on_stack.add(other)
                    work.append((other, iter(sorted(graph[other]))))
                    advanced = True
                    break
                if other in on_stack:
                    low[unit] = min(low[unit], index[other])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[unit])
            if low[unit] == index[unit]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == unit:
                        break
                if len(component) > 1:
                    found.append(sorted(component))

    for unit in sorted(graph):
        if unit not in index:
            visit(unit)
    return sorted(found, key=lambda c: (-len(c), c))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else "gui"
    found = cycles(units(root, folder))
    for component in found:
        print(f"{len(component)} units: " + " ".join(component))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
