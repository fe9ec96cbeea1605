#!/usr/bin/env python3
"""What a second `reg export` holds that the first did not: each key that is new or
has new or changed values, with those values, in the order of the second file.
Usage: reg-added.py before.reg after.reg"""
import sys


def read(path):
    raw = open(path, 'rb').read()
    text = raw.decode('utf-16') if raw[:2] in (b'\xff\xfe', b'\xfe\xff') else raw.decode('utf-8')
    keys = {}
    order = []
    key = None
    pending = ''
    for line in text.splitlines():
        if pending:
            line = pending + line.strip()
            pending = ''
        if line.endswith('\\') and not line.startswith('['):
            pending = line[:-1]
            continue
        if line.startswith('[') and line.endswith(']'):
            key = line[1:-1]
            keys.setdefault(key, {})
            order.append(key)
        elif key is not None and '=' in line:
            name, _, value = line.partition('=')
            keys[key][name] = value
    return keys, order


def main():
    before, _ = read(sys.argv[1])
    after, order = read(sys.argv[2])
    for key in order:
        old = before.get(key)
        values = after[key]
        changed = [(n, v) for n, v in values.items() if old is None or old.get(n) != v]
        if old is None or changed:
            print('[%s]' % key)
            for name, value in changed:
                print('%s=%s' % (name, value))
    gone = [key for key in before if key not in after]
    for key in gone:
        print('removed [%s]' % key)


main()
