// Writes tests/theme/data/scheme_vectors.json: the light and dark colour schemes of a few seed
// colours as the reference Material colour utilities compute them. The theme tests compare the
// C++ scheme generator against this file colour by colour.
//
//   cd scripts/theme-vectors && npm ci && node make-vectors.mjs
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
// The package's index module does not load under Node's ESM resolver (one of its imports lacks
// the .js extension), so the two modules needed are imported by file.
const utilities = resolve(here, 'node_modules/@material/material-color-utilities');
const { Hct } = await import(resolve(utilities, 'hct/hct.js'));
const { Scheme } = await import(resolve(utilities, 'scheme/scheme.js'));
const output = resolve(here, '../../tests/theme/data/scheme_vectors.json');
const packageInfo = JSON.parse(
  readFileSync(resolve(utilities, 'package.json'), 'utf8'));

// The application's seed first, then seeds that reach the edges of the algorithm: full-chroma
// primaries, achromatic greys (hue of a grey is meaningless, chroma ~0), black and white (tone 0
// and 100), pure yellow (its hue falls in the band where tone 99 is averaged) and a yellow just
// below that band, a purple, a cyan and a dark orange.
const seeds = [
  { name: 'app', argb: 0xff19a974 },
  { name: 'red', argb: 0xffff0000 },
  { name: 'blue', argb: 0xff0000ff },
  { name: 'grey', argb: 0xff808080 },
  { name: 'black', argb: 0xff000000 },
  { name: 'white', argb: 0xffffffff },
  { name: 'yellow', argb: 0xffffff00 },
  { name: 'lemon', argb: 0xffffeb3b },
  { name: 'purple', argb: 0xff6750a4 },
  { name: 'cyan', argb: 0xff00bcd4 },
  { name: 'orange', argb: 0xffb35300 },
];

const hex = (argb) => {
  if (((argb >>> 24) & 0xff) !== 0xff) throw new Error(`colour ${argb.toString(16)} is not opaque`);
  return '#' + (argb & 0xffffff).toString(16).padStart(6, '0').toUpperCase();
};

const describe = (scheme) => {
  const colours = {};
  for (const [role, argb] of Object.entries(scheme.toJSON())) colours[role] = hex(argb);
  return colours;
};

const vectors = {
  generator: `${packageInfo.name} ${packageInfo.version}, Scheme.light / Scheme.dark`,
  seeds: seeds.map(({ name, argb }) => {
    const hct = Hct.fromInt(argb);
    return {
      name,
      seed: hex(argb),
      hue: hct.hue,
      chroma: hct.chroma,
      tone: hct.tone,
      light: describe(Scheme.light(argb)),
      dark: describe(Scheme.dark(argb)),
    };
  }),
};

writeFileSync(output, JSON.stringify(vectors, null, 2) + '\n');
console.log(`wrote ${vectors.seeds.length} seeds to ${output}`);
