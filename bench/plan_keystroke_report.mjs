// Prints the results of plan_keystroke.mjs, one JSON argument per engine, side by side.
//
//   node plan_keystroke_report.mjs RESULT...
import { median, mib, ms, watchLine } from './engines.mjs';

const results = process.argv.slice(2).map((text) => JSON.parse(text));
const stats = (values) => `median ${ms(median(values))}, max ${ms(Math.max(...values))}`;
// Each part only when it was measured: a run that stopped at a step that did not finish shows
// what came before it.
for (const r of results) {
  console.log(`== ${r.engine}, ${r.files} files${r.unfinished ? ` (incomplete: ${r.unfinished})` : ''}`);
  if (r.readyMs !== undefined) console.log(`drop to Ready: ${ms(r.readyMs)}; ${watchLine(r.dropWatch)}`);
  const keys = r.single ?? [];
  const pick = (field) => keys.map((k) => k[field]);
  if (keys.length) {
    const page = keys.map((k) => k.morphed - k.arrived);
    console.log(`keystroke to updated names (${keys.length} keys, one at a time): ${stats(pick('morphed'))}; laid out ${stats(pick('laidOut'))}; next frame ${stats(pick('frame'))}`);
    console.log(`  keydown to patch arrived (application + socket): ${stats(pick('arrived'))}`);
    console.log(`  patch arrived to names in the page (parse + morph): ${stats(page)} (in receive ${stats(pick('receive'))}); patch ${Math.round(median(pick('bytes')) / 1024)} KiB`);
    console.log(`  per key (ms, updated names): ${pick('morphed').map((v) => Math.round(v)).join(' ')}`);
  }
  if (r.keysWatch) console.log(`  during the keys: ${watchLine(r.keysWatch)}`);
  if (r.burst) console.log(`burst of ${r.burst.keys} keys at 40 ms: names settled ${ms(r.burst.morphed)} after the last key (patch arrived after ${ms(r.burst.arrived)})`);
  if (r.scroll) console.log(`jump to the last row: shown after ${ms(r.scroll.shown)}, next frame ${ms(r.scroll.frame)}; ${watchLine(r.scrollWatch)}`);
  for (const sr of r.scrollRuns ?? []) {
    console.log(`scrolling ${sr.frames} frames at ${sr.step} px: ${ms(sr.ms)}, ${sr.blank} frames with part of the view blank, largest gap between frames ${ms(sr.maxFrameGapMs)}; view filled ${ms(sr.filledAfterMs)} after the last step`);
  }
  if (r.run) console.log(`process run (${r.files} renames in place): ${ms(r.run.ms)}; page patches ${r.run.patches}, time in receive ${ms(r.run.receiveMs)} (slowest ${ms(r.run.maxReceiveMs)}); ${watchLine(r.run.watch)}`);
  const m = r.memory ?? {};
  const line = (label, v) => `${label} RSS ${mib(v.rssMiB)} PSS ${mib(v.pssMiB)}${v.jsHeapMiB ? ` JS heap ${mib(v.jsHeapMiB)}` : ''}${v.elements ? ` (${v.elements} elements)` : ''}`;
  const shown = [['empty page', m.empty], ['Ready', m.ready], ['after the keys', m.typed], ['at the last row', m.scrolled], ['after the run', m.done]]
    .filter(([, v]) => v).map(([label, v]) => line(label, v));
  if (shown.length) console.log(`renderer memory: ${shown.join('; ')}`);
}
