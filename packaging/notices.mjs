#!/usr/bin/env node
// Writes the package's copyright file (Debian's machine-readable format) and its third-party notices from
// what the package really ships: the npm packages bundled into the interface's files (from the lock file)
// and the Debian packages whose code the programs link at run time or compile in (from dpkg-shlibdeps and
// from the headers and static libraries that the build used). Nothing in either file is typed by hand
// except the header and our own licence.
//
// node packaging/notices.mjs --source DIR --package NAME [--dist DIR] --binaries "A B" [--ninja "DIR:TARGET ..."]
//                            [--depends "PKG ..."] [--maintainer "NAME <ADDRESS>"] --out DIR
// One package's files: --dist when it carries the interface, the programs it carries as --binaries.
import { execFileSync, spawnSync } from 'node:child_process';
import {
  existsSync,
  mkdtempSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  realpathSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

const { values: args } = parseArgs({
  options: {
    source: { type: 'string' },
    package: { type: 'string' },
    dist: { type: 'string' },
    binaries: { type: 'string', default: '' },
    ninja: { type: 'string', default: '' },
    depends: { type: 'string', default: '' },
    maintainer: { type: 'string', default: 'Drovik' },
    'app-dir': { type: 'string', default: 'usr/lib/pimlow' },
    out: { type: 'string' },
  },
});
for (const required of ['source', 'package', 'out']) {
  if (!args[required]) throw new Error(`notices: --${required} is required`);
}
const source = resolve(args.source);
const docDir = `/usr/share/doc/${args.package}`;
// Where the programs and the interface lie in the package, as the copyright file names paths.
const appDir = args['app-dir'].replace(/^\/+/, '');
const words = (text) => text.split(/\s+/).filter(Boolean);
const byName = (a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);

const licenseFileName = /^(licen[cs]e|copying)([-.](mit|md|markdown|txt))*$/i;
// "Copyright 2016 Someone", "Copyright (c) Someone": not the licence's own "copyright holder" and "COPYRIGHT HOLDERS".
const copyrightLine =
  /^\s*Copyright\b(?!\s+([Hh]olders?|[Hh]older\(s\)|[Nn]otices?|[Oo]wners?|and|law|[Ss]tatements?)\b)/;

// --- npm packages in the interface's files ---

function npmComponents() {
  if (!args.dist) return [];
  const lock = JSON.parse(readFileSync(join(source, 'web/package-lock.json'), 'utf8'));
  // vite-plugin-pwa writes the service worker with Workbox's runtime bundled in: those packages ship although
  // the lock lists them as build tools.
  const distFiles = readdirSync(args.dist);
  const shipsWorkbox = distFiles.some((file) => /^workbox-[0-9a-f]+\.js$/.test(file) || file === 'sw.js');
  const components = [];
  for (const [path, entry] of Object.entries(lock.packages)) {
    if (path === '') continue;
    const name = path.slice(path.lastIndexOf('node_modules/') + 'node_modules/'.length);
    const runtimeWorkbox = shipsWorkbox && /^workbox-/.test(name) && name !== 'workbox-build';
    // Optional packages serve Node-only rendering; type declarations never reach the built files.
    const bundled = !entry.dev && !entry.optional && !entry.devOptional && !name.startsWith('@types/');
    if (!bundled && !runtimeWorkbox) continue;
    const dir = join(source, 'web', path);
    const file = existsSync(dir)
      ? readdirSync(dir)
          .sort()
          .find((f) => licenseFileName.test(f))
      : undefined;
    const text = file ? readFileSync(join(dir, file), 'utf8').replace(/\r\n/g, '\n').trim() : '';
    components.push({ name, version: entry.version, license: entry.license ?? 'UNKNOWN', text });
  }
  return components.sort(byName);
}

// The licences under which we take a package: an OR names a choice (we take the first), an AND names all.
function chosenLicenses(expression) {
  const bare = expression.replace(/[()]/g, '').trim();
  if (/\sOR\s/.test(bare)) return [bare.split(/\s+OR\s+/)[0]];
  return bare.split(/\s+AND\s+/);
}

const dep5Name = {
  MIT: 'Expat',
  'BSD-2-Clause': 'BSD-2-clause',
  'BSD-3-Clause': 'BSD-3-clause',
  'Apache-2.0': 'Apache-2.0',
  'GPL-2.0-or-later': 'GPL-2+',
  'GPL-3.0-or-later': 'GPL-3+',
};
// Licences that Debian keeps in /usr/share/common-licenses are referred to, not copied.
const commonLicense = { 'Apache-2.0': 'Apache-2.0', 'GPL-2+': 'GPL-2', 'GPL-3+': 'GPL-3' };

function copyrightsOf(components) {
  const lines = new Set();
  for (const component of components) {
    const found = component.text.split('\n').filter((line) => copyrightLine.test(line));
    if (found.length === 0) lines.add(`the authors of ${component.name}`);
    for (const line of found) lines.add(line.trim().replace(/^copyright\s*(\(c\)|©)?\s*/i, '') || component.name);
  }
  return [...lines].sort();
}

// A licence's terms without the notices of whoever used it first.
function termsOf(text) {
  return text
    .split('\n')
    .filter((line) => !copyrightLine.test(line))
    .join('\n')
    .replace(/^\s*(the )?mit licen[sc]e( \(mit\))?\s*\n/i, '')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}

// --- Debian packages ---

function dpkgFileOwners() {
  const owners = new Map();
  const infoDir = '/var/lib/dpkg/info';
  for (const file of readdirSync(infoDir).sort()) {
    if (!file.endsWith('.list')) continue;
    const pkg = file.slice(0, -'.list'.length).replace(/:.*$/, '');
    for (const path of readFileSync(join(infoDir, file), 'utf8').split('\n')) {
      if (path && !owners.has(path)) owners.set(path, pkg);
    }
  }
  return owners;
}

function ownerOf(owners, path) {
  // A merged /usr: lists name either /lib/... or /usr/lib/...
  const candidates = [path, path.replace(/^\/usr\//, '/'), '/usr' + path];
  try {
    const real = realpathSync(path);
    candidates.push(real, real.replace(/^\/usr\//, '/'));
  } catch {
    /* a dangling path has no owner */
  }
  for (const candidate of candidates) if (owners.has(candidate)) return owners.get(candidate);
  return undefined;
}

function runtimeDepends(binaries) {
  if (binaries.length === 0) return [];
  const dir = mkdtempSync(join(tmpdir(), 'pimlow-shlibdeps-'));
  try {
    mkdirSync(join(dir, 'debian'));
    writeFileSync(join(dir, 'debian/control'), '');
    const output = execFileSync('dpkg-shlibdeps', ['-O', ...binaries.map((b) => realpathSync(b))], {
      cwd: dir,
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    const list = output.replace(/^shlibs:Depends=/, '').trim();
    return list
      .split(/[,|]/)
      .map((dep) => dep.trim().split(/[\s(]/)[0])
      .filter(Boolean);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// What a target is made of, from the build tree's own graph: its objects, the static libraries of the tree it
// links (and theirs) and the nodes that link. Order-only inputs ("||", a program it is merely built after, such as
// the server beside the shell) are not parts of it.
function buildParts(buildDir, target) {
  const objects = new Set();
  const linkers = new Set();
  const seen = new Set();
  const visit = (node) => {
    if (seen.has(node)) return;
    seen.add(node);
    const query = spawnSync('ninja', ['-C', buildDir, '-t', 'query', node], { encoding: 'utf8' });
    if (query.status !== 0) return;
    let inputs = false;
    for (const line of query.stdout.split('\n')) {
      const rule = line.match(/^\s+input:\s+(\S+)/);
      if (rule) {
        inputs = true;
        if (/LINKER/.test(rule[1])) linkers.add(node);
        continue;
      }
      if (/^\s+outputs:/.test(line)) inputs = false;
      const input = inputs && line.match(/^\s+(\|\|?\s+)?(\S+)$/);
      if (!input || input[1]?.startsWith('||')) continue;
      const path = input[2];
      if (path.endsWith('.o')) objects.add(path);
      else if (!path.startsWith('/usr/')) visit(path);
    }
  };
  visit(target);
  return { objects: [...objects], linkers: [...linkers] };
}

// Headers and static libraries that went into a target, from the build tree's own records.
function compiledInFiles(buildDir, target) {
  const { objects, linkers } = buildParts(buildDir, target);
  const files = new Set();
  if (objects.length > 0) {
    const deps = execFileSync('ninja', ['-C', buildDir, '-t', 'deps', ...objects], {
      encoding: 'utf8',
      maxBuffer: 64 * 1024 * 1024,
    });
    for (const line of deps.split('\n')) {
      const path = line.trim();
      if (path.startsWith('/usr/')) {
        files.add(path);
      } else if (path && !path.endsWith(':') && existsSync(resolve(buildDir, path))) {
        // A header reached through a link in the build tree (the WebAssembly build's JSON headers).
        const real = realpathSync(resolve(buildDir, path));
        if (real.startsWith('/usr/')) files.add(real);
      }
    }
  }
  // Static libraries named on a link line (the system's, and Emscripten's system libraries) are compiled in;
  // shared ones are linked at run time, which dpkg-shlibdeps accounts for.
  for (const linker of linkers) {
    const command = execFileSync('ninja', ['-C', buildDir, '-t', 'commands', '-s', linker], {
      encoding: 'utf8',
      maxBuffer: 64 * 1024 * 1024,
    });
    for (const token of command.split(/\s+/)) if (/^\/usr\/.*\.a$/.test(token)) files.add(token);
  }
  return [...files];
}

function debianPackages() {
  const owners = dpkgFileOwners();
  const roles = new Map();
  const note = (pkg, role) => {
    if (!roles.has(pkg)) roles.set(pkg, new Set());
    roles.get(pkg).add(role);
  };
  for (const pkg of runtimeDepends(words(args.binaries))) note(pkg, 'linked at run time');
  for (const pkg of words(args.depends)) note(pkg, 'run-time dependency');
  for (const entry of words(args.ninja)) {
    const [dir, target] = entry.split(':');
    for (const file of compiledInFiles(dir, target)) {
      const pkg = ownerOf(owners, file);
      if (pkg) note(pkg, `compiled into ${target}`);
    }
  }
  const packages = [];
  for (const [name, packageRoles] of roles) {
    const query = spawnSync('dpkg-query', ['-W', '-f=${Version}', name], { encoding: 'utf8' });
    const copyrightFile = `/usr/share/doc/${name}/copyright`;
    const text = existsSync(copyrightFile)
      ? readFileSync(copyrightFile, 'utf8').trim()
      : `(${name} installs no ${copyrightFile})`;
    packages.push({ name, version: query.stdout.trim(), roles: [...packageRoles].sort(), text });
  }
  return packages.sort(byName);
}

// --- output ---

const indent = (text) =>
  text
    .split('\n')
    .map((line) => (line.trim() === '' ? ' .' : ' ' + line.replace(/\s+$/, '')))
    .join('\n');
const field = (name, lines) =>
  `${name}: ${lines[0]}` +
  lines
    .slice(1)
    .map((line) => `\n ${line}`)
    .join('');

function copyrightFile(components, packages) {
  const ours = readFileSync(join(source, 'LICENSE'), 'utf8');
  const terms = new Map([['Expat', termsOf(ours)]]);
  const dist = new Set();
  for (const component of components) {
    for (const spdx of chosenLicenses(component.license)) {
      const name = dep5Name[spdx] ?? spdx;
      dist.add(name);
      if (terms.has(name)) continue;
      if (commonLicense[name]) {
        terms.set(name, `On Debian systems the full text is in /usr/share/common-licenses/${commonLicense[name]}.`);
      } else {
        terms.set(name, termsOf(component.text) || `The terms of ${spdx} as published by its authors.`);
      }
    }
  }
  const programs = words(args.binaries).map((binary) => `compiled into ${basename(binary)}`);
  const intoPrograms = (p) => p.roles.some((role) => programs.includes(role));
  const intoInterface = (p) => p.roles.some((role) => role.startsWith('compiled into') && !programs.includes(role));
  const linkedAtRunTime = (p) => p.roles.some((role) => !role.startsWith('compiled into'));
  const names = (filter) => packages.filter(filter).map((p) => p.name);
  const paragraphs = [
    [
      'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/',
      'Upstream-Name: Pimlow',
      `Upstream-Contact: ${args.maintainer}`,
      'Source: https://drovik.net',
      field('Comment', [
        'The licence of every third-party component, in its own words, and the',
        'copyright files of the Debian packages named below are collected in',
        `${docDir}/third-party-notices.gz.`,
      ]),
    ].join('\n'),
    ['Files: *', `Copyright: ${copyrightYear()} Drovik`, 'License: Expat'].join('\n'),
    args.dist &&
      [
        `Files: ${appDir}/dist/*`,
        field('Copyright', [`${copyrightYear()} Drovik`, ...copyrightsOf(components)]),
        `License: Expat and ${[...dist]
          .filter((name) => name !== 'Expat')
          .sort()
          .join(' and ')}`.replace(/ and $/, ''),
        field('Comment', [
          'The interface bundles these npm packages:',
          ...components.map((c) => `${c.name} ${c.version}, ${c.license.replace(/^\((.*)\)$/, '$1')}`),
          'Its core module is compiled by Emscripten with code from the Debian packages:',
          ...wrap(names(intoInterface).join(', ')),
        ]),
      ].join('\n'),
    [
      `Files: ${words(args.binaries)
        .map((binary) => `${appDir}/${basename(binary)}`)
        .join(' ')}`,
      `Copyright: ${copyrightYear()} Drovik`,
      'License: Expat',
      field('Comment', [
        'Compiled in from Debian packages (headers and static libraries):',
        ...wrap(names(intoPrograms).join(', ')),
        'Linked at run time from Debian packages:',
        ...wrap(names(linkedAtRunTime).join(', ')),
      ]),
    ].join('\n'),
    ...[...terms.keys()].sort().map((name) => `License: ${name}\n${indent(terms.get(name))}`),
  ].filter(Boolean);
  return paragraphs.join('\n\n') + '\n';
}

function wrap(text, width = 76) {
  const lines = [];
  let line = '';
  for (const word of words(text)) {
    if (line && line.length + 1 + word.length > width) {
      lines.push(line);
      line = word;
    } else {
      line = line ? `${line} ${word}` : word;
    }
  }
  if (line) lines.push(line);
  return lines.length > 0 ? lines : ['(none)'];
}

// The year of the commit being packaged, so that the file does not change with the day it is built.
function copyrightYear() {
  const epoch = Number(process.env.SOURCE_DATE_EPOCH);
  return new Date(Number.isFinite(epoch) && epoch > 0 ? epoch * 1000 : Date.now()).getUTCFullYear();
}

function noticesFile(components, packages) {
  const rule = '='.repeat(78);
  const out = [
    'Pimlow: third-party notices',
    '',
    'Pimlow is Copyright (c) Drovik and licensed under the MIT licence (see',
    `${docDir}/copyright). It ships or uses the components below.`,
  ];
  if (args.dist) out.push('', rule, `Part A. npm packages bundled into the interface (/${appDir}/dist)`, rule);
  for (const c of components) {
    const chosen = chosenLicenses(c.license).join(' and ');
    out.push(
      '',
      `${c.name} ${c.version}`,
      `Licence: ${c.license}${chosen !== c.license ? ` (taken under ${chosen})` : ''}`,
    );
    out.push(
      '',
      c.text || `(the package carries no licence file; its manifest declares ${c.license})`,
      '',
      '-'.repeat(78),
    );
  }
  out.push(
    '',
    rule,
    `${args.dist ? 'Part B. ' : ''}Debian packages: libraries the programs link at run time, and packages`,
    `whose headers or static libraries are compiled into the programs${args.dist ? ' or the core module' : ''}`,
    rule,
  );
  // Many packages of one source share one copyright file: each text is given once.
  const groups = new Map();
  for (const p of packages) {
    if (!groups.has(p.text)) groups.set(p.text, []);
    groups.get(p.text).push(p);
  }
  for (const [text, members] of groups) {
    out.push('');
    for (const p of members) out.push(`${p.name} ${p.version} (${p.roles.join(', ')})`);
    out.push('', text, '', '-'.repeat(78));
  }
  return out.join('\n') + '\n';
}

const components = npmComponents();
const packages = debianPackages();
mkdirSync(args.out, { recursive: true });
writeFileSync(join(args.out, 'copyright'), copyrightFile(components, packages));
writeFileSync(join(args.out, 'third-party-notices'), noticesFile(components, packages));
console.log(
  `notices: ${components.length} npm packages, ${packages.length} Debian packages -> ${join(args.out, 'copyright')}`,
);
