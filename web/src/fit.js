// The font size at which the 80x25 screen fits a width and a height: at
// most the comfortable size of a desktop, down to what a phone allows.

export const MAX_FONT_SIZE = 18;
export const MIN_FONT_SIZE = 4;

// `width`, `height`: pixels available; `cellRatio`, `lineRatio`: a cell's
// width and height per pixel of font size (about 0.6 and 1.17 for a
// monospaced font). Half-pixel steps. Without a height, the width decides.
export function fittedFontSize(width, cellRatio, height = Infinity, lineRatio = 0) {
  if (!(width > 0) || !(cellRatio > 0)) return MAX_FONT_SIZE;
  let size = width / (80 * cellRatio);
  if (height > 0 && lineRatio > 0) size = Math.min(size, height / (25 * lineRatio));
  size = Math.floor(size * 2) / 2;
  return Math.max(MIN_FONT_SIZE, Math.min(MAX_FONT_SIZE, size));
}
