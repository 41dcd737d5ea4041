#!/usr/bin/env python3
"""Writes the quote-heavy benchmark file from the generated logistics sample.

    python3 bench/make_quoted_sample.py SAMPLE.csv OUTPUT.csv

The output starts with a UTF-8 byte-order mark and keeps the sample's eleven columns in place (so
the same column numbers sort and profile the same values), with every text column quoted, and
adds two columns of awkward text:
  - consignee: names in many scripts, some with a comma inside their quotes;
  - note: quoted notes with commas, semicolons, doubled quotes, LF and CR LF line breaks, and
    unquoted notes with inch marks and quoted words in the middle of the text.
Deterministic: the same sample gives the same bytes.
"""
import csv
import sys

QUOTED_COLUMNS = {"carrier", "status", "ship_date", "warehouse_code"}
CONSIGNEES = [
    "Åsa Lindström", "Jürgen Groß", "Zoë Çelik", "Łukasz Żółć", "田中 太郎",
    "Søren Ødegård, ApS", "Ελένη Παπαδοπούλου", "Оксана Коваленко", "José Ñúñez, S.L.", "محمد الأحمد",
]
QUOTED_NOTES = [
    "Fragile, handle with care; box \"A\" of 3",
    "Deliver to rear door\nRing twice, then wait",
    "Leave with \"Reception\"\r\nSigned: \"J. Doe\"",
    "Contents: 2 × \"Größe L\" jackets, 1 × scarf",
    "Customs ref \"EU-{n}\", cleared",
]
BARE_NOTES = [
    "Poster tube 12\" x 3\"",
    "Screen 27\" monitor; boxed",
    "Ask for \"Herr Müller\" at gate {n}",
    "Ships 5'11\" crate",
    "",
]


def quoted(text):
    return '"' + text.replace('"', '""') + '"'


def main(source_path, output_path):
    with open(source_path, newline="", encoding="utf-8") as source, \
            open(output_path, "w", newline="", encoding="utf-8") as output:
        rows = csv.reader(source)
        header = next(rows)
        output.write("\ufeff" + ",".join(header + ["consignee", "note"]) + "\n")
        for n, row in enumerate(rows):
            fields = [quoted(value) if name in QUOTED_COLUMNS else value for name, value in zip(header, row)]
            fields.append(quoted(CONSIGNEES[n % len(CONSIGNEES)]))
            if n % 3 == 2:
                fields.append(BARE_NOTES[(n // 3) % len(BARE_NOTES)].format(n=n))
            else:
                fields.append(quoted(QUOTED_NOTES[n % len(QUOTED_NOTES)].format(n=n)))
            output.write(",".join(fields) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
