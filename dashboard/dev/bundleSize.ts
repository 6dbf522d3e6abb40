// The main bundle: what the page loads before anything else (the files
// index.html names: the application script, its preloaded chunks and its
// style sheets), gzipped at level 9. The build prints it and fails when it
// grows past the budget; the first-chart benchmark weighs the files the
// tracker serves the same way.
import { gzipSync } from 'node:zlib';
import type { Plugin } from 'vite';

export const MAIN_BUNDLE_BUDGET = 250 * 1024;

export const kb = (n: number) => `${(n / 1024).toFixed(1)} KB`;

export const gzipSize = (contents: string | Uint8Array) =>
  gzipSync(typeof contents === 'string' ? Buffer.from(contents) : contents, { level: 9 }).length;

/** The paths (without the leading "/") of the module scripts, module preloads and style sheets a page names. */
export function firstLoaded(indexHtml: string): string[] {
  const paths: string[] = [];
  for (const [tag, element] of indexHtml.matchAll(/<(script|link)\b[^>]*>/g)) {
    const loadsFirst =
      element === 'script' ? /\btype="module"/.test(tag) : /\brel="(stylesheet|modulepreload)"/.test(tag);
    const path = /\b(?:src|href)="\/([^"]+)"/.exec(tag)?.[1];
    if (loadsFirst && path) paths.push(path);
  }
  return paths;
}

export const describeMain = (bytes: number, budgetBytes: number) =>
  `main bundle: ${kb(bytes)} gzip (budget ${kb(budgetBytes)})`;

const text = (source: string | Uint8Array) => (typeof source === 'string' ? source : new TextDecoder().decode(source));

export function bundleSize(budgetBytes: number): Plugin {
  return {
    name: 'kelvo-bundle-size',
    apply: 'build',
    // Once the files are final: until then the script still holds the
    // placeholders of its preload lists, and index.html may be missing.
    writeBundle(_options, bundle) {
      const page = bundle['index.html'];
      if (page?.type !== 'asset') return this.error('the bundle holds no index.html');
      const first = new Set(firstLoaded(text(page.source)));
      let main = 0;
      const lines: string[] = [];
      for (const file of Object.values(bundle)) {
        if (file.type !== 'chunk' && !file.fileName.endsWith('.css')) continue;
        const gz = gzipSize(file.type === 'chunk' ? file.code : file.source);
        const isMain = first.has(file.fileName);
        if (isMain) main += gz;
        lines.push(`  ${file.fileName.padEnd(40)} ${kb(gz).padStart(9)} gzip${isMain ? '  (main)' : ''}`);
      }
      this.info(`bundle sizes:\n${lines.sort().join('\n')}\n  ${describeMain(main, budgetBytes)}`);
      if (main > budgetBytes) this.error(`main bundle ${kb(main)} gzip is over the budget of ${kb(budgetBytes)}`);
    },
  };
}
