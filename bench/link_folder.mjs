// Fills a folder with COUNT hard links (copies where links fail) of the given fixture files, each
// under a camera-style name of its own: BASE_TRACK + "." + 8 hex digits + ".mxf". With `per-file`
// every link gets a new identifier; with `per-copy` the files of one round through the sources
// share one (as the files of one clip do).
//
//   node link_folder.mjs per-file|per-copy FOLDER COUNT SOURCE...
import { copyFileSync, linkSync, mkdirSync } from 'node:fs';
import path from 'node:path';

const [mode, folder, countText, ...sources] = process.argv.slice(2);
const count = Number(countText);
if (!['per-file', 'per-copy'].includes(mode) || !folder || !(count >= 0) || sources.length === 0) {
  console.error('usage: link_folder.mjs per-file|per-copy FOLDER COUNT SOURCE...');
  process.exit(2);
}
mkdirSync(folder, { recursive: true });
let made = 0;
for (let round = 0; made < count; round++) {
  for (const source of sources) {
    if (made === count) break;
    const id = (0x10000000 + (mode === 'per-file' ? made : round)).toString(16).toUpperCase();
    const base = path.basename(source).replace(/\.[^.]*\.mxf$/, '');
    const target = path.join(folder, `${base}.${id}.mxf`);
    try {
      linkSync(source, target);
    } catch {
      copyFileSync(source, target);
    }
    made += 1;
  }
}
