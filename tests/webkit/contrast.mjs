// Contrast as the eye gets it: measured on the pixels an engine drew, not on the colours the
// style sheet asked for. Ratios follow WCAG 2 (relative luminance of sRGB colours).

function linear(channel) {
  const c = channel / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

export function luminance([r, g, b]) {
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

export function contrast(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

export function hex([r, g, b]) {
  return `#${[r, g, b].map((c) => c.toString(16).padStart(2, '0')).join('')}`;
}

export function parseHex(text) {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text);
  return [parseInt(m[1], 16), parseInt(m[2], 16), parseInt(m[3], 16)];
}

// The largest channel difference of two colours.
export function distance(a, b) {
  return Math.max(...a.map((c, i) => Math.abs(c - b[i])));
}

function pixel(image, x, y) {
  const i = (y * image.width + x) * 4;
  return [image.data[i], image.data[i + 1], image.data[i + 2]];
}

// Pixels of a rectangle {x, y, width, height} (device pixels, clipped to the image).
export function pixelsIn(image, rect) {
  const out = [];
  const x0 = Math.max(0, Math.round(rect.x));
  const y0 = Math.max(0, Math.round(rect.y));
  const x1 = Math.min(image.width, Math.round(rect.x + rect.width));
  const y1 = Math.min(image.height, Math.round(rect.y + rect.height));
  for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) out.push(pixel(image, x, y));
  return out;
}

// Pixels on the outline of a rectangle grown by `offset` pixels (negative: inside it).
export function ringOf(image, rect, offset) {
  const x0 = Math.round(rect.x) - offset;
  const y0 = Math.round(rect.y) - offset;
  const x1 = Math.round(rect.x + rect.width) - 1 + offset;
  const y1 = Math.round(rect.y + rect.height) - 1 + offset;
  const out = [];
  const add = (x, y) => {
    if (x >= 0 && y >= 0 && x < image.width && y < image.height) out.push(pixel(image, x, y));
  };
  for (let x = x0; x <= x1; x++) { add(x, y0); add(x, y1); }
  for (let y = y0 + 1; y < y1; y++) { add(x0, y); add(x1, y); }
  return out;
}

// The colour most pixels have: a control's fill, a border, a background.
export function dominant(pixels) {
  const counts = new Map();
  let best = null;
  let bestCount = 0;
  for (const p of pixels) {
    const key = (p[0] << 16) | (p[1] << 8) | p[2];
    const n = (counts.get(key) ?? 0) + 1;
    counts.set(key, n);
    if (n > bestCount) { best = p; bestCount = n; }
  }
  return best;
}

// How far the drawn foreground (glyphs, a tick) stands out from `ground`: the contrast that at
// least `minimum` pixels reach, so a stray pixel of anti-aliasing or a caret proves nothing.
export function foregroundContrast(pixels, ground, minimum = 12) {
  const ratios = pixels.map((p) => contrast(p, ground)).sort((a, b) => b - a);
  return ratios.length >= minimum ? ratios[minimum - 1] : 1;
}
