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

    def never_answers(self):
        d = self.device()
        return 'hangAfter' in d or d.get('scsiDefault') == 'hang'

    def first(self, key, test=lambda v: v not in ('-', 'absent', '')):
        for t, view in self.views:
            if test(view.get(key, '-')):
                return t, view[key]
        return None, None

    def known(self, key):
        for _, view in self.views:
            if view.get(key, '-') != '-':
                return view[key]
        return None


def parse_view(words):
    return dict(w.split('=', 1) for w in words if '=' in w)


def read_gadgets(header, named, fault_dir):
    gadgets = {}
    for line in header:
        w = line.split()
        if w[:1] == ['GADGET']:
            path = os.path.join(fault_dir, w[2] + '.json')
            with open(path, encoding='utf-8') as f:
                gadgets[int(w[1])] = Gadget(int(w[1]), w[2], json.load(f))
        elif w[:1] == ['BOUND']:
            gadgets[int(w[1])].bound = float(w[2])
        elif w[:1] in (['BEFORE-SCAN'], ['AFTER-SCAN']):
            view = parse_view(w[2:])
            g = gadgets[int(w[1])]
            if w[0] == 'BEFORE-SCAN':
                g.before = view
            else:
                g.after = view
        elif w[:1] == ['READ-AFTER']:
            g = gadgets[int(w[1])]
            g.read_after = (w[2], float(w[4]), float(w[6]), w[8])
    for line in named.get('watch', []):
        w = line.split()
        if w[:1] == ['VIEW']:
            gadgets[int(w[1])].views.append((float(w[2]), parse_view(w[3:])))
    pattern = re.compile(r'zentrova-gadget: ([\d.]+) #(\d+) cdb([0-9A-F ]*) len (\d+): (.*)')
    for index, g in gadgets.items():
        for line in named.get(f'gadget {index}', []):
            m = pattern.match(line)
            if m:
                g.commands.append((float(m[1]), int(m[2]), m[3].strip(), m[5]))
    return gadgets


def header_time(header, word):
    for line in header:
        w = line.split()
        if w[:1] == [word]:
            return float(w[1]), w[2:]
    return None, []


def kernel_lines(dmesg, g):
    """The kernel log lines of the gadget's USB device, SCSI host and disk."""
    marks = []
    bus = g.known('bus')
    host = g.known('host')
    sd = g.known('sd')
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


def zentrova_commands(result, g):
    """Zentrova's command records of the gadget's drive, and its letter."""
    if not result:
        return None, []
    vid, pid = g.usb_id()
    for row in result.get('table', {}).values():
        if row[1].upper() == vid and row[2].upper() == pid:
            letter = row[0][:1]
            return letter, [c for c in result.get('commands', []) if c.get('drive') == letter]
    return None, []


def holds(gadgets, scan_start, scan_end):
    """How long each gadget's commands held the scan: from its first command
    after the scan started to the next command of another gadget, or the
    scan's end (the scan visits one drive after another)."""
    arrivals = sorted((t, g.index) for g in gadgets.values() for t, *_ in g.commands
                      if scan_start <= t <= scan_end)
    spans = {}
    for i, (t, index) in enumerate(arrivals):
        if index in spans:
            continue
        later = [u for u, other in arrivals[i:] if other != index]
        spans[index] = (t, (later[0] if later else scan_end) - t)
    return spans


def recovery_times(g, scan_start, scan_end):
    """For each command the gadget never answered and that another command
    followed: the time from it to the next one, less Zentrova's time-out:
    what the kernel's recovery (abort, reset) added."""
    in_scan = [c for c in g.commands if scan_start <= c[0] <= scan_end]
    out = []
    for (t, _, _, outcome), (u, *_) in zip(in_scan, in_scan[1:]):
        if outcome.startswith('never answered'):
            out.append(u - t - COMMAND_TIMEOUT)
    return out


def fmt(t, zero=None):
    if t is None:
        return 'never'
    return f'{t - zero:.1f} s' if zero is not None else f'{t:.1f} s'


def report(gadgets, header, named):
    scan_start, _ = header_time(header, 'SCAN-START')
    scan_end, end_words = header_time(header, 'SCAN-END')
    settled, settled_words = header_time(header, 'SETTLED')
    dmesg = named.get('dmesg', [])
    try:
        result = json.loads('\n'.join(named.get('zentrova json', [])))
    except json.JSONDecodeError:
        result = None
    status = end_words[0] if end_words else '?'
    print(f'fault boot: kernel settled at {fmt(settled)} ({" ".join(settled_words)} gadgets); '
          f'zentrova --json ran {fmt(scan_end, scan_start)} (exit {status}'
          f'{", cut off by its bound" if status == "124" else ""})')
    if result is None:
        print('  zentrova gave no JSON')
    elapsed_by_drive = (result or {}).get('elapsedMs', {})

    recoveries = [r for g in gadgets.values() for r in recovery_times(g, scan_start, scan_end)]
    recovery = max(recoveries) if recoveries else 0.0
    if recoveries:
        print(f"Linux's recovery after a time-out (abort, USB reset), to the next command: "
              f'median {statistics.median(recoveries):.1f} s, max {recovery:.1f} s '
              f'over {len(recoveries)} time-outs')
    budget = COMMAND_TIMEOUT + recovery + 2.0
    spans = holds(gadgets, scan_start, scan_end)
    breaches = []
    for g in sorted(gadgets.values(), key=lambda g: g.index):
        vid, pid = g.usb_id()
        print(f'\n== {g.name} ({vid}:{pid}; {g.fault()})')
        t_sg, sg = g.first('sg')
        t_sd, sd = g.first('sd')
        t_part, _ = g.first('part')
        t_gone, _ = g.first('usb', lambda v: v == 'absent')
        print(f'  kernel: bound {fmt(g.bound)}; {sg or "no sg node"} at {fmt(t_sg, g.bound)}, '
              f'{sd or "no disk"} at {fmt(t_sd, g.bound)}, partition at {fmt(t_part, g.bound)}'
              f'{"; left the bus at " + fmt(t_gone, g.bound) if t_gone else ""} (after binding)')
        for when, view in (('before', g.before), ('after', g.after)):
            print(f'  {when} the scan: ' + ' '.join(f'{k}={view.get(k, "-")}'
                                                      for k in ('usb', 'sg', 'sd', 'state', 'size')))
        lines = kernel_lines(dmesg, g)
        resets = sum('reset' in line and 'USB device' in line for line in lines)
        aborts = sum('abort' in line for line in lines)
        offline = sum('offline' in line for line in lines)
        print(f'  kernel log: {len(lines)} lines, {resets} USB resets, {aborts} abort lines, '
              f'{offline} offline lines')
        for line in lines[:40]:
            print(f'    {line}')
        if len(lines) > 40:
            print(f'    ... {len(lines) - 40} more')
        kernel_cmds = [c for c in g.commands if scan_start is None or c[0] < scan_start]
        print(f'  gadget: {len(kernel_cmds)} command blocks before the scan, '
              f'{sum(c[3].startswith("never") for c in kernel_cmds)} never answered')
        letter, records = zentrova_commands(result, g)
        scan_cmds = [c for c in g.commands if scan_start and scan_start <= c[0] <= scan_end]
        if letter is None:
            print('  zentrova: no drive of this device in its table')
        else:
            reasons = {}
            for r in records:
                key = r['result'] + ('/' + r['reason'] if 'reason' in r else '')
                reasons[key] = reasons.get(key, 0) + 1
            print(f'  zentrova: drive {letter}, {len(records)} commands: '
                  + ', '.join(f'{n} {k}' for k, n in sorted(reasons.items())))
            if letter in elapsed_by_drive:
                print(f'  zentrova elapsedMs of the drive: {elapsed_by_drive[letter]}')
            timed = [r['elapsedMs'] for r in records if 'elapsedMs' in r]
            if timed:
                print('  elapsedMs per command: ' + ' '.join(str(t) for t in timed))
        if scan_cmds:
            gaps = [u[0] - t[0] for t, u in zip(scan_cmds, scan_cmds[1:])]
            print(f'  gadget during the scan: {len(scan_cmds)} command blocks, '
                  f'{sum(c[3].startswith("never") for c in scan_cmds)} never answered; '
                  'seconds to the next block: ' + ' '.join(f'{x:.1f}' for x in gaps))
        if g.read_after:
            node, t0, t1, st = g.read_after
            print(f'  a read of /dev/{node} after the scan: status {st} after {t1 - t0:.1f} s')
        start, held = spans.get(g.index, (None, 0.0))
        verdict = ''
        if g.never_answers():
            ok = held <= budget
            verdict = (f'; budget {budget:.1f} s (one time-out + recovery): '
                       f'{"within" if ok else "OVER"}')
            if held > GROSS_BREACH * budget:
                breaches.append(g.name)
                verdict += ' (gross breach)'
        print(f'  the scan spent {held:.1f} s on it{verdict}')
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
    gadgets = read_gadgets(header, named, fault_dir)
    breaches = report(gadgets, header, named)
    if breaches:
        print(f'\nfault boot: gross breach of the scan budget on {", ".join(breaches)}')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
