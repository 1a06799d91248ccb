#!/usr/bin/env python3
# Validates JSON reports of heurap-host against the report schema with
# python3-jsonschema (draft 2020-12): each FILE is one JSON document, or with
# --lines one JSON object per line, each validated as a line of the stream.
# Prints one line per violation ("FILE:LINE: where: what") and exits 1 when
# there is one.
import json
import sys

import jsonschema


def main(argv):
    lines = "--lines" in argv
    args = [a for a in argv if a != "--lines"]
    schema_path, files = args[0], args[1:]
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    line_validator = jsonschema.Draft202012Validator({"$ref": "#/$defs/line", **{"$defs": schema["$defs"]}})
    problems = 0
    for path in files:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if lines:
            items = [(n + 1, line) for n, line in enumerate(text.split("\n")) if line != ""]
            if not text.endswith("\n"):
                print(f"{path}: the stream does not end with a newline")
                problems += 1
        else:
            items = [(1, text)]
        for number, item in items:
            try:
                value = json.loads(item)
            except json.JSONDecodeError as error:
                print(f"{path}:{number}: not JSON: {error}")
                problems += 1
                continue
            for error in (line_validator if lines else validator).iter_errors(value):
                where = "/".join(str(p) for p in error.absolute_path) or "(the document)"
                print(f"{path}:{number}: {where}: {error.message}")
                problems += 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
