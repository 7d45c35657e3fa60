#!/usr/bin/env python3
"""Compresses a font file into one raw DEFLATE stream and writes it as a C++ source.

Usage: make_font_stream.py <font file> <output .cpp> <namespace> <function>
"""
import sys
import zlib


def main():
    source, out, namespace, function = sys.argv[1:5]
    with open(source, "rb") as f:
        data = f.read()
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    stream = packer.compress(data) + packer.flush()
    rows = []
    for i in range(0, len(stream), 24):
        rows.append(",".join(str(b) for b in stream[i:i + 24]) + ",")
    body = "\n".join(rows)
    text = f"""// Generated from {source} by make_font_stream.py; do not edit.
#include <span>

namespace {namespace} {{
namespace {{
const unsigned char kStream[{len(stream)}] = {{
{body}
}};
}}  // namespace

std::span<const unsigned char> {function}() {{ return {{kStream, sizeof kStream}}; }}

}}  // namespace {namespace}
"""
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    import os
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
