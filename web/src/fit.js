// The font size at which the 80 columns of the screen fit a width: at most
// the comfortable size of a desktop, down to what a phone's width allows.

export const MAX_FONT_SIZE = 18;
export const MIN_FONT_SIZE = 4;

// `width`: pixels available; `cellRatio`: a cell's width per pixel of font
// size (about 0.6 for a monospaced font). Half-pixel steps.
export function fittedFontSize(width, cellRatio) {
  if (!(width > 0) || !(cellRatio > 0)) return MAX_FONT_SIZE;
  const size = Math.floor((width / (80 * cellRatio)) * 2) / 2;
  return Math.max(MIN_FONT_SIZE, Math.min(MAX_FONT_SIZE, size));
}
