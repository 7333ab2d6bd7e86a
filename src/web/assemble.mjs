// Puts zeli.html together: the page's HTML with its styles and scripts inlined, the charting
// library among them, and the worker's script (the core's JavaScript with its WebAssembly, then
// worker.js) as a string that the page starts from a Blob. One file, nothing fetched.
//
// node assemble.mjs SOURCE_DIR CORE_JS UPLOT_DIST OUTPUT
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [sourceDir, coreJs, uplotDist, output] = process.argv.slice(2);
const read = (path) => readFileSync(path, 'utf8');

// Text that goes between <script> tags must not close the tag or open an HTML comment.
function scriptText(text, name) {
  if (/<\/script|<!--/i.test(text)) throw new Error(`${name} holds "</script" or "<!--": it can't be inlined`);
  return text;
}

const uplotLicense = read(join(uplotDist, '..', 'LICENSE')).trim();
const workerSource = read(coreJs) + '\n' + read(join(sourceDir, 'worker.js'));
// As a JSON string, with "</" written "<\/" so that no part of it can end the script element.
const workerString = JSON.stringify(workerSource).replace(/<\//g, '<\\/');

const style = '<style>\n' + read(join(uplotDist, 'uPlot.min.css')) + '\n' + read(join(sourceDir, 'page.css')) + '</style>';
const scripts = [
  '<script>\n/* uPlot, bundled from npm:\n' + uplotLicense.replace(/\*\//g, '* /') + '\n*/\n' +
    scriptText(read(join(uplotDist, 'uPlot.iife.min.js')), 'uPlot') + '\n</script>',
  '<script>\nconst zeliWorkerSource = ' + workerString + ';\n</script>',
  '<script>\n' + scriptText(read(join(sourceDir, 'page.js')), 'page.js') + '</script>',
].join('\n');

const page = read(join(sourceDir, 'page.html'));
for (const marker of ['<!-- zeli:style -->', '<!-- zeli:scripts -->']) {
  if (page.split(marker).length !== 2) throw new Error(`page.html must hold ${marker} once`);
}
writeFileSync(output, page.replace('<!-- zeli:style -->', () => style).replace('<!-- zeli:scripts -->', () => scripts));
