#!/usr/bin/env python3
"""Prints the table of measured times and ratios from the two benchmark runs."""
import json
import sys

DOCUMENTS = ["rgb_4096_8 (4096x4096 RGB, 8 layers)", "rgb_2048_32 (2048x2048 RGB, 32 layers)",
             "gray_4096_4 (4096x4096 gray, 4 layers)", "indexed_4096 (4096x4096 indexed, flat)"]


def times(path):
    """Real time in milliseconds by benchmark name, the least of its repetitions
    (the machine is shared: the least is the run least disturbed)."""
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        name = b["run_name"] if "run_name" in b else b["name"]
        name = name.split("/min_time")[0].split("/iterations")[0].split("/repeats")[0]
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        t = b["real_time"] * scale
        out[name] = min(t, out.get(name, t))
    return out


def main():
    flatten = times(sys.argv[1])
    contrast = times(sys.argv[2])
    print("| document | Load | file read | plain PackBits | plain blend | baselines sum |"
          " Load / sum | read+decode | composite | per-pixel walk | walk / composite |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for d, label in enumerate(DOCUMENTS):
        g = lambda case: flatten.get(f"{case}/document:{d}", float("nan"))
        # An indexed document is not blended: its index rows go to the storage as they are.
        indexed = d == 3
        base = g("FileRead") + g("PlainPackBits") + (0 if indexed else g("PlainBlend"))
        blend = "none" if indexed else f"{g('PlainBlend'):.0f} ms"
        print(f"| {label} | {g('Load'):.0f} ms | {g('FileRead'):.0f} ms | {g('PlainPackBits'):.0f} ms |"
              f" {blend} | {base:.0f} ms | {g('Load') / base:.2f} |"
              f" {g('ReadAndDecode'):.0f} ms | {g('Composite'):.0f} ms | {g('CompositeWalk'):.0f} ms |"
              f" {g('CompositeWalk') / g('Composite'):.1f} |")
    print("\n| contrast pass, 4096x4096 16-bit RGBA | ApplyFilter | plain loop | ratio |")
    print("|---|---|---|---|")
    for arg, label in ((0, "Derived"), (1, "Absolute")):
        a = contrast.get(f"ContrastPass/absolute:{arg}", float("nan"))
        p = contrast.get(f"PlainContrast/absolute:{arg}", float("nan"))
        print(f"| {label} | {a:.0f} ms | {p:.0f} ms | {a / p:.2f} |")


if __name__ == "__main__":
    main()
