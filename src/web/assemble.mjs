// Puts zeli.html together: the page's HTML with its styles and scripts inlined, the charting
// library among them, the worker's script (the core's JavaScript with its WebAssembly, then
// worker.js) as a string that the page starts from a Blob, the built-in example, and the notices
// of everything it carries. One file, nothing fetched.
//
// node assemble.mjs SOURCE_DIR CORE_JS UPLOT_DIST OUTPUT EXAMPLE PROJECT_LICENSE HIGHWAY_LICENSE
//   PROJECT_LICENSE may name a file that does not exist: the About fold then says so.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [sourceDir, coreJs, uplotDist, output, example, projectLicense, highwayLicense] = process.argv.slice(2);
const read = (path) => readFileSync(path, 'utf8');

// Text that goes between <script> tags must not close the tag or open an HTML comment.
function scriptText(text, name) {
  if (/<\/script|<!--/i.test(text)) throw new Error(`${name} holds "</script" or "<!--": it can't be inlined`);
  return text;
}
// A string for a script, with "</" written "<\/" so that no part of it can end the script element.
const scriptString = (text) => JSON.stringify(text).replace(/<\//g, '<\\/');
const escapeHtml = (text) => text.replace(/[<>&]/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;' })[c]);

// From a Debian copyright file (machine-readable format): the stanza of the files matching
// `files` (its first Files entry), and the texts of the licences it names.
function debianNotice(path, files = '*') {
  const paragraphs = read(path).split(/\n\s*\n/);
  const field = (paragraph, name) => {
    const match = paragraph.match(new RegExp('^' + name + ':[ \\t]*(.*(?:\\n[ \\t].*)*)', 'm'));
    return match ? match[1].trim() : null;
  };
  const stanza = paragraphs.find((paragraph) => {
    const listed = field(paragraph, 'Files');
    return listed !== null && listed.split(/\s+/)[0] === files;
  });
  if (!stanza) throw new Error(`${path} has no stanza for ${files}`);
  const names = field(stanza, 'License').split('\n')[0].split(/\s+(?:or|and)\s+/).map((name) => name.trim());
  const texts = names.map((name) => paragraphs.find((paragraph) =>
    paragraph.startsWith('License: ' + name + '\n') || paragraph.startsWith('License:   ' + name + '\n')))
    .filter(Boolean);
  return [stanza.trim()].concat(texts.map((text) => text.trim())).join('\n\n');
}

const uplotLicense = read(join(uplotDist, '..', 'LICENSE')).trim();
const notices = [
  ['zeli', 'this page and the core compiled into it',
    existsSync(projectLicense) ? read(projectLicense).trim() : 'The repository holds no LICENSE file for zeli itself.'],
  ['uPlot 1.6.32', 'the plots (from npm)', uplotLicense],
  ['Highway', 'the distance kernel\'s vector code (compiled in)', read(highwayLicense).trim()],
  ['{fmt}', 'the writing of numbers (compiled in)', debianNotice('/usr/share/doc/libfmt-dev/copyright')],
  ['fast_float', 'the reading of numbers (compiled in)', debianNotice('/usr/share/doc/libfast-float-dev/copyright')],
  ['Emscripten', 'the C++ runtime and the glue code of the WebAssembly', debianNotice('/usr/share/doc/emscripten/copyright')],
  ['bzr.csv', 'the built-in example: the benzodiazepine receptor ligands of Sutherland, O\'Brien and Weaver (2003), ' +
    'as shipped in the RDKit\'s test data', debianNotice('/usr/share/doc/rdkit-data/copyright')],
];
const noticesHtml = '<p>zeli.html carries everything it runs; nothing is fetched. Its parts and their licences:</p>\n' +
  notices.map(([name, what, text]) => `<h3>${escapeHtml(name)}</h3>\n<p class="muted">${escapeHtml(what)}</p>\n` +
    `<pre>${escapeHtml(text)}</pre>`).join('\n');

const workerSource = read(coreJs) + '\n' + read(join(sourceDir, 'worker.js'));
const style = '<style>\n' + read(join(uplotDist, 'uPlot.min.css')) + '\n' + read(join(sourceDir, 'page.css')) + '</style>';
const scripts = [
  '<script>\n/* uPlot, bundled from npm:\n' + uplotLicense.replace(/\*\//g, '* /') + '\n*/\n' +
    scriptText(read(join(uplotDist, 'uPlot.iife.min.js')), 'uPlot') + '\n</script>',
  '<script>\nconst zeliWorkerSource = ' + scriptString(workerSource) + ';\n</script>',
  '<script>\nconst zeliExample = ' + scriptString(read(example)) + ';\n</script>',
  '<script>\n' + scriptText(read(join(sourceDir, 'page.js')), 'page.js') + '</script>',
].join('\n');

const page = read(join(sourceDir, 'page.html'));
const markers = { '<!-- zeli:style -->': style, '<!-- zeli:scripts -->': scripts, '<!-- zeli:notices -->': noticesHtml };
let assembled = page;
for (const [marker, text] of Object.entries(markers)) {
  if (page.split(marker).length !== 2) throw new Error(`page.html must hold ${marker} once`);
  assembled = assembled.replace(marker, () => text);
}
writeFileSync(output, assembled);
