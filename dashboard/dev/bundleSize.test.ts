import { describe, expect, test } from 'vitest';
import { firstLoaded } from './bundleSize';

describe('firstLoaded', () => {
  test('names the module scripts, module preloads and style sheets, not icons or inline scripts', () => {
    const page = `<!doctype html>
<html lang="en">
  <head>
    <link rel="icon" type="image/png" href="/kelvo.png" />
    <link rel="apple-touch-icon" href="/kelvo.png" />
    <script>
      var theme = localStorage.getItem('kelvo.theme');
    </script>
    <script type="module" crossorigin src="/assets/index-BCnuEGge.js"></script>
    <link rel="modulepreload" crossorigin href="/assets/vendor-Q1w2E3r4.js">
    <link rel="stylesheet" crossorigin href="/assets/index-D546uS9P.css">
  </head>
  <body><div id="root"></div></body>
</html>`;
    expect(firstLoaded(page)).toEqual(['assets/index-BCnuEGge.js', 'assets/vendor-Q1w2E3r4.js', 'assets/index-D546uS9P.css']);
  });
});
