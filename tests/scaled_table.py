"""A data set with its descriptors scaled as `zeli --scale` documents it, written from the formula
alone, for the command-line test to compare with zeli's own scaling bit for bit.

Each value is read as single precision (the program reads numbers so), then per descriptor in
double precision, summed in record order: mean = sum(x) / n, sd = sqrt(sum((x - mean)^2) / n)
(the population sd); standard gives (x - mean) / sd, range (x - min) / (max - min); each result
is rounded once to single precision. A descriptor whose sd or range is 0 is constant and left out.
The output keeps the id and activity columns as they are and writes each scaled value as the
shortest text that reads back to it.

Usage: scaled_table.py standard|range IN.csv OUT.csv (the id first, the activity second, every
other column a descriptor, ',' between fields and no quotes)."""

import math
import struct
import sys


def single(value):
    """The single-precision number nearest to `value`, as a Python float (exact)."""
    return struct.unpack("f", struct.pack("f", value))[0]


def scale_of(values, scaling):
    """The offset and divisor of a descriptor's values; None for a constant one."""
    n = len(values)
    if scaling == "standard":
        mean = 0.0
        for value in values:
            mean += value
        mean /= n
        variance = 0.0
        for value in values:
            variance += (value - mean) * (value - mean)
        offset, divisor = mean, math.sqrt(variance / n)
    else:
        offset, divisor = min(values), max(values) - min(values)
    return (offset, divisor) if divisor > 0 else None


def main(scaling, source, target):
    lines = open(source, encoding="utf-8").read().splitlines()
    header = lines[0].split(",")
    records = [line.split(",") for line in lines[1:] if line]
    columns = []
    for k in range(2, len(header)):
        values = [single(float(record[k])) for record in records]
        scale = scale_of(values, scaling)
        if scale is not None:
            columns.append((header[k], [single((value - scale[0]) / scale[1]) for value in values]))
    with open(target, "w", encoding="utf-8") as out:
        out.write(",".join(header[:2] + [name for name, _ in columns]) + "\n")
        for row, record in enumerate(records):
            out.write(",".join(record[:2] + [repr(values[row]) for _, values in columns]) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("standard", "range"):
        sys.exit(__doc__)
    main(*sys.argv[1:])
