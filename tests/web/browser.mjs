// Debian's chromium, headless, driven by puppeteer-core: the browser of the
// end-to-end tests. Never downloads a browser; on this closed network the
// browser's own background connections are turned off.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// From web/node_modules, where npm ci put it.
const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../web');
const puppeteer = createRequire(path.join(web, 'package.json'))('puppeteer-core');

export function chromiumPath() {
  if (process.env.VIST_CHROMIUM) return process.env.VIST_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error('chromium not found on PATH (scripts/test-web installs it)');
}

// Resolves with { browser, close() }; each launch has a fresh profile.
export async function launchBrowser() {
  const profile = mkdtempSync(path.join(os.tmpdir(), 'vist-chromium-'));
  const args = [
    '--headless=new',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-dev-shm-usage',
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    args,
    // The profile is ours; puppeteer's defaults would add a second one.
    userDataDir: profile,
    protocolTimeout: 60000,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The built site on a local server (an ephemeral port) and a browser to
// load it in. Resolves with { url, browser, bytesSent(), close() }.
export async function startSite(siteDir) {
  const { serve } = await import('../../web/tools/serve.mjs');
  const server = await serve(siteDir);
  const chromium = await launchBrowser();
  return {
    url: server.url,
    browser: chromium.browser,
    bytesSent: server.bytesSent,
    close: async () => {
      await chromium.close();
      await server.close();
    },
  };
}
