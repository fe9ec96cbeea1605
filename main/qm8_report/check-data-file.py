#!/usr/bin/env python3
"""Reads a report data file as the viewer's data: UTF-16 LE with its mark, CR LF lines,
"var qm8data = " ... "};" "qm8_start();" around one JSON object. Checks the hostile
texts the data file test wrote come back whole."""
import json
import sys

raw = open(sys.argv[1], "rb").read()
assert raw[:2] == b"\xff\xfe", "no byte-order mark"
text = raw[2:].decode("utf-16-le")
assert "\n" not in text.replace("\r\n", ""), "a line end that is not CR LF"
assert "</" not in text, "a closing tag in the script"
start = text.index("var qm8data = ") + len("var qm8data = ")
tail = ";\r\nqm8_start();\r\n"
assert text.endswith(tail), "no qm8_start call at the end"
data = json.loads(text[start:-len(tail)])
hostile = "\"\\\r\n\u2028</script>"
assert data["version_info"]["model"] == "model" + hostile
assert data["key" + hostile] == "value" + hostile
assert data["host"]["display_0"] == "monitor" + hostile
assert data["rse"]["0"] == "note" + hostile
assert data["cm1"]["detection"] == "detection" + hostile
print("data file reads as JSON")
