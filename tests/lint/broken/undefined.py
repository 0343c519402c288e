#!/usr/bin/env python3
# Rejected by pyflakes: line 8
# A name misspelt where it is read: Python finds out only when that line
# runs, on the one path no test may have taken.


def area(width, height):
    return widht * height
