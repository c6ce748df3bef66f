#!/usr/bin/env python3
"""Crash soak: real `vesk-cli rename` and `vesk-cli undo` processes killed with SIGKILL at random
moments.

Rename phase (--kills times): a folder tree of --files audio files, of which a first run has
renamed some in place to completion; a second in-place rename over all of them is killed at a
random moment (during the header reads, inside the file operations, or around the final save).

Undo phase (--undo-kills times): the same tree after three completed runs (a tenth of it, then
all of it twice); `vesk-cli undo FOLDER --to 0` is killed at a random moment of its work, and
in half of the attempts a second undo (back to a random rename point) is killed too, so the
journal of several runs is left with files part-way back through their names.

Copy phase (--copy-kills times): a destination that already holds one completed copy run; a
second copy run, whose sources include a few large files, is killed while one of the large
targets is only partly written. Its entries are all still Planned (outcomes are saved at the
end), so each of them is examined against the disk: a target under its media name is complete.

After every kill:
  - every history file of the journalled folder parses, with the format's required keys and
    status names, and `vesk-cli history` reads it (the journal is not torn);
  - every entry's file exists exactly once, under its original or its planned name (in place),
    and every source is untouched (copy);
  - no entry recorded Done has a target that is missing or differs from its source (size and
    content hash), so no partial copy is ever recorded as Done; and no entry of a killed copy
    run, Done or still Planned, has a partial file under its target's name;
  - one `vesk-cli undo FOLDER --to 0` restores everything: exit status 0 (or, after a killed
    undo that had finished, the error that nothing is left), every file back under the name it
    had before the first run with its content, nothing else in the folder, no entry left Done
    or Planned; for copies, no copy left in the destination and every source untouched.

Usage: soak.py --cli BUILD/vesk-cli [--kills 50] [--undo-kills 50] [--files 2000]
               [--copy-kills 20] [--seed N] [--work DIR] [--keep]
Prints one line per attempt and the totals; exit status 1 when any check failed.
"""
import argparse
import hashlib
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
MAKE_MEDIA = HERE.parent / "fixtures" / "make_media.sh"
STATUSES = {"Planned", "Done", "Failed", "RolledBack"}


# ---- media --------------------------------------------------------------------------------

def make_clip(out, package, base, *options):
    subprocess.run([str(MAKE_MEDIA), *options, str(out), package, base], check=True)


def make_media(media):
    """A few clips, made once: small audio-only clips for the rename phase, and distinct
    packages (three of them with large video files) for the copy phase."""
    if (media / ".complete").exists():
        return
    shutil.rmtree(media, ignore_errors=True)
    for i in range(4):
        make_clip(media / "small" / f"s{i}", f"SOAK_SND{i}_0101_100000", f"S{i}_", "-V", "-a", "4")
    for i in range(3):
        make_clip(media / "large" / f"l{i}", f"SOAK_BIG{i}_0202_110000", f"B{i}_", "-a", "2", "-l", "6")
    for i in range(6):
        make_clip(media / "copy_small" / f"c{i}", f"SOAK_CAM{i}_0303_120000", f"C{i}_", "-V", "-a", "2")
    for i in range(3):
        make_clip(media / "copy_first" / f"f{i}", f"SOAK_FIRST{i}_0404_130000", f"F{i}_", "-V", "-a", "2")
    (media / ".complete").write_text("")


def clip_files(folder):
    return sorted(p for p in folder.iterdir() if p.suffix == ".mxf")


def lay_out_rename_tree(media, root, prefix, folders, files_per_folder=4):
    clips = [clip_files(d) for d in sorted((media / "small").iterdir())]
    for n in range(folders):
        folder = root / f"{prefix}{n:04d}"
        folder.mkdir(parents=True)
        for f in clips[n % len(clips)][:files_per_folder]:
            shutil.copyfile(f, folder / f.name)


def media_files(root):
    return sorted(str(p) for p in root.rglob("*.mxf"))


def digest(path):
    h = hashlib.blake2b(digest_size=16)
    with open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            h.update(chunk)
    return h.hexdigest()


def digests(paths):
    return {p: digest(p) for p in paths}


# ---- the CLI ------------------------------------------------------------------------------

class Cli:
    def __init__(self, path):
        self.path = str(path)

    def run(self, *args):
        return subprocess.run([self.path, *map(str, args)], capture_output=True, text=True)

    def spawn(self, *args):
        return subprocess.Popen([self.path, *map(str, args)], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)


def inode(path):
    try:
        return os.stat(path).st_ino
    except FileNotFoundError:
        return None


def wait_until(condition, process, limit=30.0, step=0.0002):
    """Polls until the condition holds or the process ends; True when the condition held."""
    give_up = time.monotonic() + limit
    while time.monotonic() < give_up:
        if condition():
            return True
        if process.poll() is not None:
            return False
        time.sleep(step)
    return False


def kill(process):
    process.send_signal(signal.SIGKILL)
    process.wait()
    return process.returncode == -signal.SIGKILL  # False: it had already finished


# ---- checks -------------------------------------------------------------------------------

class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, condition, text):
        if not condition:
            self.failures.append(text)
        return condition


def check_entry(entry, where, checks):
    for key in ("original_path", "new_path", "status"):
        checks.expect(isinstance(entry.get(key), str), f"{where}: entry without a text {key}")
    checks.expect(entry.get("status") in STATUSES, f"{where}: status {entry.get('status')!r}")


def load_journal(folder, cli, checks):
    """The runs of the folder's history files, read strictly here and by the CLI, or None."""
    runs = []
    for path in sorted(folder.iterdir()):
        name = path.name
        if not (name == "rollback.vesk" or (name.startswith("rollback-") and name.endswith(".vesk"))):
            continue
        try:
            document = json.loads(path.read_text(encoding="utf-8"))
        except (ValueError, UnicodeDecodeError) as e:
            checks.expect(False, f"{path}: torn journal: {e}")
            return None
        file_runs = document.get("runs") if name == "rollback.vesk" else [document]
        if not checks.expect(isinstance(file_runs, list), f"{path}: no runs array"):
            return None
        for run in file_runs:
            checks.expect(isinstance(run.get("created_utc"), str), f"{path}: run without created_utc")
            entries = run.get("entries")
            if not checks.expect(isinstance(entries, list), f"{path}: run without entries"):
                return None
            for entry in entries:
                check_entry(entry, str(path), checks)
        runs.extend(file_runs)
    result = cli.run("history", folder)
    if not checks.expect(result.returncode == 0, f"vesk-cli history: {result.stdout}{result.stderr}"):
        return None
    shape = lambda rs: [[(e["original_path"], e["new_path"], e["status"]) for e in r["entries"]] for r in rs]
    checks.expect(shape(json.loads(result.stdout)["runs"]) == shape(runs), "vesk-cli history reads the journal differently")
    return runs


def stray_temporaries(folder):
    return sorted(p.name for p in folder.iterdir() if p.name.startswith(".rollback.vesk."))


def undo_everything(folder, cli, checks, after_killed_undo=False):
    """`vesk-cli undo FOLDER --to 0`; True when it succeeded (or, after a killed undo that had
    already finished, said that nothing is left to undo)."""
    result = cli.run("undo", folder, "--to", 0)
    if result.returncode != 0 and after_killed_undo and "nothing to undo" in result.stdout:
        return True
    return checks.expect(result.returncode == 0, f"undo --to 0 exit {result.returncode}: {result.stdout[:400]}")


def check_all_undone(folder, cli, checks):
    history = cli.run("history", folder)
    if not checks.expect(history.returncode == 0, "history after undo"):
        return
    for r, run in enumerate(json.loads(history.stdout)["runs"]):
        left = [e for e in run["entries"] if e["status"] in ("Done", "Planned")]
        checks.expect(not left, f"run {r}: {len(left)} entries still Done or Planned after undo: "
                      + ", ".join(f"{e['new_path']} {e['status']} {e.get('error')}" for e in left[:3]))


def check_original_names(root, expected, checks):
    """Every file back under its name before the first run, with its content; nothing else."""
    after = set(media_files(root))
    missing = [p for p in expected if p not in after]
    extra = sorted(after - set(expected))
    checks.expect(not missing, f"after undo: {len(missing)} original names missing, e.g. {missing[:2]}")
    checks.expect(not extra, f"after undo: {len(extra)} files under other names, e.g. {extra[:2]}")
    for path, h in expected.items():
        if path in after and digest(path) != h:
            checks.expect(False, f"after undo: {path} changed")


# ---- rename phase -------------------------------------------------------------------------

def rename_attempt(n, args, cli, media, work, rng, stats):
    checks = Checks()
    root = work / f"rename{n:02d}"
    shutil.rmtree(root, ignore_errors=True)
    journal = root / "rollback.vesk"

    first_folders = max(1, args.files // 40)  # run 0 renames a tenth of the files
    lay_out_rename_tree(media, root, "done", first_folders)
    before_first = digests(media_files(root))
    result = cli.run("rename", root)
    if not checks.expect(result.returncode == 0, f"first run: {result.stdout[:400]}{result.stderr[:400]}"):
        return checks, "first run failed"
    first_run = json.loads(journal.read_text())["runs"][0]
    original_of = {e["new_path"]: e["original_path"] for e in first_run["entries"]}

    lay_out_rename_tree(media, root, "new", args.files // 4 - first_folders)
    files_before = media_files(root)
    hashes = digests(files_before)
    originals = {original_of.get(p, p): h for p, h in hashes.items()}
    plan = json.loads(cli.run("plan", root).stdout)["plan"]
    moving = [item["target"] for item in plan if item["source"] != item["target"]]

    started = time.monotonic()
    process = cli.spawn("rename", root)
    # Most kills land inside the file operations, right after a randomly chosen file has been
    # moved (its planned name appears); some at any moment; some around the final save.
    mode = rng.choice(["anywhere"] + ["operations"] * 6 + ["end"])
    timing = stats["timing"]
    if mode == "anywhere":
        time.sleep(rng.uniform(0, timing["total"] * 1.05))
    elif mode == "operations":
        target = rng.choice(moving)
        wait_until(lambda: os.path.exists(target), process, step=0.00002)
    else:
        wait_until(lambda: os.path.exists(moving[-1]), process, step=0.00002)
        time.sleep(rng.uniform(0, (timing["end"] - timing["last"]) * 0.8))
    killed = kill(process)
    elapsed = time.monotonic() - started

    runs = load_journal(root, cli, checks)
    if runs is None:
        return checks, "journal unreadable"
    checks.expect(len(runs) in (1, 2), f"{len(runs)} runs")
    checks.expect(all(e["status"] == "Done" for e in runs[0]["entries"]), "run 0 not all Done")

    on_disk = media_files(root)
    checks.expect(len(on_disk) == len(files_before), f"{len(on_disk)} files on disk, {len(files_before)} before")
    present = set(on_disk)
    outcome = "before the run was recorded"
    if len(runs) == 2:
        entries = runs[1]["entries"]
        checks.expect(len(entries) == len(files_before), f"run 1 has {len(entries)} entries")
        moved = 0
        for e in entries:
            old, new = e["original_path"], e["new_path"]
            at_old, at_new = old in present, new in present
            if old == new:
                checks.expect(at_old, f"missing {old}")
                continue
            checks.expect(at_old != at_new, f"{old}: at original {at_old}, at planned {at_new}")
            moved += at_new
            if at_new:
                checks.expect(digest(new) == hashes[old], f"{new}: content differs from {old}")
            if e["status"] == "Done":
                checks.expect(at_new, f"Done but missing: {new}")
        statuses = {e["status"] for e in entries}
        to_move = sum(e["original_path"] != e["new_path"] for e in entries)
        if statuses == {"Planned"}:
            outcome = "mid-run" if 0 < moved < to_move else ("all moved but not saved" if moved else "recorded, none moved")
        else:
            outcome = "finished"
        stats["moved_when_killed"] = stats.get("moved_when_killed", []) + [(moved, to_move)]
    if not killed:
        outcome = "finished"
    strays = stray_temporaries(root)
    if strays:
        stats["stray_temporaries"] = stats.get("stray_temporaries", 0) + len(strays)
    if undo_everything(root, cli, checks):
        check_all_undone(root, cli, checks)
    check_original_names(root, originals, checks)
    checks.expect(not stray_temporaries(root), f"temporaries left after undo: {stray_temporaries(root)}")
    if not args.keep:
        shutil.rmtree(root, ignore_errors=True)
    return checks, f"{mode}, killed after {elapsed:.3f}s: {outcome}" + (f", {len(strays)} stray temporary" if strays else "")


def calibrate(args, cli, media, work, stats):
    """One whole run, to learn when the journal is written, when the first and the last file
    are moved and when the process ends (seconds from its start)."""
    root = work / "calibrate"
    shutil.rmtree(root, ignore_errors=True)
    lay_out_rename_tree(media, root, "new", args.files // 4)
    journal = root / "rollback.vesk"
    started = time.monotonic()
    process = cli.spawn("rename", root)
    wait_until(lambda: journal.exists(), process, limit=120)
    recorded = time.monotonic() - started
    entries = json.loads(journal.read_text())["runs"][-1]["entries"]
    wait_until(lambda: os.path.exists(entries[0]["new_path"]), process)
    first = time.monotonic() - started
    wait_until(lambda: os.path.exists(entries[-1]["new_path"]), process)
    last = time.monotonic() - started
    process.wait()
    end = time.monotonic() - started
    stats["timing"] = {"total": end, "first": first - recorded, "last": last - recorded, "end": end - recorded}
    shutil.rmtree(root, ignore_errors=True)
    print(f"calibration: {args.files} files; journal written at {recorded:.3f}s, first file moved at "
          f"{first:.3f}s, last at {last:.3f}s, process ended at {end:.3f}s", flush=True)


# ---- undo phase ---------------------------------------------------------------------------

def completed_runs(args, cli, media, root, checks):
    """A tree renamed by three completed runs (a tenth of it by the first, all of it by the
    second and again by the third); the content of every file keyed by its name before the
    first run, or None."""
    first_folders = max(1, args.files // 40)
    lay_out_rename_tree(media, root, "done", first_folders)
    before_first = digests(media_files(root))
    result = cli.run("rename", root)
    if not checks.expect(result.returncode == 0, f"first run: {result.stdout[:400]}{result.stderr[:400]}"):
        return None
    renamed_by_first = {e["new_path"] for e in json.loads((root / "rollback.vesk").read_text())["runs"][0]["entries"]}
    lay_out_rename_tree(media, root, "new", args.files // 4 - first_folders)
    originals = dict(before_first)
    for p, h in digests(media_files(root)).items():
        if p not in originals and p not in renamed_by_first:
            originals[p] = h
    for extra in ([], ["--mode", "variables", "--pattern", "SOAK3_{track}"]):
        result = cli.run("rename", *extra, root)
        if not checks.expect(result.returncode == 0, f"later run: {result.stdout[:400]}{result.stderr[:400]}"):
            return None
    return originals


def names_per_file(runs):
    """Every name each file may have had, keyed by its name after the last run."""
    names_of = {}
    for e in runs[-1]["entries"]:
        names_of[e["new_path"]] = {e["original_path"], e["new_path"]}
    for run in reversed(runs[:-1]):
        back = {e["new_path"]: e["original_path"] for e in run["entries"]}
        for names in names_of.values():
            names |= {back[x] for x in list(names) if x in back}
    return names_of


def killed_undo(cli, root, point, stats, rng):
    started = time.monotonic()
    process = cli.spawn("undo", root, "--to", point)
    time.sleep(rng.uniform(0, stats["undo_time"] * 1.1))
    killed = kill(process)
    return killed, time.monotonic() - started


def undo_attempt(n, args, cli, media, work, rng, stats):
    checks = Checks()
    root = work / f"undo{n:02d}"
    shutil.rmtree(root, ignore_errors=True)
    originals = completed_runs(args, cli, media, root, checks)
    if originals is None:
        return checks, "runs failed"
    runs = json.loads((root / "rollback.vesk").read_text())["runs"]
    names_of = names_per_file(runs)

    kills = [killed_undo(cli, root, 0, stats, rng)]
    if rng.random() < 0.5:
        kills.append(killed_undo(cli, root, rng.randrange(len(runs)), stats, rng))

    if load_journal(root, cli, checks) is None:
        return checks, "journal unreadable"
    present = set(media_files(root))
    checks.expect(len(present) == len(names_of), f"{len(present)} files after the killed undos, {len(names_of)} before")
    restored = 0
    for final, names in names_of.items():
        here = names & present
        checks.expect(len(here) == 1, f"{final}: found under {len(here)} of its names")
        restored += bool(here & set(originals))
    if undo_everything(root, cli, checks, after_killed_undo=True):
        check_all_undone(root, cli, checks)
    check_original_names(root, originals, checks)
    checks.expect(not stray_temporaries(root), f"temporaries left after undo: {stray_temporaries(root)}")
    if not args.keep:
        shutil.rmtree(root, ignore_errors=True)
    states = ["finished" if not killed else f"killed after {elapsed:.3f}s" for killed, elapsed in kills]
    stats.setdefault("undo_restored_when_killed", []).append((restored, len(names_of)))
    stats["undo_second_kills"] = stats.get("undo_second_kills", 0) + (len(kills) > 1 and kills[1][0])
    return checks, f"{', then '.join(states)}: {restored}/{len(names_of)} files back before the last undo"


def calibrate_undo(args, cli, media, work, stats):
    checks = Checks()
    root = work / "calibrate-undo"
    shutil.rmtree(root, ignore_errors=True)
    completed_runs(args, cli, media, root, checks)
    started = time.monotonic()
    cli.run("undo", root, "--to", 0)
    stats["undo_time"] = time.monotonic() - started
    shutil.rmtree(root, ignore_errors=True)
    print(f"calibration: undo of the three runs took {stats['undo_time']:.3f}s", flush=True)


# ---- copy phase ---------------------------------------------------------------------------

def copy_progress(pid, target, source, dest):
    """Bytes written so far of the copy of source: the target's size, or while the copy is an
    unnamed file in dest (O_TMPFILE), that file's size through the copying process's fd."""
    try:
        return os.path.getsize(target)
    except FileNotFoundError:
        pass
    fds = f"/proc/{pid}/fd"
    try:
        links = {fd: os.readlink(f"{fds}/{fd}") for fd in os.listdir(fds)}
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        return 0
    if source not in links.values():
        return 0
    for fd, link in links.items():
        if link.startswith(str(dest) + "/#") and link.endswith("(deleted)"):
            try:
                return os.stat(f"{fds}/{fd}").st_size
            except (FileNotFoundError, ProcessLookupError):
                return 0
    return 0


def copy_attempt(n, args, cli, media, work, rng, stats):
    checks = Checks()
    base = work / f"copy{n:02d}"
    shutil.rmtree(base, ignore_errors=True)
    dest, first_src, src = base / "dest", base / "first", base / "src"
    dest.mkdir(parents=True)
    shutil.copytree(media / "copy_first", first_src)
    result = cli.run("rename", "--dest", dest, "--operation", "copy", first_src)
    if not checks.expect(result.returncode == 0, f"first copy: {result.stdout[:400]}{result.stderr[:400]}"):
        return checks, "first copy failed"
    first_run = json.loads((dest / "rollback.vesk").read_text())["runs"][0]

    shutil.copytree(media / "copy_small", src / "small")
    shutil.copytree(media / "large", src / "large")
    sources = media_files(src)
    hashes = digests(sources)
    sizes = {p: os.path.getsize(p) for p in sources}
    large = {p for p in sources if sizes[p] > 16 << 20}
    journal = dest / "rollback.vesk"
    journal_inode = inode(journal)

    process = cli.spawn("rename", "--dest", dest, "--operation", "copy", src)
    mid_file = False
    if wait_until(lambda: inode(journal) != journal_inode, process, limit=60):
        try:
            run = json.loads(journal.read_text())["runs"][-1]
            targets = [e["new_path"] for e in run["entries"] if e["original_path"] in large]
        except (ValueError, KeyError, IndexError):
            targets = []
        # Wait until the copy of one chosen large file is partly written, then kill at a random
        # point of it. The copy may be an unnamed file (seen among the process's open files)
        # that gets its name only when complete, or the target itself.
        target = rng.choice(targets) if targets else None
        source_of = {e["new_path"]: e["original_path"] for e in run["entries"]} if targets else {}

        def partly_written():
            return 0 < copy_progress(process.pid, target, source_of[target], dest) < sizes[source_of[target]]

        if target and wait_until(partly_written, process, limit=60, step=0.00005):
            time.sleep(rng.uniform(0, 0.01))
            mid_file = copy_progress(process.pid, target, source_of[target], dest) < sizes[source_of[target]]
    killed = kill(process)
    runs = load_journal(dest, cli, checks)
    if runs is None:
        return checks, "journal unreadable"
    checks.expect(len(runs) in (1, 2), f"{len(runs)} runs")
    checks.expect(all(e["status"] == "Done" for e in runs[0]["entries"]), "run 0 not all Done")
    checks.expect(digests(media_files(src)) == hashes, "a source changed")
    # A killed run may leave its lock file and its journal reservation, which the next run or
    # undo removes; nothing else.
    strays = [p.name for p in dest.iterdir()
              if p.suffix != ".mxf" and p.name != "rollback.vesk" and not p.name.startswith(".rollback.vesk.")]
    checks.expect(not strays, f"left in the destination: {strays}")
    partial_left = 0
    done = 0
    complete_found = 0
    if len(runs) == 2:
        for e in runs[1]["entries"]:
            old, new = e["original_path"], e["new_path"]
            exists = os.path.exists(new)
            complete = exists and os.path.getsize(new) == sizes[old] and digest(new) == hashes[old]
            stats["copy_entries_examined"] = stats.get("copy_entries_examined", 0) + 1
            complete_found += complete
            if e["status"] == "Done":
                done += 1
                checks.expect(complete, f"Done but {'partial' if exists else 'missing'}: {new}")
            elif exists and not complete:
                # Still Planned: the run was killed before it saved. A copy is written under a
                # hidden or unnamed file and gets its media name only once complete.
                partial_left += 1
                checks.expect(False, f"{e['status']} with a partial copy under its name: {new} "
                                     f"({os.path.getsize(new)} of {sizes[old]} bytes)")
    stats["partial_left"] = stats.get("partial_left", 0) + partial_left
    stats["copies_complete_when_killed"] = stats.get("copies_complete_when_killed", 0) + complete_found
    stats["copy_mid_file"] = stats.get("copy_mid_file", 0) + (1 if mid_file else 0)

    if undo_everything(dest, cli, checks):
        check_all_undone(dest, cli, checks)
    left = media_files(dest)
    checks.expect(not left, f"{len(left)} copies left in the destination after undo, e.g. {left[:2]}")
    for e in first_run["entries"]:
        checks.expect(os.path.exists(e["original_path"]), f"source of run 0 gone: {e['original_path']}")
    checks.expect(digests(media_files(src)) == hashes, "a source changed by the undo")
    checks.expect(not stray_temporaries(dest), f"temporaries left after undo: {stray_temporaries(dest)}")
    if not args.keep:
        shutil.rmtree(base, ignore_errors=True)
    state = "finished" if not killed else ("mid-file" if mid_file else "between files")
    return checks, f"killed {state}: {done} Done, {complete_found} complete copies, {partial_left} partial targets left"


# ---- main ---------------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--kills", type=int, default=50)
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--undo-kills", type=int, default=50)
    parser.add_argument("--copy-kills", type=int, default=20)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--work", default=None, help="scratch folder (default: a new temporary one)")
    parser.add_argument("--keep", action="store_true", help="keep each attempt's folders")
    args = parser.parse_args()

    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 32)
    rng = random.Random(seed)
    work = Path(args.work or tempfile.mkdtemp(prefix="vesk-crash-soak-")).resolve()
    work.mkdir(parents=True, exist_ok=True)
    cli = Cli(Path(args.cli).resolve())
    print(f"seed {seed}, work folder {work}", flush=True)
    media = work / "media"
    make_media(media)

    stats = {}
    failed = 0
    outcomes = {}
    calibrate(args, cli, media, work, stats)
    for n in range(args.kills):
        checks, text = rename_attempt(n, args, cli, media, work, rng, stats)
        outcome = text.split(": ", 1)[-1].split(",")[0]
        outcomes[outcome] = outcomes.get(outcome, 0) + 1
        failed += bool(checks.failures)
        print(f"rename {n + 1}/{args.kills}: {text}" + ("" if not checks.failures else " FAILED"), flush=True)
        for f in checks.failures[:20]:
            print(f"    {f}", flush=True)
    undo_failed = 0
    if args.undo_kills:
        calibrate_undo(args, cli, media, work, stats)
    for n in range(args.undo_kills):
        checks, text = undo_attempt(n, args, cli, media, work, rng, stats)
        undo_failed += bool(checks.failures)
        print(f"undo {n + 1}/{args.undo_kills}: {text}" + ("" if not checks.failures else " FAILED"), flush=True)
        for f in checks.failures[:20]:
            print(f"    {f}", flush=True)
    copy_failed = 0
    for n in range(args.copy_kills):
        checks, text = copy_attempt(n, args, cli, media, work, rng, stats)
        copy_failed += bool(checks.failures)
        print(f"copy {n + 1}/{args.copy_kills}: {text}" + ("" if not checks.failures else " FAILED"), flush=True)
        for f in checks.failures[:20]:
            print(f"    {f}", flush=True)

    print("---")
    print(f"rename: {args.kills} kills of a {args.files}-file in-place rename; outcomes: "
          + ", ".join(f"{k} {v}" for k, v in sorted(outcomes.items())))
    mid = [m for m, total in stats.get("moved_when_killed", []) if 0 < m < total]
    if mid:
        print(f"rename: killed mid-run after {min(mid)} to {max(mid)} files moved")
    print(f"rename: {failed} attempts with a failed check; stray journal temporaries left by kills: "
          f"{stats.get('stray_temporaries', 0)}")
    partial = [r for r, total in stats.get("undo_restored_when_killed", []) if 0 < r < total]
    print(f"undo: {args.undo_kills} kills of `undo --to 0` over three runs, {stats.get('undo_second_kills', 0)} "
          f"followed by a second killed undo; {len(partial)} left files part-way back"
          + (f" ({min(partial)} to {max(partial)} files under their first names)" if partial else "")
          + f"; {undo_failed} attempts with a failed check")
    print(f"copy: {args.copy_kills} kills, {stats.get('copy_mid_file', 0)} while a file was partly written; "
          f"{stats.get('copy_entries_examined', 0)} entries of killed runs examined, "
          f"{stats.get('copies_complete_when_killed', 0)} complete copies found under their names; "
          f"{copy_failed} attempts with a failed check; partial targets left under their names: {stats.get('partial_left', 0)}")
    if not args.work and not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed or undo_failed or copy_failed else 0


if __name__ == "__main__":
    sys.exit(main())
