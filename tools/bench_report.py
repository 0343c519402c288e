#!/usr/bin/env python3
"""Prints the benchmark table, the median of each measurement with its min
and max: the model's from Google Benchmark's JSON (every repetition), beside
Horner's form and as a ratio to it, the program's from window_bench's rows
(name, unit, every value, separated by tabs), and the program's size.

usage: bench_report.py model.json window.tsv lpg-density.exe
"""
import json
import os
import statistics
import sys


def row(name, values, unit):
    print(f"| {name} | {statistics.median(values):.4g} | {min(values):.4g} | {max(values):.4g} | {unit} |")


def main():
    model, window, exe = sys.argv[1:4]
    runs = {}
    for b in json.load(open(model))["benchmarks"]:
        if b.get("run_type") == "iteration":
            runs.setdefault(b["run_name"].split("/")[0], []).append(b["real_time"])
    print("| measurement | median | min | max | unit |")
    print("|---|---:|---:|---:|---|")
    for kind, label, unit, scale in (("per call", "per call", "ns", 1), ("grid", "whole 81 x 101 grid", "us", 1e-3)):
        own, horner = runs["MixtureDensity " + kind], runs["Horner " + kind]
        row(f"MixtureDensity {label}", [v * scale for v in own], unit)
        row(f"Horner {label} (reference)", [v * scale for v in horner], unit)
        row("  ratio, model / Horner", [a / b for a, b in zip(own, horner)], "x")
    for line in open(window, encoding="utf-8"):
        name, unit, *values = line.rstrip("\r\n").split("\t")
        row(name, [float(v) for v in values], unit)
    print(f"| size of lpg-density.exe | {os.path.getsize(exe) / 1024:.1f} | | | KiB |")


if __name__ == "__main__":
    main()
