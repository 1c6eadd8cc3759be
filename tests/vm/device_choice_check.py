#!/usr/bin/env python3
"""Each disk of the guest inspected alone: `zentrova --json /dev/X` must give
the rows of X's drives and no other (tests/vm/guest-init).

Reads the guest's serial log: each disk's run between
"ZENTROVA-DEVICE-BEGIN X" and "ZENTROVA-DEVICE-END STATUS", then
"ZENTROVA-DEVICE-SIZE X BYTES" with what `lsblk -b` gives X's size and
"ZENTROVA-DEVICE-MAP X LETTER..." with the letters the drive map gives X's
nodes. A disk with drives must exit 0 with exactly their rows, each of its
drives' objects in "devices" naming lsblk's size as capacityBytes; a disk
without one must be refused (exit 2); a run the log does not finish (the
guest was stopped) fails.

Exits 1 when a disk fails that, or when the log holds no disk at all.

Usage: device_choice_check.py GUEST_LOG
"""

import json
import sys


def runs(log_text):
    """Each disk's run: (disk, exit status, output lines, map letters,
    lsblk's size); the letters are None for a run the log does not
    finish."""
    found, disk, lines, status, size = [], None, [], None, None
    for line in log_text.replace('\r', '').split('\n'):
        fields = line.split()
        if line.startswith('ZENTROVA-DEVICE-BEGIN '):
            if disk is not None:
                found.append((disk, status, lines, None, size))
            disk, lines, status, size = fields[1], [], None, None
        elif disk is None:
            continue
        elif line.startswith('ZENTROVA-DEVICE-END '):
            status = int(fields[1])
        elif line.startswith('ZENTROVA-DEVICE-SIZE '):
            size = int(fields[2]) if len(fields) > 2 and fields[2].isdigit() else None
        elif line.startswith('ZENTROVA-DEVICE-MAP '):
            if fields[1] == disk:
                found.append((disk, status, lines, set(fields[2:]), size))
            disk = None
        elif status is None:
            lines.append(line)
    if disk is not None:
        found.append((disk, status, lines, None, size))
    return found


def problem(status, lines, letters, size):
    """What is wrong with one disk's run, or None."""
    if letters is None:
        return 'the run did not finish'
    if not letters:
        return None if status == 2 else f'no drive on it, yet exit {status}'
    if status != 0:
        return f'exit {status}'
    try:
        result = json.loads('\n'.join(lines))
        table, devices = result['table'], result['devices']
    except (ValueError, KeyError) as e:
        return f'no --json result ({e})'
    shown = {chr(int(row)) for row in table}
    if shown != letters:
        return f'rows of {" ".join(sorted(shown))}, drives {" ".join(sorted(letters))}'
    if size is None:
        return 'lsblk gave no size'
    capacities = {d.get('capacityBytes') for d in devices}
    if capacities != {size}:
        return f'capacityBytes {sorted(capacities, key=str)}, lsblk -b {size}'
    return None


def main():
    with open(sys.argv[1], encoding='utf-8', errors='replace') as f:
        found = runs(f.read())
    if not found:
        print('device choice: the guest ran no disk alone')
        return 1
    failed = 0
    for disk, status, lines, letters, size in found:
        why = problem(status, lines, letters, size)
        drives = ' '.join(sorted(letters or [])) or '-'
        print(f'device choice: /dev/{disk} ({drives}):', why or 'ok')
        failed += why is not None
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
