#!/usr/bin/env python3
"""What Linux and Zentrova did with each fault gadget of the fault boot.

Reads the serial log of the fault boot (scripts/test-vm, tests/vm/fault-init)
and prints, for each gadget: the kernel's device nodes and when they came,
the SCSI device's state before and after the scan, the kernel log lines of
its USB device, SCSI host and disk, what each of Zentrova's commands got
and how long it held the scan, and a time budget check: a device that never
answers must cost the scan at most one time-out plus the kernel's recovery.

Exits 1 only on a gross breach of that budget (more than three time-outs'
worth on one device) or when the guest gave no result.

Usage: fault_report.py FAULTS_LOG [FAULT_DIR]
"""

import json
import os
import re
import statistics
import sys

# Zentrova's time-out of a vendor command, seconds.
COMMAND_TIMEOUT = 10.0
# A device costing the scan more than this many budgets fails the run.
GROSS_BREACH = 3.0
# The gaps between command blocks printed per gadget.
MAX_STEPS = 40


def sections(log_text):
    """The fault boot's lines between its markers: the header lines, and
    each '--- NAME' section's lines by name."""
    lines = log_text.replace('\r', '').split('\n')
    try:
        begin = lines.index('ZENTROVA-FAULT-BEGIN')
        end = lines.index('ZENTROVA-FAULT-END')
    except ValueError:
        return None, None
    header, named, current = [], {}, None
    for line in lines[begin + 1:end]:
        if line.startswith('--- '):
            current = line[4:]
            named[current] = []
        elif current is None:
            header.append(line)
        else:
            named[current].append(line)
    return header, named


class Gadget:
    def __init__(self, index, name, machine):
        self.index = index
        self.name = name
        self.machine = machine
        self.bound = None
        self.views = []  # (time, {usb, sg, sd, state, size, part, bus, host})
        self.before = {}
        self.after = {}
        self.read_after = None
        self.commands = []  # the gadget's log: (time, number, cdb, outcome)

    def usb_id(self):
        port = self.machine['usb']['hostControllers'][0]['rootHub']['ports'][0]['device']
        d = port['descriptor']
        return d['idVendor'][2:].upper(), d['idProduct'][2:].upper()

    def device(self):
        return self.machine['devices'][self.machine['drives'][0]['device']]

    def fault(self):
        d = self.device()
        keys = ('hangAfter', 'vanishAfter', 'latencyMs', 'scsiDefault')
        return ', '.join(f'{k} {json.dumps(d[k])}' for k in keys if k in d)

    def budgeted(self):
        """Whether the scan must end within one time-out on it: a device that
        never answers a command, or none of Zentrova's."""
        d = self.device()
        return d.get('hangAfter') == 0 or d.get('scsiDefault') == 'hang'

    def first(self, key, test=lambda v: v not in ('-', 'absent', '')):
        for t, view in self.views:
            if test(view.get(key, '-')):
                return t, view[key]
        return None, None

    def left_bus(self):
        """When the USB device went away after it had come, or None."""
        seen = False
        for t, view in self.views:
            seen = seen or view.get('usb') == 'present'
            if seen and view.get('usb') == 'absent':
                return t
        return None

    def known(self, key):
        for _, view in self.views:
            if view.get(key, '-') != '-':
                return view[key]
        return None

    def blocks(self, since, until):
        return [c for c in self.commands if since <= c[0] <= until]


class Scan:
    def __init__(self, number):
        self.number = number
        self.start = None
        self.end = None
        self.status = '?'
        self.result = None


def parse_view(words):
    return dict(w.split('=', 1) for w in words if '=' in w)


def read_boot(header, named, fault_dir):
    gadgets, scans, notes = {}, {}, []
    for line in header:
        w = line.split()
        if not w:
            continue
        if w[0] == 'GADGET':
            with open(os.path.join(fault_dir, w[2] + '.json'), encoding='utf-8') as f:
                gadgets[int(w[1])] = Gadget(int(w[1]), w[2], json.load(f))
        elif w[0] == 'BOUND':
            gadgets[int(w[1])].bound = float(w[2])
        elif w[0] == 'BEFORE-SCAN':
            gadgets[int(w[1])].before = parse_view(w[2:])
        elif w[0] == 'AFTER-SCAN':
            gadgets[int(w[1])].after = parse_view(w[2:])
        elif w[0] == 'READ-AFTER':
            gadgets[int(w[1])].read_after = (w[2], float(w[4]), float(w[6]), w[8])
        elif w[0] == 'SCAN-START':
            scans.setdefault(int(w[1]), Scan(int(w[1]))).start = float(w[2])
        elif w[0] == 'SCAN-END':
            scan = scans.setdefault(int(w[1]), Scan(int(w[1])))
            scan.end, scan.status = float(w[2]), w[3]
        elif w[0] in ('SETTLED', 'UNPLUGGED'):
            notes.append(line)
    for line in named.get('watch', []):
        w = line.split()
        if w[:1] == ['VIEW']:
            gadgets[int(w[1])].views.append((float(w[2]), parse_view(w[3:])))
    pattern = re.compile(r'zentrova-gadget: ([\d.]+) #(\d+) cdb([0-9A-F ]*) len (\d+): (.*)')
    for index, g in gadgets.items():
        for line in named.get(f'gadget {index}', []):
            m = pattern.search(line)
            if m:
                g.commands.append((float(m[1]), int(m[2]), m[3].strip(), m[5]))
    for number, scan in scans.items():
        try:
            scan.result = json.loads('\n'.join(named.get(f'zentrova json {number}', [])))
        except json.JSONDecodeError:
            scan.result = None
    return gadgets, scans, notes


def kernel_lines(dmesg, g):
    """The kernel log lines of the gadget's USB device, SCSI host and disk."""
    marks = []
    bus, host, sd = g.known('bus'), g.known('host'), g.known('sd')
    if bus:
        marks.append(f'usb {bus[3:]}-1')
    if host:
        h = host[4:]
        marks += [f'scsi {h}:0:0:0', f'sd {h}:0:0:0', f'scsi {host}', f'{h}:0:0:0:']
    if sd:
        marks += [f'[{sd}]', f' {sd}:']
    return [line for line in dmesg if any(m in line for m in marks)]


def kernel_time(line):
    m = re.match(r'\[\s*([\d.]+)\]', line)
    return float(m[1]) if m else None


def abort_times(lines):
    """Seconds from each 'abort scheduled' to its 'finish aborted command':
    the SCSI error handler's abort, with usb-storage's USB reset in it."""
    out, scheduled = [], None
    for line in lines:
        if 'abort scheduled' in line:
            scheduled = kernel_time(line)
        elif 'finish aborted command' in line and scheduled is not None:
            out.append(kernel_time(line) - scheduled)
            scheduled = None
    return out


def drive_of(scans, g):
    """The scan that saw the gadget's drive, its letter and its records."""
    vid, pid = g.usb_id()
    for scan in sorted(scans.values(), key=lambda s: s.number):
        for row in (scan.result or {}).get('table', {}).values():
            if row[1].upper() == vid and row[2].upper() == pid:
                letter = row[0][:1]
                records = [c for c in scan.result.get('commands', []) if c.get('drive') == letter]
                return scan, letter, records
    return None, None, []


def never(block):
    return block[3].startswith('never')


def gap_recoveries(g, since, until):
    """For each block the gadget never answered that another followed: the
    time to the next one, less Zentrova's time-out."""
    blocks = g.blocks(since, until)
    return [u[0] - t[0] - COMMAND_TIMEOUT for t, u in zip(blocks, blocks[1:]) if never(t)]


def held(g, scan, recovery):
    """How long the scan held the gadget: from its first command block in
    the scan to its last, plus a time-out and the recovery when that one
    was never answered."""
    blocks = g.blocks(scan.start, scan.end)
    if not blocks:
        return 0.0
    tail = COMMAND_TIMEOUT + recovery if never(blocks[-1]) else 0.0
    return min(blocks[-1][0] + tail, scan.end) - blocks[0][0]


def fmt(t, zero=None):
    if t is None:
        return 'never'
    return f'{t - zero:.1f} s' if zero is not None else f'{t:.1f} s'


def print_kernel(g, dmesg):
    t_sg, sg = g.first('sg')
    t_sd, sd = g.first('sd')
    t_part, _ = g.first('part')
    t_gone = g.left_bus()
    print(f'  kernel, from binding: {sg or "no sg node"} at {fmt(t_sg, g.bound)}, '
          f'{sd or "no disk"} at {fmt(t_sd, g.bound)}, partition at {fmt(t_part, g.bound)}'
          f'{", off the bus at " + fmt(t_gone, g.bound) if t_gone else ""}')
    for when, view in (('before', g.before), ('after', g.after)):
        if view:
            print(f'  {when} its scan: ' + ' '.join(
                f'{k}={view.get(k, "-")}' for k in ('usb', 'sg', 'sd', 'state', 'size')))
    lines = kernel_lines(dmesg, g)
    resets = sum('reset' in line and 'USB device' in line for line in lines)
    aborts = abort_times(lines)
    offline = sum('offline' in line for line in lines)
    gone = sum('disconnect' in line for line in lines)
    print(f'  kernel log: {len(lines)} lines; {len(aborts)} aborts'
          f'{" (%.2f s to %.2f s each)" % (min(aborts), max(aborts)) if aborts else ""}, '
          f'{resets} USB resets, {offline} offline, {gone} disconnects')
    shown = [line for line in lines if not re.search(r'tag#\d+ (aborting command|finish aborted)',
                                                     line)]
    for line in shown[:24]:
        print(f'    {line}')
    if len(shown) > 24:
        print(f'    ... {len(shown) - 24} more')
    return aborts


def report(gadgets, scans, notes, named):
    dmesg = named.get('dmesg', [])
    for note in notes:
        print(f'fault boot: {note}')
    for scan in sorted(scans.values(), key=lambda s: s.number):
        print(f'fault boot: scan {scan.number}: zentrova --json ran {fmt(scan.end, scan.start)} '
              f'(exit {scan.status}{", cut off by its bound" if scan.status == "124" else ""}'
              f'{", no JSON" if scan.result is None else ""})')
    aborts = [a for g in gadgets.values() for a in abort_times(kernel_lines(dmesg, g))]
    # Only the gaps after Zentrova's own time-outs: the kernel's commands
    # around an open wait 30 s for a device that never answers.
    gaps = [r for g in gadgets.values() for s in scans.values() if s.end
            for r in gap_recoveries(g, s.start, s.end) if r < COMMAND_TIMEOUT / 2]
    if aborts:
        print(f"Linux's recovery from a time-out (abort with USB reset): median "
              f'{statistics.median(aborts):.2f} s, max {max(aborts):.2f} s over {len(aborts)}')
    if gaps:
        print(f"from a {COMMAND_TIMEOUT:.0f} s time-out of Zentrova's to its next command: median "
              f'{statistics.median(gaps) + COMMAND_TIMEOUT:.1f} s, max '
              f'{max(gaps) + COMMAND_TIMEOUT:.1f} s over {len(gaps)}')
    recovery = max(aborts + gaps + [0.0])
    budget = COMMAND_TIMEOUT + recovery + 2.0
    print(f'budget of a device that never answers: {budget:.1f} s '
          f'(one {COMMAND_TIMEOUT:.0f} s time-out, the recovery, 2 s to spare)')
    breaches = []
    for g in sorted(gadgets.values(), key=lambda g: g.index):
        vid, pid = g.usb_id()
        print(f'\n== {g.name} ({vid}:{pid}; {g.fault()}), bound at {fmt(g.bound)}')
        print_kernel(g, dmesg)
        scan, letter, records = drive_of(scans, g)
        first_scan = min((s.start for s in scans.values() if s.start), default=None)
        before = g.blocks(0, first_scan or float('inf'))
        print(f'  gadget before any scan: {len(before)} command blocks, '
              f'{sum(map(never, before))} never answered')
        if scan is None:
            print('  zentrova: no drive of this device in its table; the scan spent nothing on it')
            continue
        reasons = {}
        for r in records:
            key = r['result'] + ('/' + r['reason'] if 'reason' in r else '')
            reasons[key] = reasons.get(key, 0) + 1
        print(f'  zentrova (scan {scan.number}): drive {letter}, {len(records)} commands: '
              + ', '.join(f'{n} {k}' for k, n in sorted(reasons.items())))
        elapsed = (scan.result or {}).get('elapsedMs', {})
        if letter in elapsed:
            print(f'  zentrova elapsedMs of the drive: {elapsed[letter]}')
        timed = [str(r['elapsedMs']) for r in records if 'elapsedMs' in r]
        if timed:
            print('  elapsedMs per command: ' + ' '.join(timed))
        blocks = g.blocks(scan.start, scan.end)
        if blocks:
            steps = [f'#{t[1]} {u[0] - t[0]:.1f}{"!" if never(t) else ""}'
                     for t, u in zip(blocks, blocks[1:]) if u[0] - t[0] >= 1.0]
            shown = ', '.join(steps[:MAX_STEPS]) + (' ...' if len(steps) > MAX_STEPS else '')
            print(f'  gadget during the scan: {len(blocks)} command blocks (the kernel\'s own '
                  f'too), {sum(map(never, blocks))} never answered; the blocks the next came '
                  f'1 s or more after (! never answered): {shown or "none"}')
        if g.read_after:
            node, t0, t1, st = g.read_after
            print(f'  one read of /dev/{node} after the scan: '
                  f'{"ended with status " + st if st != "none" else "no end"} after {t1 - t0:.1f} s')
        spent = held(g, scan, recovery)
        verdict = ''
        if g.budgeted():
            verdict = f'; budget {budget:.1f} s: {"within" if spent <= budget else "OVER"}'
            if spent > GROSS_BREACH * budget:
                breaches.append(g.name)
                verdict += ' (gross breach)'
        print(f'  the scan spent {spent:.1f} s on it{verdict}')
    return breaches


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    fault_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), 'faults')
    with open(sys.argv[1], encoding='utf-8', errors='replace') as f:
        header, named = sections(f.read())
    if header is None:
        print('fault boot: the guest gave no result (no ZENTROVA-FAULT markers)')
        return 1
    gadgets, scans, notes = read_boot(header, named, fault_dir)
    breaches = report(gadgets, scans, notes, named)
    if breaches:
        print(f'\nfault boot: gross breach of the scan budget on {", ".join(breaches)}')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
