// Prints the results of plan_keystroke.mjs, one JSON argument per engine, side by side.
//
//   node plan_keystroke_report.mjs RESULT...
import { median, mib, ms, watchLine } from './engines.mjs';

const results = process.argv.slice(2).map((text) => JSON.parse(text));
const stats = (values) => `median ${ms(median(values))}, max ${ms(Math.max(...values))}`;
for (const r of results) {
  if (r.unfinished) {
    console.log(`== ${r.engine}, ${r.files} files: ${r.unfinished}; nothing measured after it`);
    continue;
  }
  const keys = r.single;
  const pick = (field) => keys.map((k) => k[field]);
  const page = keys.map((k) => k.morphed - k.arrived);
  console.log(`== ${r.engine}, ${r.files} files`);
  console.log(`drop to Ready: ${ms(r.readyMs)}; ${watchLine(r.dropWatch)}`);
  console.log(`keystroke to updated names (${keys.length} keys, one at a time): ${stats(pick('morphed'))}; laid out ${stats(pick('laidOut'))}; next frame ${stats(pick('frame'))}`);
  console.log(`  keydown to patch arrived (application + socket): ${stats(pick('arrived'))}`);
  console.log(`  patch arrived to names in the page (parse + morph): ${stats(page)} (in receive ${stats(pick('receive'))}); patch ${Math.round(median(pick('bytes')) / 1024)} KiB`);
  console.log(`  per key (ms, updated names): ${pick('morphed').map((v) => Math.round(v)).join(' ')}`);
  console.log(`  during the keys: ${watchLine(r.keysWatch)}`);
  console.log(`burst of ${r.burst.keys} keys at 40 ms: names settled ${ms(r.burst.morphed)} after the last key (patch arrived after ${ms(r.burst.arrived)})`);
  console.log(`jump to the last row: shown after ${ms(r.scroll.shown)}, next frame ${ms(r.scroll.frame)}; ${watchLine(r.scrollWatch)}`);
  for (const sr of r.scrollRuns) {
    console.log(`scrolling ${sr.frames} frames at ${sr.step} px: ${ms(sr.ms)}, ${sr.blank} frames with part of the view blank, largest gap between frames ${ms(sr.maxFrameGapMs)}; view filled ${ms(sr.filledAfterMs)} after the last step`);
  }
  console.log(`process run (${r.files} renames in place): ${ms(r.run.ms)}; page patches ${r.run.patches}, time in receive ${ms(r.run.receiveMs)} (slowest ${ms(r.run.maxReceiveMs)}); ${watchLine(r.run.watch)}`);
  const m = r.memory;
  const line = (label, v) => `${label} RSS ${mib(v.rssMiB)} PSS ${mib(v.pssMiB)}${v.jsHeapMiB ? ` JS heap ${mib(v.jsHeapMiB)}` : ''}${v.elements ? ` (${v.elements} elements)` : ''}`;
  console.log(`renderer memory: ${[line('empty page', m.empty), line('Ready', m.ready), line('after the keys', m.typed), line('at the last row', m.scrolled), line('after the run', m.done)].join('; ')}`);
}
