#!/usr/bin/env python3
# Brings the console's contexts of the catalogue in line with the code: each
# tr() text of a file under src/tabellone, in its class's context, listed
# as it is; texts no longer in the code leave.
import re, sys, html, glob, os

root = sys.argv[1] if len(sys.argv) > 1 else '.'
ts_path = os.path.join(root, 'resources/translations/numerella_it.ts')
ts = open(ts_path, encoding='utf-8').read()

literal = r'"(?:[^"\\]|\\.)*"'
call = re.compile(r'(?:(\w+(?:::\w+)*)::)?tr\(\s*((?:' + literal + r'\s*)+)')

def unescape(text):
    out = []
    for part in re.findall(literal, text):
        body = part[1:-1]
        body = body.replace('\\n', '\n').replace('\\"', '"').replace('\\\\', '\\')
        out.append(body)
    return ''.join(out)

contexts = {}
for path in sorted(glob.glob(os.path.join(root, 'src/tabellone/*.cpp'))):
    src = open(path, encoding='utf-8').read()
    classes = re.findall(r'^(\w+)::\1\(', src, re.M)
    own = 'tabellone::' + classes[0] if classes else None
    for m in call.finditer(src):
        prefix, text = m.group(1), unescape(m.group(2))
        if prefix in (None, ''):
            # A plain tr() belongs to the class whose member it is in.
            before = src[:m.start()]
            members = re.findall(r'^(?![\s#/])[^\n]*?\b(\w+)::~?\w+\(', before, re.M)
            ctx = 'tabellone::' + members[-1] if members else own
        elif prefix == 'QObject':
            ctx = 'QObject'
        else:
            ctx = prefix if '::' in prefix else 'tabellone::' + prefix
        contexts.setdefault(ctx, [])
        if text not in contexts[ctx]:
            contexts[ctx].append(text)

def block(name, texts):
    lines = ['<context>', '    <name>%s</name>' % name]
    for t in texts:
        e = html.escape(t, quote=False).replace('"', '&quot;').replace("'", '&apos;')
        lines += ['    <message>', '        <source>%s</source>' % e, '        <translation>%s</translation>' % e, '    </message>']
    lines.append('</context>')
    return '\n'.join(lines)

for name in sorted(contexts):
    if name == 'QObject':
        continue
    pattern = re.compile(r'<context>\s*<name>' + re.escape(name) + r'</name>.*?</context>', re.S)
    new = block(name, contexts[name])
    if pattern.search(ts):
        ts = pattern.sub(lambda _: new, ts, count=1)
    else:
        ts = ts.replace('</TS>', new + '\n</TS>')
open(ts_path, 'w', encoding='utf-8').write(ts)

