// Draws the PNG icons of the site from web/icons/icon.svg in Debian's
// chromium, for the systems that want bitmaps (a phone's home screen):
//
//   node web/tools/icons.mjs      (writes web/icons/icon-192.png and icon-512.png)
//
// The PNGs are kept in the repository, so that building the site needs no
// browser; run this again after changing the SVG.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../../tests/web/browser.mjs';

const icons = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../icons');
const svg = readFileSync(path.join(icons, 'icon.svg'), 'utf8');
const chromium = await launchBrowser();
try {
  const page = await chromium.browser.newPage();
  for (const size of [192, 512]) {
    await page.setViewport({ width: size, height: size });
    await page.setContent(
      `<style>html,body{margin:0;background:transparent}svg{display:block;width:${size}px;height:${size}px}</style>${svg}`,
    );
    await page.screenshot({ path: path.join(icons, `icon-${size}.png`), omitBackground: true });
    console.log(`icons: icon-${size}.png`);
  }
} finally {
  await chromium.close();
}
