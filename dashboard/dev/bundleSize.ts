// Prints the gzip size of what the page loads first (the application script
// and its style sheet) and fails the build when it grows past the budget.
import { gzipSync } from 'node:zlib';
import type { Plugin } from 'vite';

export function bundleSize(budgetBytes: number): Plugin {
  return {
    name: 'kelvo-bundle-size',
    apply: 'build',
    generateBundle(_options, bundle) {
      const kb = (n: number) => `${(n / 1024).toFixed(1)} KB`;
      let main = 0;
      const lines: string[] = [];
      for (const file of Object.values(bundle)) {
        const source = file.type === 'chunk' ? file.code : file.source;
        const gz = gzipSync(typeof source === 'string' ? Buffer.from(source) : Buffer.from(source), { level: 9 }).length;
        const first = (file.type === 'chunk' && file.isEntry) || file.fileName.endsWith('.css');
        if (first) main += gz;
        if (file.type === 'chunk' || file.fileName.endsWith('.css')) {
          lines.push(`  ${file.fileName.padEnd(40)} ${kb(gz).padStart(9)} gzip${first ? '  (main)' : ''}`);
        }
      }
      this.info(`bundle sizes:\n${lines.sort().join('\n')}\n  main bundle: ${kb(main)} gzip (budget ${kb(budgetBytes)})`);
      if (main > budgetBytes) this.error(`main bundle ${kb(main)} gzip is over the budget of ${kb(budgetBytes)}`);
    },
  };
}
