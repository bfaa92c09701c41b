#!/usr/bin/env python3
"""Writes the seed inputs of the reference-star harnesses into fuzz/corpus/:
small files in each reader's layout, as the reader tests write them."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(record, col, text):
    """Text at 1-based column col of a record (a list of characters)."""
    while len(record) < col - 1 + len(text):
        record.append(" ")
    record[col - 1:col - 1 + len(text)] = list(text)


def line(*fields):
    r = []
    for col, text in fields:
        put(r, col, text)
    return "".join(r)


def card(text):
    return text.ljust(80)[:80] + "\n"


def seeds():
    gsc_header = "    RA          DEC      UNC    MAG  UNC      ID       CLASS  BP"
    yield "gsc", (gsc_header + "\r\n10 00 36.00 +30 00 00.0       12.34\r\n"
                  "23 30 00.00 -00 00 36.0       09.87\r\n").encode()
    ref = ["Hubble GSC reference stars", "-" * 60,
           line((1, "  123"), (6, "|"), (7, "12 34 56.78"), (19, "+12 34 56.7"), (37, "12.34")),
           line((1, "    7"), (6, " "), (7, "01 00 00.00"), (19, "-05 30 00.0"), (37, " 9.87"))]
    yield "ref", ("\r\n".join(ref) + "\r\n").encode()
    dat1 = "H" * 123
    for ra, dec, mag in [("10 00 00.000", "+20 00 00.00", "12.3"), ("23 59 59.999", "-00 00 00.10", " 9.9")]:
        dat1 += line((2, ra), (16, dec), (31, mag)).ljust(61)
    yield "dat1", dat1.encode()
    yield "bin", b"".join(struct.pack(">iii", int(h * 5400000), int((d + 90) * 360000), m)
                          for h, d, m in [(1, 2, 123456789), (23.9, -2, 150), (0.1, 45, -5)])
    for name, block, mag in [("ACT", 132, 65), ("USNOA2", 144, 57), ("USNOB", 403, 129)]:
        text = card("SIMPLE  = T") + card("CATALOG = '%s'" % name) + card("RA      =  10.5")
        text += card("DEC     = -20.25") + card("NOBJECTS= 2") + card("END")
        for i in range(4):
            text += line((14, "10 30 1%d.500" % i), (28, "-20 15 30.00"), (mag, "12.34")).ljust(block - 1) + "\n"
        yield "usnoextract", text.encode(), name.lower()


def main():
    for seed in seeds():
        reader, data = seed[0], seed[1]
        name = "seed-" + (seed[2] if len(seed) > 2 else "file")
        folder = os.path.join(HERE, "corpus", "refstar_" + reader)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
