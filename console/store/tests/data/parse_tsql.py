"""Parses each line of a file as T-SQL; names the lines that do not parse and exits 1 if any."""
import re
import sys

import sqlglot

# T-SQL that this parser does not know, read as the nearest form it does.
UNKNOWN_TO_THE_PARSER = [(re.compile(r"\bTOP\s+(\d+)\s+PERCENT\b", re.IGNORECASE), r"TOP \1")]

failed = 0
with open(sys.argv[1], encoding="utf-8") as texts:
    for number, text in enumerate(texts, 1):
        for pattern, replacement in UNKNOWN_TO_THE_PARSER:
            text = pattern.sub(replacement, text)
        try:
            sqlglot.parse(text, read="tsql")
        except sqlglot.errors.ParseError as error:
            failed += 1
            print(f"line {number}: {text.strip()}\n  {error}")
sys.exit(1 if failed else 0)
