"""The end of result.txt on the job's page, after a failure too.

usage: summary.py KIT IMAGE
"""

import sys

from kit import append, fail, result_lines

if len(sys.argv) != 3:
    fail("usage: summary.py KIT IMAGE")
folder, image = sys.argv[1:]
lines = result_lines(folder)
text = "### Self-test kit on {}\n".format(image)
if lines is None:
    text += "No result.txt was written.\n"
else:
    text += "```\n" + "".join(line + "\n" for line in lines[-40:]) + "```\n"
append("GITHUB_STEP_SUMMARY", text)
print(text, end="")
