// The outside oracle of the flex panel tests: builds each corpus tree with
// npm's yoga-layout (installed by scripts/install-deps.sh under
// tests/flexpanel/oracle) by the same reading rules as the runner's tree
// builder, lays it out at the corpus file's size, left to right, and prints
// "left top width height" for every node in pre-order.
//
// usage: node yoga-oracle.mjs CORPUS.json...   (one block per file, in order)
//        node yoga-oracle.mjs --bench SHAPE COUNT [ROUNDS]   (bench/flexpanels:
//          the best microseconds of JSON.parse plus building, and of the
//          layout at 1920 x 1080)
//        node yoga-oracle.mjs --bench-json SHAPE COUNT   (that tree's text)
//        node yoga-oracle.mjs --baseline   (the baseline trees, which no
//          JSON text builds: the builder has no name for baseline)
import { readFileSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { dirname, join } from 'node:path';

const here = dirname(fileURLToPath(import.meta.url));
const yogaEntry = join(here, 'oracle', 'node_modules', 'yoga-layout', 'dist', 'src', 'index.js');
const Yoga = (await import(pathToFileURL(yogaEntry).href)).default;

const ALIGN = [['auto', 0], ['stretch', 4], ['center', 2], ['flex-start', 1], ['flex-end', 3], ['space-between', 6],
  ['space-around', 7], ['space-evenly', 8], ['initial', 4]];
const WRAP = [['initial', 0], ['no-wrap', 0], ['wrap', 1], ['wrap-reverse', 2]];
const DISPLAY = [['flex', 0], ['none', 1]];
const FLEX_DIRECTION = [['row', 2], ['row-reverse', 3], ['column', 0], ['column-reverse', 1]];
const JUSTIFY = [['flex-start', 0], ['flex-end', 2], ['center', 1], ['space-between', 3], ['space-around', 4],
  ['space-evenly', 5]];
const DIRECTION = [['ltr', 1], ['rtl', 2], ['inherit', 0]];
const POSITION_TYPE = [['static', 0], ['relative', 1], ['absolute', 2]];

function text(v) { return typeof v === 'string' ? v : String(v); }
function lookup(table, v) {
  const t = text(v);
  const hit = table.find(([name]) => name === t);
  return hit === undefined ? undefined : hit[1];
}
function number(v) { return typeof v === 'number' ? v : Number(v); }
// strtod's reading of a length text: the longest leading number, then '%'.
function length(v) {
  if (typeof v !== 'string') return { value: number(v), percent: false };
  const m = /^\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)/.exec(v);
  if (m === null) return { value: 0, percent: false };
  return { value: parseFloat(m[1]), percent: v[m[0].length] === '%' };
}
function isAuto(v) { return typeof v === 'string' && v.startsWith('auto'); }

const EDGE = { Left: 0, Top: 1, Right: 2, Bottom: 3, Start: 4, End: 5, Horizontal: 6, Vertical: 7, '': 8 };

function apply(node, key, v) {
  const enumKey = { alignContent: ['setAlignContent', ALIGN], alignItems: ['setAlignItems', ALIGN],
    alignSelf: ['setAlignSelf', ALIGN], display: ['setDisplay', DISPLAY], flexDirection: ['setFlexDirection', FLEX_DIRECTION],
    flexWrap: ['setFlexWrap', WRAP], justifyContent: ['setJustifyContent', JUSTIFY], direction: ['setDirection', DIRECTION],
    position: ['setPositionType', POSITION_TYPE], positionType: ['setPositionType', POSITION_TYPE] }[key];
  if (enumKey) {
    const value = lookup(enumKey[1], v);
    if (value !== undefined) node[enumKey[0]](value);
    return;
  }
  switch (key) {
    case 'aspectRatio': node.setAspectRatio(number(v)); return;
    case 'flex': node.setFlex(number(v)); return;
    case 'flexGrow': node.setFlexGrow(number(v)); return;
    case 'flexShrink': node.setFlexShrink(number(v)); return;
    case 'gapColumn': node.setGap(0, number(v)); return;
    case 'gapRow': case 'rowGap': node.setGap(1, number(v)); return;
    case 'gap': node.setGap(2, number(v)); return;
    case 'flexBasis': {
      if (isAuto(v)) { node.setFlexBasisAuto(); return; }
      const l = length(v);
      if (l.percent) node.setFlexBasisPercent(l.value); else node.setFlexBasis(l.value);
      return;
    }
    case 'width': case 'height': {
      const setter = key === 'width' ? 'setWidth' : 'setHeight';
      if (isAuto(v)) { node[setter + 'Auto'](); return; }
      const l = length(v);
      if (l.percent) node[setter + 'Percent'](l.value); else node[setter](l.value);
      return;
    }
    case 'minWidth': case 'maxWidth': case 'minHeight': case 'maxHeight': {
      const setter = 'set' + key[0].toUpperCase() + key.slice(1);
      const l = length(v);
      if (l.percent) node[setter + 'Percent'](l.value); else node[setter](l.value);
      return;
    }
    case 'marginInline': apply(node, 'marginLeft', v); apply(node, 'marginRight', v); return;
    case 'borderWidth': node.setBorder(8, number(v)); return;
    case 'left': case 'top': case 'right': case 'bottom': case 'start': case 'end': case 'horizontal': case 'vertical': {
      const edge = EDGE[key[0].toUpperCase() + key.slice(1)];
      const l = length(v);
      if (l.percent) node.setPositionPercent(edge, l.value); else node.setPosition(edge, l.value);
      return;
    }
  }
  for (const kind of ['margin', 'padding', 'border']) {
    if (!key.startsWith(kind)) continue;
    const edge = EDGE[key.slice(kind.length)];
    if (edge === undefined) break;
    const setter = 'set' + kind[0].toUpperCase() + kind.slice(1);
    if (kind === 'border') { node.setBorder(edge, number(v)); return; }
    const l = length(v);
    if (l.percent) node[setter + 'Percent'](edge, l.value); else node[setter](edge, l.value);
    return;
  }
  throw new Error('unknown flexpanel style key ' + key);
}

function build(desc) {
  const node = Yoga.Node.create();
  if (desc === null || typeof desc !== 'object' || Array.isArray(desc)) return node;
  for (const [key, v] of Object.entries(desc)) {
    if (key === 'nodes') {
      if (!Array.isArray(v)) continue;
      node.removeAllChildren?.();
      v.forEach((child, i) => node.insertChild(build(child), i));
    } else if (key !== 'name' && key !== 'data') {
      apply(node, key, v);
    }
  }
  return node;
}

function print(node, out) {
  const l = node.getComputedLayout();
  out.push(`${l.left} ${l.top} ${l.width} ${l.height}`);
  for (let i = 0; i < node.getChildCount(); i++) print(node.getChild(i), out);
}

function layout(root, size) {
  const w = size[0] === null ? undefined : size[0];
  const h = size[1] === null ? undefined : size[1];
  root.calculateLayout(w, h, Yoga.DIRECTION_LTR);
}

// The benchmark's trees of `count` nodes: balanced (four children each),
// deep (chains of 50 links in a wrapping row) and wide (one wrapping row).
function treeForBench(shape, count) {
  const leaf = (i) => ({ width: 10 + (i % 7), height: 8 + (i % 5), margin: 1 });
  if (shape === 'wide') {
    return { flexDirection: 'row', flexWrap: 'wrap', width: 1000, gap: 2,
      nodes: Array.from({ length: count - 1 }, (_, i) => leaf(i)) };
  }
  if (shape === 'deep') {
    // Chains of 50 under a row root: each link pads and holds the next.
    const chains = [];
    let made = 1;
    while (made < count) {
      const len = Math.min(50, count - made);
      let node = leaf(made);
      for (let d = 1; d < len; d++) node = { padding: 1, flexDirection: d % 2 ? 'row' : 'column', nodes: [node] };
      chains.push(node);
      made += len;
    }
    return { flexDirection: 'row', flexWrap: 'wrap', nodes: chains };
  }
  // balanced: every inner node has 4 children.
  let made = 1;
  const root = { flexDirection: 'row', padding: 2, nodes: [] };
  const queue = [root];
  for (let q = 0; made < count; q++) {
    const parent = queue[q];
    parent.nodes = parent.nodes || [];
    for (let k = 0; k < 4 && made < count; k++, made++) {
      const child = { flexGrow: 1, padding: 1, flexDirection: (q % 2) ? 'row' : 'column', nodes: [] };
      parent.nodes.push(child);
      queue.push(child);
    }
  }
  for (const n of queue) if (n.nodes.length === 0) { delete n.nodes; Object.assign(n, leaf(0)); delete n.flexGrow; }
  return root;
}

const args = process.argv.slice(2);
// Mirrors BaselineTrees() of tests/unit/flexpanel/FlexLayoutBaselineTest.cpp.
function baselineTrees() {
  const mk = (w, h) => { const n = Yoga.Node.create(); n.setWidth(w); n.setHeight(h); return n; };
  const trees = [];
  for (const variant of [0, 1, 2, 3]) {
    const r = Yoga.Node.create();
    r.setPadding(Yoga.EDGE_ALL, 3);
    r.setFlexDirection(variant === 3 ? Yoga.FLEX_DIRECTION_COLUMN : Yoga.FLEX_DIRECTION_ROW);
    if (variant !== 1) r.setAlignItems(Yoga.ALIGN_BASELINE);
    if (variant === 2) { r.setFlexWrap(Yoga.WRAP_WRAP); r.setWidth(90); }
    const a = mk(20, 10), b = mk(20, 30), c = mk(20, 20);
    c.setMargin(Yoga.EDGE_TOP, 5);
    if (variant === 1) { a.setAlignSelf(Yoga.ALIGN_BASELINE); c.setAlignSelf(Yoga.ALIGN_BASELINE); }
    const inner = Yoga.Node.create();
    inner.setWidth(30); inner.setPadding(Yoga.EDGE_TOP, 4);
    inner.insertChild(mk(10, 12), 0); inner.insertChild(mk(10, 40), 1);
    [a, b, c, inner, mk(15, 7)].forEach((n, i) => r.insertChild(n, i));
    trees.push(r);
  }
  return trees;
}

if (args[0] === '--baseline') {
  const out = [];
  for (const root of baselineTrees()) {
    root.calculateLayout(undefined, undefined, Yoga.DIRECTION_LTR);
    print(root, out);
  }
  console.log(out.join('\n'));
} else if (args[0] === '--bench-json') {
  console.log(JSON.stringify(treeForBench(args[1], Number(args[2]))));
} else if (args[0] === '--bench') {
  const [shape, count, rounds] = [args[1], Number(args[2]), Number(args[3] || 5)];
  const text = JSON.stringify(treeForBench(shape, count));
  let best = { layout: Infinity, build: Infinity };
  for (let r = 0; r < rounds; r++) {
    let t0 = process.hrtime.bigint();
    const root = build(JSON.parse(text));
    let t1 = process.hrtime.bigint();
    best.build = Math.min(best.build, Number(t1 - t0) / 1e3);
    t0 = process.hrtime.bigint();
    root.calculateLayout(1920, 1080, Yoga.DIRECTION_LTR);
    t1 = process.hrtime.bigint();
    best.layout = Math.min(best.layout, Number(t1 - t0) / 1e3);
    root.freeRecursive();
  }
  console.log(`${best.layout.toFixed(1)} ${best.build.toFixed(1)}`);
} else {
  for (const file of args) {
    const { size, tree } = JSON.parse(readFileSync(file, 'utf8'));
    const root = build(tree);
    layout(root, size);
    const out = [];
    print(root, out);
    console.log(out.join('\n'));
    root.freeRecursive();
  }
}
