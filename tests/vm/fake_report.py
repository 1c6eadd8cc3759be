#!/usr/bin/env python3
"""The table of the counterfeit-disk boot (scripts/test-vm, tests/vm/fake-init).

Usage: fake_report.py GUEST_LOG EXPECTED_JSON

For each fake of tests/vm/fakes: the truth (tests/vm/fake-answers.txt),
f3probe's verdict, usable size and time, and Zentrova's verdict, usable
size, bytes written and time (`--verify-capacity --json`, its
capacityVerification object), each tool's writes as the gadget counted
them, and whether the gadget found every block back as it was after each.
Fails when Zentrova's verdict or usable size is wrong, when it did not put
every block back (its own `restored` or the gadget's count), or when
f3probe and Zentrova disagree on the usable size of a fake whose kind
f3probe's model covers (a wrap at a power of two, limbo, a genuine disk).
An f3probe run stopped at its bound is shown as such and compared with
nothing.
"""

import json
import re
import sys

MARK_BEGIN = "ZENTROVA-FAKE-BEGIN"
MARK_END = "ZENTROVA-FAKE-END"
# The exit statuses of a run that `timeout` stopped.
STOPPED = (124, 143)

F3_VERDICTS = [
    (re.compile(r"is the real thing"), "genuine"),
    (re.compile(r"counterfeit of type wraparound"), "wrap-around"),
    (re.compile(r"counterfeit of type chain"), "chain"),
    (re.compile(r"counterfeit of type limbo"), "limbo"),
    (re.compile(r"is damaged"), "damaged"),
]
F3_USABLE = re.compile(r"\*Usable\* size:.*\((\d+) blocks\)")
F3_BLOCK = re.compile(r"Physical block size:.*\(2\^(\d+) Bytes\)")
F3_TIME = re.compile(r"Probe time: (.*)")
RESTORED = re.compile(r"written (\d+) changed (\d+) first (\S+)")


class Run:
    def __init__(self):
        self.output = []
        self.status = None
        self.seconds = None
        self.restored = None  # (written, changed, first)


def parse(log_lines):
    """The fakes of the log (name -> {"disk", "blocks", "runs": {tool: Run}}),
    their order and the guest's peak memory line."""
    fakes, order, current, memory = {}, [], None, None
    inside = False
    for raw in log_lines:
        line = raw.rstrip("\r\n")
        if line.startswith(MARK_BEGIN):
            inside = True
            continue
        if line.startswith(MARK_END):
            break
        if not inside:
            continue
        words = line.split()
        if current is not None and not line.startswith("RUN-END "):
            current.output.append(line)
            continue
        if words and words[0] == "MEMORY":
            memory = " ".join(words[2:])
        elif len(words) >= 4 and words[0] == "FAKE":
            fakes[words[1]] = {"disk": words[2], "blocks": int(words[3]), "runs": {}}
            order.append(words[1])
        elif len(words) == 3 and words[0] == "RUN-BEGIN":
            current = Run()
            fakes.setdefault(words[2], {"disk": "-", "blocks": 0, "runs": {}})["runs"][words[1]] = current
        elif len(words) == 5 and words[0] == "RUN-END":
            current.status = int(words[3])
            current.seconds = float(words[4])
            current = None
        elif len(words) >= 3 and words[0] == "RESTORED":
            run = fakes.get(words[2], {}).get("runs", {}).get(words[1])
            match = RESTORED.search(line)
            if run and match:
                first = match.group(3)
                run.restored = tuple(int(g) for g in match.groups()[:2]) + (
                    None if first == "-" else int(first),)
    return fakes, order, memory


def find_key(value, key):
    """The first object named `key` anywhere in a JSON value."""
    if isinstance(value, dict):
        if key in value:
            return value[key]
        children = value.values()
    elif isinstance(value, list):
        children = value
    else:
        return None
    for child in children:
        found = find_key(child, key)
        if found is not None:
            return found
    return None


def zentrova_answer(run):
    if run is None:
        return None
    try:
        return find_key(json.loads("\n".join(run.output)), "capacityVerification")
    except ValueError:
        return None


def f3probe_answer(run):
    """f3probe's verdict, usable bytes and own probe time, from its output."""
    if run is None:
        return None
    text = "\n".join(run.output)
    verdict = next((v for pattern, v in F3_VERDICTS if pattern.search(text)), None)
    usable = F3_USABLE.search(text)
    block = F3_BLOCK.search(text)
    probe = F3_TIME.search(text)
    return {
        "verdict": verdict,
        "usableBytes": int(usable.group(1)) << int(block.group(1)) if usable and block else None,
        "probeTime": probe.group(1).strip() if probe else None,
    }


def gib(value):
    return "-" if value is None else "%.3f GiB" % (value / (1 << 30))


def mib(value):
    return "-" if value is None else "%.1f MiB" % (value / (1 << 20))


def secs(value):
    return "-" if value is None else "%.1f s" % value


def written_bytes(fake, tool, previous):
    """The bytes a tool wrote, as the gadget counted them (its blocks since
    the previous tool's count)."""
    run = fake["runs"].get(tool)
    if not run or not run.restored:
        return None
    before = previous.restored[0] if previous and previous.restored else 0
    return (run.restored[0] - before) * 512


def f3probe_cell(f, run):
    """f3probe's verdict and usable size, or that it was stopped."""
    if f.get("verdict"):
        return "%s %s" % (f["verdict"], gib(f.get("usableBytes")))
    if run and run.status in STOPPED:
        return "stopped at its bound"
    return "no answer (exit %s)" % (run.status if run else "-")


def check(name, fake, expected, problems, notes):
    """The row of one fake; problems found go to `problems`, remarks to
    `notes`."""
    z_run = fake["runs"].get("zentrova")
    f_run = fake["runs"].get("f3probe")
    z = zentrova_answer(z_run)
    f = f3probe_answer(f_run)
    fail = lambda text: problems.append("%s: %s" % (name, text))
    if fake["disk"] == "-":
        fail("the kernel made no disk of it")
    if z is None:
        fail("no capacityVerification from zentrova (exit %s)" % (z_run.status if z_run else "-"))
        z = {}
    if z and z.get("verdict") != expected["verdict"]:
        fail("zentrova says %s, the disk is %s" % (z.get("verdict"), expected["verdict"]))
    if z and z.get("usableBytes") != expected["usableBytes"]:
        fail("zentrova finds %s usable bytes, the disk has %d" % (z.get("usableBytes"), expected["usableBytes"]))
    if z and z.get("restored") is not True:
        fail("zentrova does not say it restored every block")
    if z_run and z_run.restored is None:
        fail("the gadget did not say whether the blocks are back after zentrova")
    elif z_run and z_run.restored[1] != 0:
        fail("after zentrova %d flash blocks do not hold what they held (the first is block %s)"
             % (z_run.restored[1], z_run.restored[2]))
    if expected.get("f3probeFits"):
        # The peer is judged only where it answers: under emulation it can
        # run out of its bound, or lose the disk (its own reset, or the
        # guest short of memory), and neither says anything of Zentrova.
        if f_run and f_run.status in STOPPED and (not f or f["usableBytes"] is None):
            notes.append("%s: f3probe did not finish within its bound, nothing to compare" % name)
        elif not f or f["usableBytes"] is None:
            notes.append("%s: f3probe gave no usable size (exit %s), nothing to compare"
                         % (name, f_run.status if f_run else "-"))
        elif z and f["usableBytes"] != z.get("usableBytes"):
            fail("f3probe finds %d usable bytes, zentrova %s" % (f["usableBytes"], z.get("usableBytes")))
    f = f or {}
    return [
        name,
        expected["truth"],
        f3probe_cell(f, f_run),
        "%s%s" % (mib(written_bytes(fake, "f3probe", z_run)),
                  "" if not f_run or f_run.restored is None or f_run.restored[1] == 0
                  else " (%d not back)" % f_run.restored[1]),
        "%s (own %s)" % (secs(f_run.seconds if f_run else None), f.get("probeTime") or "-"),
        "%s %s" % (z.get("verdict") or "-", gib(z.get("usableBytes"))),
        "%s / %s" % (mib(z.get("bytesWritten")), mib(written_bytes(fake, "zentrova", None))),
        "%s (own %s)" % (secs(z_run.seconds if z_run else None),
                         secs(z.get("seconds")) if z.get("seconds") is not None else "-"),
    ]


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], errors="replace") as f:
        fakes, order, memory = parse(f)
    with open(sys.argv[2]) as f:
        expected = json.load(f)
    problems, notes = [], []
    header = ["fake", "truth", "f3probe verdict / usable", "f3probe wrote", "f3probe time",
              "zentrova verdict / usable", "zentrova wrote (own / gadget)", "zentrova time"]
    rows = []
    for name in sorted(expected):
        if name not in fakes:
            problems.append("%s: not served in the guest" % name)
            continue
        rows.append(check(name, fakes[name], expected[name], problems, notes))
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(len(header))]
    print("counterfeit disks (bytes written as the gadget counted them; times measured in the"
          " guest, each tool's own in brackets):")
    for r in [header] + rows:
        print(("  " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths))).rstrip())
    if memory:
        print("the guest's peak: " + memory)
    for n in notes:
        print("note: " + n)
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
