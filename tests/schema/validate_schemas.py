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
]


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
            check(output, json.loads(run.stdout), f'{name} --json', failures)
            with open(capture, encoding='utf-8') as f:
                check(machine, json.load(f), f'{name} --capture', failures)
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
    for line in failures:
        print(line)
    print(f'{len(files)} machine files checked, {len(failures)} faults')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
