// Renders the icons and the banner in art/ to the PNG files in public/ with
// the system's headless Chromium. Run: node scripts/render-art.mjs
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const chromium = process.env.CHROMIUM ?? 'chromium';

function render(page, output, width, height) {
  const profile = mkdtempSync(join(tmpdir(), 'kelvo-art-'));
  try {
    execFileSync(chromium, [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${profile}`, '--hide-scrollbars', '--default-background-color=00000000',
      `--window-size=${width},${height}`, `--screenshot=${join(root, 'public', output)}`,
      `file://${join(root, 'art', page)}`,
    ], { stdio: 'ignore' });
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
}

/** A page that shows one SVG at an exact pixel size. */
function iconPage(svg, size) {
  const page = `icon-${svg}-${size}.html`;
  writeFileSync(join(root, 'art', page), `<!doctype html><style>html,body{margin:0;background:transparent}img{display:block;width:${size}px;height:${size}px}</style><img src="${svg}">`);
  return page;
}

const pages = [iconPage('mark.svg', 192), iconPage('mark-dark.svg', 64)];
render(pages[0], 'kelvo.png', 192, 192);
render(pages[1], 'kelvo-dark.png', 64, 64);
render('banner.html', 'banner.png', 264, 64);
for (const page of pages) rmSync(join(root, 'art', page));
