#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks lx4170ctl's --json outputs against the JSON Schemas of docs/schema.

    validate_json.py SCHEMA_DIR RECORD...

Each record is a JSON file {"command": NAME or null, "label": TEXT, "output": TEXT}:
the output, one JSON object on one line, is checked against SCHEMA_DIR/NAME.json (a
command line refused before its command was known: common.json). Prints a line for
each fault; exit status 0 when all hold, 1 otherwise.
"""
import json
import pathlib
import sys
import warnings

import jsonschema

warnings.simplefilter("ignore", DeprecationWarning)


def main(schema_dir, records):
    schema_dir = pathlib.Path(schema_dir).resolve()
    faults = 0
    for record_file in records:
        record = json.loads(pathlib.Path(record_file).read_text())
        name = record["command"] or "common"
        path = schema_dir / (name + ".json")
        problem = None
        if not path.exists():
            problem = f"no schema {path.name}"
        else:
            schema = json.loads(path.read_text())
            lines = record["output"].splitlines()
            try:
                if len(lines) != 1:
                    raise ValueError(f"{len(lines)} lines, not one")
                value = json.loads(lines[0])
                validator = jsonschema.Draft202012Validator(
                    schema, resolver=jsonschema.RefResolver(path.as_uri(), schema))
                errors = sorted(validator.iter_errors(value), key=lambda e: list(e.path))
                if errors:
                    problem = "; ".join(
                        f"{'/'.join(map(str, e.absolute_path)) or '(top)'}: {e.message}"
                        for e in errors)
            except ValueError as error:
                problem = f"not one JSON object: {error}"
        if problem:
            print(f"FAIL: {record['label']}: against {name}.json: {problem}")
            faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
