#!/usr/bin/env python3
"""Validates every machine file of the project, the captures the program
writes of them, and the program's --json output of each against the
published JSON Schemas (docs/machine.schema.json, docs/output.schema.json).

Usage: validate_schemas.py SOURCE_DIR ZENTROVA
"""
import glob
import json
import os
import subprocess
import sys
import tempfile

import jsonschema

# Files the schema must refuse, as the reader does: each would otherwise
# let a faulty machine pass an editor's check.
BAD_MACHINES = [
    ('unknown top-level key', {"drivez": []}),
    ('unknown drive key', {"drives": [{"root": "E:\\", "letter": "E"}]}),
    ('drive without root', {"drives": [{"driveType": 2}]}),
    ('bad hex', {"devices": {"d": {"scsi": [{"cdb": "0G", "ok": True}]}}}),
    ('5-byte CDB', {"devices": {"d": {"scsi": [{"cdb": "00 00 00 00 00", "ok": True}]}}}),
    ('two answers', {"devices": {"d": {"scsi": [{"cdb": "00", "ok": True, "fail": True}]}}}),
    ('no answer', {"devices": {"d": {"ata": [{"taskFile": "00 00 00 00 00 A0 EC"}]}}}),
    ('6-byte task file', {"devices": {"d": {"ata": [{"taskFile": "00 00 00 00 A0 EC", "ok": True}]}}}),
    ('byte out of range', {"usb": {"hostControllers": [{"number": 0, "rootHub": {"name": "h", "ports": [
        {"device": {"descriptor": {"iProduct": 256}}}]}}]}}),
    ('event with two keys', {"events": [{"select": "E", "click": 1022}]}),
    ('bad letter', {"events": [{"remove": "EF"}]}),
    ('text beyond U+00FF', {"drives": [{"root": "E:\\", "fileSystem": "\u0100"}]}),
    ('other format', {"format": "zentrova-machine/2"}),
    ('unknown medium key', {"physicalDrives": {"1": {"lengthBytes": 4096, "medium": {"wrap": 1}}}}),
]


# Changes to a device of the --json output that the schema must refuse:
# each would let a faulty program pass the schema's check of "devices".
BAD_DEVICES = [
    ('unknown device key', lambda d: d.update(driveSize=1)),
    ('device without report', lambda d: d.pop('report')),
    ('unknown kind', lambda d: d.update(kind='floppy')),
    ('negative capacity', lambda d: d.update(capacityBytes=-1)),
    ('capacity as text', lambda d: d.update(capacityBytes='8 GB')),
    ('letter list empty', lambda d: d.update(letters=[])),
    ('unknown volume key', lambda d: d['volumes'][0].update(sizeBytes=1)),
    ('unknown USB key', lambda d: d.update(usb=dict(d['usb'] or {}, speed='high'))),
    ('USB without product ID', lambda d: d['usb'].pop('productId')),
]


def check_devices(document, what, failures):
    """The devices follow the table: one per row in use, in letter order."""
    rows = [row[0] for _, row in sorted(document['table'].items(), key=lambda kv: int(kv[0]))]
    letters = [d['letter'] for d in document.get('devices', [])]
    if letters != rows:
        failures.append(f'{what}: devices {letters} for the rows {rows}')


def validator(path):
    with open(path, encoding='utf-8') as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


def check(v, document, what, failures):
    errors = sorted(v.iter_errors(document), key=lambda e: list(e.path))
    for e in errors[:5]:
        failures.append(f'{what}: {e.json_path}: {e.message[:300]}')
    return not errors


def machine_files(source):
    files = []
    for pattern in ('examples/**/*.json', 'tests/**/*.json', 'fuzz/corpus/machine_reader/*'):
        files += glob.glob(os.path.join(source, pattern), recursive=True)
    return sorted(files)


def main():
    source, zentrova = sys.argv[1], sys.argv[2]
    machine = validator(os.path.join(source, 'docs/machine.schema.json'))
    output = validator(os.path.join(source, 'docs/output.schema.json'))
    failures = []
    sample = None  # an output with a USB drive, for the refused devices
    files = machine_files(source)
    if not files:
        failures.append('no machine files found')
    with tempfile.TemporaryDirectory() as scratch:
        for path in files:
            name = os.path.relpath(path, source)
            with open(path, encoding='utf-8') as f:
                check(machine, json.load(f), name, failures)
            capture = os.path.join(scratch, 'capture.json')
            run = subprocess.run([zentrova, '--machine', path, '--json', '--capture', capture],
                                 capture_output=True, text=True, timeout=300)
            if run.returncode != 0:
                failures.append(f'{name}: zentrova exited {run.returncode}: {run.stderr[:300]}')
                continue
            document = json.loads(run.stdout)
            check(output, document, f'{name} --json', failures)
            check_devices(document, f'{name} --json', failures)
            if sample is None and any(d['usb'] for d in document.get('devices', [])):
                sample = document
            with open(capture, encoding='utf-8') as f:
                check(machine, json.load(f), f'{name} --capture', failures)
        # The capacity verification's own object.
        fake = os.path.join(source, 'tests/capacity/machines/small-fake.json')
        run = subprocess.run([zentrova, '--machine', fake, '--verify-capacity', 'E:', '--yes',
                              '--json', '--data-dir', scratch],
                             capture_output=True, text=True, timeout=300)
        if run.returncode != 4:
            failures.append(f'--verify-capacity of a fake: zentrova exited {run.returncode}')
        else:
            check(output, json.loads(run.stdout), '--verify-capacity --json', failures)
        # A run that ends in an error still prints its JSON object.
        bad = os.path.join(scratch, 'bad.json')
        with open(bad, 'w', encoding='utf-8') as f:
            json.dump({"format": "zentrova-machine/1", "drivez": []}, f)
        run = subprocess.run([zentrova, '--machine', bad, '--json'],
                             capture_output=True, text=True, timeout=300)
        if run.returncode != 2:
            failures.append(f'an unusable machine file: zentrova exited {run.returncode}')
        else:
            check(output, json.loads(run.stdout), 'the error object', failures)
    for what, document in BAD_MACHINES:
        if not list(machine.iter_errors(document)):
            failures.append(f'the machine schema accepts a bad file: {what}')
    if sample is None:
        failures.append('no --json output with a USB drive to change')
    for what, change in BAD_DEVICES if sample else []:
        document = json.loads(json.dumps(sample))
        device = next(d for d in document['devices'] if d['usb'])
        change(device)
        if not list(output.iter_errors(document)):
            failures.append(f'the output schema accepts a bad device: {what}')
    for line in failures:
        print(line)
    print(f'{len(files)} machine files checked, {len(failures)} faults')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
