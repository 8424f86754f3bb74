#!/usr/bin/env python3
"""Turns the statements one database session logged (log_statement = all) into
the replay file of StatementReplay_bench.

Usage: replay-capture.py SERVER_LOG OUT

Only the lines of the server process that logged the most statements (the
request's own connection) are taken: "statement: ..."
(simple queries) and "execute <name>: ..." with the "DETAIL:  parameters:"
line that follows it (extended queries).
"""
import re
import sys

LINE = re.compile(r"^\S+ \S+ \S+ \[(\d+)\] (LOG|DETAIL):  (.*)$")


def parameters(text):
    """'$1 = 'a''b', $2 = NULL' -> ["a'b", None]"""
    values = []
    i = 0
    while i < len(text):
        m = re.compile(r"\$\d+ = ").match(text, i)
        if not m:
            raise ValueError("bad parameter list: " + text)
        i = m.end()
        if text.startswith("NULL", i):
            values.append(None)
            i += 4
        else:
            assert text[i] == "'"
            i += 1
            value = []
            while True:
                if text[i] == "'" and i + 1 < len(text) and text[i + 1] == "'":
                    value.append("'")
                    i += 2
                elif text[i] == "'":
                    i += 1
                    break
                else:
                    value.append(text[i])
                    i += 1
            values.append("".join(value))
        if text.startswith(", ", i):
            i += 2
    return values


def main():
    log, out = sys.argv[1], sys.argv[2]
    with open(log, encoding="utf-8", errors="replace") as f:
        lines = [m for m in (LINE.match(raw.rstrip("\n")) for raw in f) if m]
    counts = {}
    for m in lines:
        counts[m.group(1)] = counts.get(m.group(1), 0) + 1
    pid = max(counts, key=counts.get)
    statements = []
    for m in lines:
        if m.group(1) != pid:
            continue
        kind, text = m.group(2), m.group(3)
        if kind == "LOG" and text.startswith("statement: "):
            statements.append([text[len("statement: "):], []])
        elif kind == "LOG" and text.startswith("execute "):
            statements.append([text.split(": ", 1)[1], []])
        elif kind == "DETAIL" and text.startswith("parameters: ") and statements:
            statements[-1][1] = parameters(text[len("parameters: "):])
    with open(out, "wb") as f:
        for sql, params in statements:
            data = sql.encode("utf-8")
            f.write(b"S %d\n" % len(data) + data + b"\n")
            f.write(b"P %d\n" % len(params))
            for p in params:
                if p is None:
                    f.write(b"N\n")
                else:
                    v = p.encode("utf-8")
                    f.write(b"V %d\n" % len(v) + v + b"\n")
    print(len(statements))


if __name__ == "__main__":
    main()
