// The page: the choices of a data set and its options, the threshold, the index, two plots and
// the downloads. Choices left on automatic are told from the file by the core; after a reading the
// controls show the choices it used, and the read line says why. Every number shown comes from the
// core in the worker (zeliWorkerSource, put before this script); this script only shows them.
//
// What is on screen always belongs to one file: a new reading hides the results of the one before
// until its own are in, and a new file starts every choice from automatic.
// document.body.dataset.state tells where the page is: empty, busy, ready, cancelled or error.
'use strict';

const byId = (id) => document.getElementById(id);
const ui = {
  file: byId('data-file'), dropZone: byId('drop-zone'), fileName: byId('file-name'), example: byId('use-example'),
  idColumn: byId('id-column'), activityColumn: byId('activity-column'), exclude: byId('exclude-columns'),
  keep: byId('keep-columns'),
  delimiter: byId('delimiter'), delimiterOther: byId('delimiter-other'), decimalComma: byId('decimal-comma'),
  missing: byId('missing'), missingMarks: byId('missing-marks'), header: byId('header'), unitsRow: byId('units-row'),
  encoding: byId('encoding'), scale: byId('scale'),
  progress: byId('progress'), cancel: byId('cancel'), status: byId('status'),
  readLine: byId('read-line'), error: byId('error'), errorDetails: byId('error-details'),
  errorCommand: byId('error-command'), warnings: byId('warnings'),
  resultOf: byId('result-of'), results: byId('results'),
  threshold: byId('threshold'), slider: byId('threshold-slider'), thresholdError: byId('threshold-error'),
  thresholdNote: byId('threshold-note'), index: byId('zeli-index'), indexNote: byId('index-note'), rates: byId('rates'),
  meaning: byId('meaning'), permutations: byId('permutations'), seed: byId('seed'),
  significanceError: byId('significance-error'),
  actives: byId('actives'), lessActives: byId('less-actives'),
  truePositives: byId('true-positives'), trueNegatives: byId('true-negatives'),
  downloadReport: byId('download-report'), downloadSweep: byId('download-sweep'),
  shell: byId('shell'), copyCommand: byId('copy-command'),
  commands: { bash: byId('command'), cmd: byId('command-cmd'), powershell: byId('command-powershell') },
  plotSweep: byId('plot-sweep'), plotAxis: byId('plot-axis'), pointInfo: byId('point-info'),
  sweepKey: byId('sweep-key'), axisKey: byId('axis-key'), sweepSummary: byId('sweep-summary'),
  axisSummary: byId('axis-summary'),
};
const colours = {
  H: '#c2410c', L: '#2563eb', index: '#1d2433', reference: '#6b7280', threshold: '#7c3aed', none: '#8a94a6',
  agrees: '#15803d', disagrees: '#b42318', space: '#0f766e', chance: 'rgba(107,114,128,0.22)',
};
const translucent = { H: 'rgba(194,65,12,0.45)', L: 'rgba(37,99,235,0.45)', none: 'rgba(138,148,166,0.45)' };
const bands = { H: 'rgba(194,65,12,0.10)', L: 'rgba(37,99,235,0.10)' };
const REFERENCE = 0.65;
const missingPolicies = { 'error': 0, 'drop-columns': 1, 'drop-rows': 2 };
const decimalCommaChoices = { auto: -1, no: 0, yes: 1 };
const DEFAULT_SEED = '20261218';

const plural = (count, one, many) => count.toLocaleString('en') + ' ' + (count === 1 ? one : many || one + 's');

// ---- The worker ------------------------------------------------------------------------------

const workerUrl = URL.createObjectURL(new Blob([zeliWorkerSource], { type: 'text/javascript' }));
const pending = new Map();
let nextRequest = 1;
let worker = null;
let workerHasFile = false;  // the chosen file's bytes are in the worker's heap
let loadsRunning = 0;       // readings sent to the worker and not answered yet

// A new worker, in place of one whose computation is no longer wanted: the requests it had not
// answered are answered { stale: true }.
function startWorker() {
  if (worker) worker.terminate();
  pending.forEach((resolve) => resolve({ stale: true }));
  pending.clear();
  workerHasFile = false;
  loadsRunning = 0;
  worker = new Worker(workerUrl);
  worker.onmessage = (event) => {
    const message = event.data;
    if (message.type === 'progress') {
      showProgress(message.fraction);
    } else if (pending.has(message.id)) {
      pending.get(message.id)(message.reply);
      pending.delete(message.id);
    }
  };
  worker.onerror = (event) => {
    showError('zeli: the computation could not start in this browser (' + (event.message || 'no reason given') + ')',
      ['data-file']);
    setState('error');
  };
}
startWorker();

// Sends a request to the worker; resolves with its reply.
function ask(type, fields = {}, transfer = []) {
  const id = nextRequest++;
  return new Promise((resolve) => {
    pending.set(id, resolve);
    worker.postMessage({ type, id, ...fields }, transfer);
  });
}

// ---- State -----------------------------------------------------------------------------------

let chosenFile = null;   // a File, or { name, buffer } for the built-in example
let fileName = '';
let loaded = null;       // the data set as the core read and placed it
let atThreshold = null;  // the core's answer at the current threshold
let loadGeneration = 0;  // a later reading makes an earlier one's answer stale
let thresholdGeneration = 0;
let hovered = -1;        // the compound whose pair is shown in the axis plot
let sweepPlot = null;
let axisPlot = null;

function setState(state) { document.body.dataset.state = state; }

// An error: its first line under the control it is about (the first the core names; the file's
// own otherwise), the whole of it and the command line of the same reading folded below.
function showError(text, controls = []) {
  document.querySelectorAll('#input-panel .field-error').forEach((element) => element.remove());
  document.querySelectorAll('.field.suggested').forEach((field) => field.classList.remove('suggested'));
  ui.error.textContent = text;
  ui.errorDetails.hidden = !text;
  ui.errorDetails.open = false;
  ui.errorCommand.textContent = text ? commandFor('bash', chosenCommandArguments()) : '';
  if (!text) return;
  const fields = controls.map((id) => byId(id) && byId(id).closest('.field')).filter(Boolean);
  if (fields.length === 0) fields.push(byId('field-data-file'));
  fields.forEach((field) => field.classList.add('suggested'));
  const summary = document.createElement('p');
  summary.className = 'field-error';
  summary.id = 'field-error';
  summary.setAttribute('role', 'alert');
  summary.textContent = text.split('\n')[0].replace(/^zeli: /, '');
  fields[0].append(summary);
}

// An answer's warnings, each with the controls its remedies name: [{ text, controls }].
function warningsOf(reply) {
  return (reply.warnings || []).map((text, k) => ({ text, controls: (reply.warning_controls || [])[k] || [] }));
}

// The warnings; a control that one's remedy names is outlined, and a button beside the warning
// takes the focus to it.
function showWarnings(warnings) {
  document.querySelectorAll('.field.pointed').forEach((field) => field.classList.remove('pointed'));
  ui.warnings.replaceChildren(...warnings.map(({ text, controls }) => {
    const item = document.createElement('li');
    item.textContent = 'zeli: warning: ' + text;
    const fields = controls.map((id) => byId(id)).filter(Boolean);
    if (fields.length > 0) {
      item.dataset.controls = controls.join(' ');
      fields.forEach((control) => control.closest('.field').classList.add('pointed'));
      const go = document.createElement('button');
      go.type = 'button';
      go.className = 'secondary';
      go.textContent = 'Show';
      go.addEventListener('click', () => fields[0].focus());
      item.append(go);
    }
    return item;
  }));
  ui.warnings.hidden = warnings.length === 0;
}

function showProgress(fraction) {
  ui.progress.hidden = false;
  if (fraction === null) {
    ui.progress.removeAttribute('value');
  } else {
    ui.progress.value = fraction;
    ui.status.textContent = 'Computing the distances of ' + fileName + '… ' + Math.floor(fraction * 100) + '%';
  }
}

// The delimiter chosen; empty for automatic (told from line 1).
function delimiter() {
  if (ui.delimiter.value === 'auto') return '';
  if (ui.delimiter.value === 'tab') return '\t';
  if (ui.delimiter.value === 'other') return ui.delimiterOther.value || ',';
  return ui.delimiter.value;
}

function makeOption(value, text) {
  const option = document.createElement('option');
  option.value = value;
  option.textContent = text;
  option.title = text;  // the whole name, where the select cuts it short
  return option;
}

// A select's title is its choice in full, for names too long to show.
function titleSelects() {
  [ui.idColumn, ui.activityColumn].forEach((select) => {
    select.title = select.selectedOptions[0] ? select.selectedOptions[0].textContent : '';
  });
  [ui.exclude, ui.keep].forEach((select) => {
    select.title = Array.from(select.selectedOptions).map((option) => option.textContent).join('\n');
  });
}

// The selects' columns, by position (values 1, 2, ...), each set to automatic: line 1's fields
// name them when it is a header.
function fillColumns(names) {
  const header = ui.header.checked;
  const columns = () => names.map((name, k) =>
    makeOption(String(k + 1), header ? (k + 1) + ': ' + (name === '' ? '(no name)' : name) : 'column ' + (k + 1)));
  [ui.idColumn, ui.activityColumn].forEach((select) => {
    select.replaceChildren(makeOption('', 'automatic'), ...columns());
    select.value = '';
    delete select.dataset.inferred;
  });
  ui.exclude.replaceChildren(...columns());
  ui.keep.replaceChildren(...columns());
  [ui.idColumn, ui.activityColumn, ui.exclude, ui.keep].forEach((select) => { select.disabled = names.length === 0; });
  titleSelects();
}

// A column select's choice for the core: its position, or 0 to leave it to the file. A column
// the select shows only because the file's layout chose it stays the file's to choose.
function columnChoice(select) {
  if (select.value === '' || select.value === select.dataset.inferred) return 0;
  return Number(select.value);
}

// The columns chosen in a multiple select (Leave out, Keep as descriptors): those the file's
// layout did not choose by itself.
function multipleChoices(select) {
  return Array.from(select.selectedOptions).filter((option) => !option.dataset.inferred)
    .map((option) => Number(option.value));
}
const excludedChoices = () => multipleChoices(ui.exclude);
const keptChoices = () => multipleChoices(ui.keep);

// The marks typed in More missing-value marks: one a line, without the blanks around it (fields
// are read without them), empty lines left out. A mark may hold commas or any other character.
function missingMarks() {
  return ui.missingMarks.value.split(/\r\n|\r|\n/).map((line) => line.replace(/^[ \t\v\f]+|[ \t\v\f]+$/g, ''))
    .filter((mark) => mark !== '');
}

// The second header row is skipped: asked for, under a header.
const unitsRow = () => ui.header.checked && ui.unitsRow.checked;

// The marks of the last reading asked for, one a line: a box left with the same marks reads nothing again.
let marksRead = '';
function readMarks() {
  const marks = missingMarks();
  marksRead = marks.join('\n');
  return marks;
}

// A multiple select shows the columns of `uses` chosen; those the reading chose itself, not the
// person, are marked as inferred. The inferred choices of the reading before are cleared first.
function showMultiple(select, uses) {
  forgetMultiple(select);
  uses.forEach((use) => {
    const option = select.options[use.position - 1];
    if (!option) return;
    option.selected = true;
    if (use.reason !== 'given' && use.reason !== 'confirmed') option.dataset.inferred = '1';
  });
}

function forgetMultiple(select) {
  Array.from(select.options).forEach((option) => {
    if (option.dataset.inferred) option.selected = false;
    delete option.dataset.inferred;
  });
}

// The selects show the columns the reading used; those it chose itself are marked as inferred.
function showLayout(layout) {
  const show = (select, use) => {
    if (use.reason === 'given' || use.position === null) return;
    select.value = String(use.position);
    select.dataset.inferred = select.value;
  };
  show(ui.idColumn, layout.id);
  show(ui.activityColumn, layout.activity);
  showMultiple(ui.exclude, layout.left_out);
  showMultiple(ui.keep, layout.confirmed);
  const automatic = (select, text) => { select.options[0].textContent = 'automatic' + text; };
  automatic(ui.delimiter, layout.delimiter_detected ? ': ' + delimiterName(layout.delimiter) : '');
  automatic(ui.decimalComma, ui.decimalComma.value === 'auto' ? (layout.decimal_comma ? ': yes' : ': no') : '');
  ui.encoding.textContent = layout.encoding + ' (told from the file)';
  titleSelects();
}

// After a failed reading the columns the file had chosen are no longer known: automatic again.
function forgetLayout() {
  [ui.idColumn, ui.activityColumn].forEach((select) => {
    if (select.dataset.inferred && select.value === select.dataset.inferred) select.value = '';
    delete select.dataset.inferred;
  });
  [ui.exclude, ui.keep].forEach(forgetMultiple);
  ui.delimiter.options[0].textContent = 'automatic';
  ui.decimalComma.options[0].textContent = 'automatic';
  ui.encoding.textContent = '–';
  titleSelects();
}

// A new file starts from automatic everywhere: no choice made for the file before carries over.
function resetChoices() {
  ui.delimiter.value = 'auto';
  ui.delimiterOther.value = '';
  ui.delimiterOther.hidden = true;
  ui.decimalComma.value = 'auto';
  ui.missing.value = 'error';
  ui.missingMarks.value = '';
  ui.header.checked = true;
  ui.unitsRow.checked = false;
  ui.unitsRow.disabled = false;
  ui.scale.value = 'none';
  ui.threshold.value = '';
  forgetLayout();
}

function delimiterName(character) {
  const names = { ',': ', comma', ';': '; semicolon', '\t': 'tab', '|': '| bar' };
  return names[character] || character;
}

const resultCells = () => [ui.actives, ui.lessActives, ui.truePositives, ui.trueNegatives];

// What depended on the threshold: gone, so that nothing of an old value stands beside a new one.
function clearThresholdResult() {
  atThreshold = null;
  hovered = -1;
  ui.index.textContent = '–';
  ui.indexNote.textContent = '';
  ui.meaning.textContent = '';
  delete ui.index.dataset.threshold;
  ui.rates.replaceChildren();
  resultCells().forEach((cell) => { cell.textContent = '–'; });
  ui.downloadReport.disabled = true;
  Object.values(ui.commands).forEach((code) => { code.textContent = ''; });
  ui.copyCommand.disabled = true;
  ui.slider.removeAttribute('aria-valuetext');
  if (loaded) showWarnings(warningsOf(loaded));
  drawPlots();
}

// No data set on screen: every result and every control that works on one is emptied and off.
function clearResult() {
  loaded = null;
  clearThresholdResult();
  showThresholdError('');
  ui.thresholdNote.textContent = '';
  [ui.threshold, ui.slider, ui.downloadSweep].forEach((control) => { control.disabled = true; });
  document.querySelectorAll('.plot-export button').forEach((button) => { button.disabled = true; });
  ui.readLine.textContent = '';
  showWarnings([]);
  rebuildPlots();
}

// ---- Reading ---------------------------------------------------------------------------------

// A file chosen, or chosen again: read afresh, every choice from automatic.
async function chooseFile(file) {
  if (!file) return;
  chosenFile = file;
  fileName = file.name;
  const size = file instanceof Blob ? file.size : file.buffer.byteLength;
  ui.fileName.textContent = file.name + ' (' + plural(size, 'byte') + ')';
  ui.fileName.title = file.name;
  startWorker();  // whatever the worker was doing was for the file before
  resetChoices();
  clearResult();
  showError('');
  beginBusy('Reading ' + file.name + '…');
  const reply = await sendFile();
  if (reply.stale || file !== chosenFile) return;
  fillColumns(reply.names || []);
  await load();
}

// The chosen file's bytes into the worker, read from the file again; answers line 1's names.
async function sendFile() {
  const file = chosenFile;
  let bytes;
  try {
    bytes = file instanceof Blob ? await file.arrayBuffer() : file.buffer.slice(0);
  } catch (failure) {
    endBusy();
    showError('zeli: the file "' + file.name + '" can no longer be read (' + failure.message + '): choose it again.',
      ['data-file']);
    setState('error');
    return { stale: true };
  }
  const reply = await ask('file', { bytes, delimiter: delimiter() }, [bytes]);
  workerHasFile = !reply.stale && !reply.error && file === chosenFile;
  return reply;
}

async function rereadHeader() {
  if (!chosenFile) return;
  if (loadsRunning > 0) startWorker();
  clearResult();
  beginBusy('Reading ' + fileName + '…');
  const reply = workerHasFile ? await ask('header', { delimiter: delimiter() }) : await sendFile();
  if (reply.stale) return;
  fillColumns(reply.names || []);
  await load();
}

// Busy: the results of the reading before are hidden, and Cancel stops this one.
function beginBusy(text) {
  setState('busy');
  ui.status.textContent = text;
  ui.cancel.hidden = false;
  ui.results.classList.add('stale');
  ui.results.setAttribute('aria-hidden', 'true');
  ui.resultOf.textContent = 'Computing ' + fileName + '… Its results show here when they are in.';
  showProgress(null);
}

function endBusy() {
  ui.cancel.hidden = true;
  ui.progress.hidden = true;
  ui.results.classList.remove('stale');
  ui.results.removeAttribute('aria-hidden');
}

function cancel() {
  ++loadGeneration;
  startWorker();
  endBusy();
  clearResult();
  ui.resultOf.textContent = 'No results: the computation of ' + fileName + ' was cancelled.';
  ui.status.textContent = 'Cancelled. Change a choice, or choose the file again, to compute it.';
  setState('cancelled');
}

async function load() {
  if (!chosenFile) return;
  const generation = ++loadGeneration;
  // A reading still running is for options no longer chosen: stop it rather than wait for it.
  if (loadsRunning > 0) startWorker();
  clearResult();
  showError('');
  beginBusy('Reading ' + fileName + '…');
  if (!workerHasFile && (await sendFile()).stale) return;
  if (generation !== loadGeneration) return;
  const started = performance.now();
  loadsRunning++;
  const reply = await ask('load', {
    fileName,
    idColumn: columnChoice(ui.idColumn),
    activityColumn: columnChoice(ui.activityColumn),
    excluded: excludedChoices(),
    kept: keptChoices(),
    delimiter: delimiter(),
    decimalComma: decimalCommaChoices[ui.decimalComma.value],
    missing: missingPolicies[ui.missing.value],
    header: ui.header.checked,
    unitsRow: unitsRow(),
    marks: readMarks(),
    scale: ui.scale.value,
  });
  if (!reply.stale) loadsRunning--;
  if (reply.stale || generation !== loadGeneration) return;
  endBusy();
  if (reply.error) {
    clearResult();
    forgetLayout();
    showError(reply.error, reply.controls || []);
    showWarnings(warningsOf(reply));
    ui.status.textContent = '';
    ui.resultOf.textContent = 'No results: ' + fileName + ' could not be read as it stands (see Data set).';
    setState('error');
    return;
  }
  loaded = reply;
  atThreshold = null;
  showLayout(reply.layout);
  ui.readLine.textContent = reply.read_line;
  const seconds = (performance.now() - started) / 1000;
  ui.status.textContent = plural(reply.compounds, 'compound') + ', ' + plural(reply.descriptors, 'descriptor') +
    '. Read and computed in ' + seconds.toFixed(seconds < 10 ? 2 : 1) + ' s.';
  ui.resultOf.textContent = 'Results of ' + fileName + '.';
  ui.slider.max = String(Math.max(reply.sweep.length - 1, 0));
  [ui.threshold, ui.slider, ui.downloadSweep].forEach((control) => { control.disabled = false; });
  document.querySelectorAll('.plot-export button').forEach((button) => { button.disabled = false; });
  hovered = -1;
  rebuildPlots();
  showWarnings(warningsOf(reply));
  // A threshold typed for this file stays (a changed choice reads the file again); a new file's
  // first is the one that splits its compounds most evenly, and the page says so.
  const typed = ui.threshold.value.trim();
  if (typed !== '') {
    ui.thresholdNote.textContent = '';
    await applyThreshold(typed);
  } else {
    const chosen = evenSplit(reply.sweep);
    ui.thresholdNote.textContent = chosen ? 'The page chose ' + chosen.threshold_text + ': of the ' +
      plural(reply.sweep.length, 'distinct activity', 'distinct activities') + ', it splits the ' +
      plural(reply.compounds, 'compound') + ' most evenly (' + chosen.actives + ' in H, ' + chosen.less_actives +
      ' in L). Type another or move the slider.' : '';
    await applyThreshold(chosen ? chosen.threshold_text : '0');
  }
}

// The distinct activity whose classes are nearest in size; the lower one on a tie.
function evenSplit(rows) {
  let best = null;
  rows.forEach((row) => {
    if (!best || Math.abs(row.actives - row.less_actives) < Math.abs(best.actives - best.less_actives)) best = row;
  });
  return best;
}

// ---- The threshold ---------------------------------------------------------------------------

// The index, or why there is none: an empty class leaves it undefined (the report writes -nan).
function showRow(row) {
  if (row.index === null) {
    ui.index.textContent = 'undefined';
    ui.indexNote.textContent = row.actives === 0 ? 'class H is empty: no activity is at or above the threshold'
      : 'class L is empty: no activity is below the threshold';
  } else {
    ui.index.textContent = row.index_text;
    ui.indexNote.textContent = '';
  }
  // The core's words for the index and its chance level; a sweep's row, shown while the
  // threshold's answer comes, has none yet.
  ui.meaning.textContent = row.index === null ? '' : row.words || '';
  ui.index.dataset.value = row.index_text;
  ui.actives.textContent = row.actives;
  ui.lessActives.textContent = row.less_actives;
  ui.truePositives.textContent = row.true_positives;
  ui.trueNegatives.textContent = row.true_negatives;
  ui.rates.replaceChildren(...rateWords(row));
  ui.slider.setAttribute('aria-valuetext', 'threshold ' + row.threshold_text + ': ZELI ' +
    (row.index === null ? 'undefined' : row.index_text) + ', ' + row.actives + ' in H, ' + row.less_actives + ' in L');
}

// "H: 89 of 121 paired with H = 0.7355 · L: 7 of 42 = 0.1667", the two halves of the index.
function rateWords(row) {
  const part = (cls, agreeing, size, text) => {
    const span = document.createElement('span');
    span.className = cls.toLowerCase();
    span.textContent = size === 0 ? cls + ': no compounds' :
      cls + ': ' + agreeing + ' of ' + size + ' paired with ' + cls + ' = ' + text;
    return span;
  };
  return [part('H', row.true_positives, row.actives, row.active_rate_text), document.createTextNode(' · '),
    part('L', row.true_negatives, row.less_actives, row.less_active_rate_text),
    document.createTextNode(row.index === null ? '' : '; mean ' + row.index_text)];
}

function showThresholdError(text) {
  ui.thresholdError.textContent = text;
  ui.thresholdError.hidden = !text;
  if (text) ui.threshold.setAttribute('aria-invalid', 'true');
  else ui.threshold.removeAttribute('aria-invalid');
}

// The slider's place for a threshold: the first distinct activity at or above it, which puts the
// same compounds in H.
function sliderPlace(threshold) {
  const rows = loaded.sweep;
  let place = rows.findIndex((row) => row.threshold >= threshold);
  if (place < 0) place = rows.length - 1;
  return Math.max(place, 0);
}

// A refusal of the Permutations or Seed field, at the fields, the one refused marked invalid.
function showSignificanceError(text, control = '') {
  ui.significanceError.textContent = text;
  ui.significanceError.hidden = !text;
  [ui.permutations, ui.seed].forEach((field) => {
    if (text && field.id === control) field.setAttribute('aria-invalid', 'true');
    else field.removeAttribute('aria-invalid');
  });
}

// The Permutations and Seed fields as sent to the core: left empty, their defaults.
const permutationsText = () => ui.permutations.value.trim() || '0';
const seedText = () => ui.seed.value.trim() || DEFAULT_SEED;

let atRunning = null;  // the threshold's request in the worker, until it answers

async function applyThreshold(text) {
  if (!loaded) return;
  const generation = ++thresholdGeneration;
  const dataSet = loadGeneration;
  setState('busy');
  ui.threshold.value = text;
  // A permutation test takes its time: of the thresholds asked for meanwhile (a slider dragged),
  // only the last waits for it and is computed.
  while (atRunning) await atRunning;
  if (generation !== thresholdGeneration || dataSet !== loadGeneration || !loaded) return;
  const significance = { permutations: permutationsText(), seed: seedText() };
  // A long test can be stopped: Cancel ends the worker, and the data set with it.
  const testing = significance.permutations !== '0';
  if (testing) {
    ui.meaning.textContent = 'Testing the index by ' + significance.permutations + ' permutations…';
    ui.cancel.hidden = false;
  }
  atRunning = ask('at', { threshold: text, ...significance });
  const reply = await atRunning;
  atRunning = null;
  if (testing && !reply.stale && dataSet === loadGeneration) ui.cancel.hidden = true;
  // A later threshold, or a new reading, makes this answer stale.
  if (reply.stale || generation !== thresholdGeneration || dataSet !== loadGeneration || !loaded) return;
  if (reply.error) {
    clearThresholdResult();
    const control = (reply.controls || [])[0];
    if (control === 'permutations' || control === 'seed') {
      showThresholdError('');
      showSignificanceError(reply.error.replace(/^zeli: /, ''), control);
    } else {
      showSignificanceError('');
      showThresholdError(reply.error.replace(/^zeli: /, ''));
      ui.thresholdError.dataset.message = reply.error;
    }
    setState('error');
    return;
  }
  showThresholdError('');
  showSignificanceError('');
  reply.significance = significance;
  atThreshold = reply;
  showRow(reply);
  ui.index.dataset.threshold = text;
  ui.downloadReport.disabled = false;
  ui.slider.value = String(sliderPlace(reply.threshold));
  showWarnings(warningsOf(loaded).concat(warningsOf(reply)));
  showCommands(text);
  drawPlots();
  setState('ready');
}

let typing = null;
ui.threshold.addEventListener('input', () => {
  clearTimeout(typing);
  ui.thresholdNote.textContent = '';
  typing = setTimeout(() => applyThreshold(ui.threshold.value.trim()), 300);
});
ui.threshold.addEventListener('change', () => {
  clearTimeout(typing);
  applyThreshold(ui.threshold.value.trim());
});
// Another test of the index at the threshold shown (or one refused, tried again).
[ui.permutations, ui.seed].forEach((field) => field.addEventListener('change', () => {
  if (loaded && ui.threshold.value.trim() !== '') applyThreshold(ui.threshold.value.trim());
}));
// The slider moves over the distinct activities: the index at each is already in the sweep.
ui.slider.addEventListener('input', () => {
  if (!loaded) return;
  const row = loaded.sweep[Number(ui.slider.value)];
  if (!row) return;
  ui.thresholdNote.textContent = '';
  showRow(row);
  applyThreshold(row.threshold_text);
});

// ---- The command line ------------------------------------------------------------------------

const plainWord = {
  bash: /^[A-Za-z0-9._\/:+=@%,-]+$/,
  cmd: /^[A-Za-z0-9._\/\\:+=@-]+$/,
  powershell: /^[A-Za-z0-9._\/\\:+=-]+$/,
};

// One word as the shell takes it: bash in single quotes; cmd in double quotes (Windows names hold
// no '"'); PowerShell in single quotes, a quote in it doubled.
function quoteWord(shell, word) {
  if (plainWord[shell].test(word)) return word;
  if (shell === 'bash') return "'" + word.replace(/'/g, "'\\''") + "'";
  if (shell === 'cmd') return '"' + word.replace(/"/g, '\\"') + '"';
  return "'" + word.replace(/'/g, "''") + "'";
}

// `zeli` and its arguments, each quoted for the shell.
function commandFor(shell, words) {
  return ['zeli'].concat(words.map((word) => quoteWord(shell, word))).join(' ');
}

// The file's name, then the page's own choices only: what a reading that failed was asked for.
function chosenCommandArguments() {
  const words = [fileName];
  if (columnChoice(ui.idColumn)) words.push('--id', String(columnChoice(ui.idColumn)));
  if (columnChoice(ui.activityColumn)) words.push('--activity', String(columnChoice(ui.activityColumn)));
  excludedChoices().forEach((column) => words.push('--exclude', String(column)));
  keptChoices().forEach((column) => words.push('--descriptor', String(column)));
  if (delimiter()) words.push('--delimiter', delimiter() === '\t' ? 'tab' : delimiter());
  if (ui.decimalComma.value === 'yes') words.push('--decimal-comma');
  if (!ui.header.checked) words.push('--no-header');
  if (unitsRow()) words.push('--units-row');
  // A mark that looks like an option is given after '=', as one word.
  missingMarks().forEach((mark) => words.push(...(mark.startsWith('-') ? ['--na=' + mark] : ['--na', mark])));
  if (ui.missing.value !== 'error') words.push('--missing', ui.missing.value);
  if (ui.scale.value !== 'none') words.push('--scale', ui.scale.value);
  return words;
}

function reportName(threshold) {
  return baseName() + '_report_t' + threshold.replace(/[^A-Za-z0-9.+-]/g, '_') + '.csv';
}

// The command of the reading shown, writing the report the Report button saves, in each shell.
function showCommands(threshold) {
  const { permutations, seed } = atThreshold.significance;
  const test = permutations === '0' ? [] : ['--permutations', permutations].concat(seed === DEFAULT_SEED ? [] : ['--seed', seed]);
  const words = [fileName].concat(loaded.arguments, ['-t', threshold], test, ['-o', reportName(threshold)]);
  Object.entries(ui.commands).forEach(([shell, code]) => { code.textContent = commandFor(shell, words); });
  ui.copyCommand.disabled = false;
}

function showShell() {
  Object.entries(ui.commands).forEach(([shell, code]) => { code.hidden = shell !== ui.shell.value; });
}
ui.shell.value = /Win/.test(navigator.platform) ? 'cmd' : 'bash';
showShell();
ui.shell.addEventListener('change', showShell);
ui.copyCommand.addEventListener('click', async () => {
  const text = ui.commands[ui.shell.value].textContent;
  try {
    await navigator.clipboard.writeText(text);
    ui.copyCommand.textContent = 'Copied';
  } catch (failure) {
    // Without clipboard access, select the command so that Ctrl+C copies it.
    const range = document.createRange();
    range.selectNodeContents(ui.commands[ui.shell.value]);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    ui.copyCommand.textContent = 'Selected: Ctrl+C';
  }
  setTimeout(() => { ui.copyCommand.textContent = 'Copy'; }, 2000);
});

// ---- Plots -----------------------------------------------------------------------------------

function plotWidth(container) { return Math.max(container.clientWidth, 240); }
// On a laptop both plots stand beside the index within the window's height.
function plotHeight() {
  if (window.innerWidth < 1200) return 280;
  return Math.round(Math.min(340, Math.max(170, (window.innerHeight - 330) / 2)));
}

function rebuildPlots() {
  if (sweepPlot) sweepPlot.destroy();
  if (axisPlot) axisPlot.destroy();
  sweepPlot = axisPlot = null;
  ui.plotSweep.replaceChildren();
  ui.plotAxis.replaceChildren();
  if (loaded && loaded.sweep.length > 0) sweepPlot = new uPlot(sweepPlotOptions(ui.plotSweep), sweepData(), ui.plotSweep);
  if (loaded && axisCompounds().length > 0) axisPlot = new uPlot(axisPlotOptions(ui.plotAxis), axisData(), ui.plotAxis);
  showKeys();
  describePlots();
  showHovered();
}

function drawPlots() {
  if (!loaded) return;  // clearResult takes the plots away
  if (axisPlot) axisPlot.setData(axisData());
  if (sweepPlot) sweepPlot.redraw(false, false);
  describePlots();
  showHovered();
}

// The chance level's band: two standard deviations of the index under random labels either side
// of its mean (none where a class is empty).
const chanceEdge = (sign) => (row) =>
  (row.chance_mean === null || row.chance_sd === null ? null : row.chance_mean + sign * 2 * row.chance_sd);

// The sweep's series: the chance band, the index, the space index and each class's agreement rate
// on the left axis, the classes' sizes on the right one. Each holds from the activity before up to
// its own: a threshold between two activities puts the same compounds in H as the upper one.
// A series with `value` computes its values from a row; the chance band is the area between its
// two edges, shaded (`between` names the lower edge, which has no key of its own).
const sweepSeries = [
  { key: 'chance_high', label: 'chance: mean ± 2 sd (random labels)', value: chanceEdge(1), colour: colours.chance,
    between: 'chance_low' },
  { key: 'chance_low', value: chanceEdge(-1), colour: colours.chance },
  { key: 'index', label: 'ZELI', colour: colours.index, width: 2.5 },
  { key: 'space_agreement', label: 'SpaceAgreement (nearest in descriptor space)', colour: colours.space, width: 2 },
  { key: 'active_rate', label: 'H paired with H', colour: colours.H, width: 1.5, dash: [5, 3] },
  { key: 'less_active_rate', label: 'L paired with L', colour: colours.L, width: 1.5, dash: [5, 3] },
  { key: 'actives', label: 'compounds in H (right axis)', colour: colours.H, band: bands.H, scale: 'n' },
  { key: 'less_actives', label: 'compounds in L (right axis)', colour: colours.L, band: bands.L, scale: 'n' },
];

const seriesValues = (series, rows) => rows.map((row) => (series.value ? series.value(row) : row[series.key]));
const isChanceEdge = (series) => series.key === 'chance_high' || series.key === 'chance_low';

function sweepData() {
  const rows = loaded.sweep;
  return [rows.map((row) => row.threshold)].concat(sweepSeries.map((series) => seriesValues(series, rows)));
}

// A line across the plot at a value, with a label on a white ground beside it (never across it).
function drawMark(u, scale, value, colour, label, dashed) {
  if (value === null || !Number.isFinite(value)) return;
  const ctx = u.ctx;
  const ratio = devicePixelRatio;
  const { left, top, width, height } = u.bbox;
  const at = u.valToPos(value, scale, true);
  if (scale === 'x' ? at < left || at > left + width : at < top || at > top + height) return;
  ctx.save();
  ctx.strokeStyle = colour;
  ctx.lineWidth = 1.5 * ratio;
  if (dashed) ctx.setLineDash([4 * ratio, 3 * ratio]);
  ctx.beginPath();
  if (scale === 'x') {
    ctx.moveTo(at, top);
    ctx.lineTo(at, top + height);
  } else {
    ctx.moveTo(left, at);
    ctx.lineTo(left + width, at);
  }
  ctx.stroke();
  ctx.font = (11 * ratio) + 'px system-ui, sans-serif';
  const textWidth = ctx.measureText(label).width;
  const pad = 3 * ratio;
  let x;
  let y;
  if (scale === 'x') {
    // Beside the line, on the side with room, clear of it.
    x = at + 5 * ratio + textWidth + 2 * pad < left + width ? at + 5 * ratio : at - 5 * ratio - textWidth - 2 * pad;
    y = top + 3 * ratio;
  } else {
    x = left + 4 * ratio;
    y = at - 16 * ratio < top ? at + 3 * ratio : at - 17 * ratio;
  }
  ctx.fillStyle = 'rgba(255,255,255,0.9)';
  ctx.fillRect(x, y, textWidth + 2 * pad, 14 * ratio);
  ctx.fillStyle = colour;
  ctx.textAlign = 'left';  // the axes leave theirs behind
  ctx.textBaseline = 'top';
  ctx.fillText(label, x + pad, y + 2 * ratio);
  ctx.restore();
}

function currentThreshold() { return atThreshold ? atThreshold.threshold : null; }
function thresholdLabel() { return atThreshold ? 'threshold ' + atThreshold.threshold_text : ''; }

function sweepPlotOptions(container) {
  const stepped = uPlot.paths.stepped({ align: -1 });
  return {
    width: plotWidth(container),
    height: plotHeight(),
    legend: { show: false },
    cursor: { points: { show: false }, y: false },
    scales: { x: { time: false }, y: { range: [0, 1] }, n: { range: (u, min, max) => [0, Math.max(max, 1) * 1.05] } },
    axes: [
      { label: 'Activity threshold (H: activity ≥ threshold)', labelSize: 20, size: 36 },
      { label: 'ZELI and agreement rates', labelSize: 20, size: 44 },
      { scale: 'n', side: 1, label: 'Compounds in each class', labelSize: 20, size: 48, grid: { show: false } },
    ],
    series: [{ label: 'threshold' }].concat(sweepSeries.map((series) => ({
      label: series.label || series.key, scale: series.scale || 'y',
      stroke: series.band || isChanceEdge(series) ? 'transparent' : series.colour,
      fill: series.band, width: series.width || 0, dash: series.dash, paths: stepped, points: { show: false },
    }))),
    // The chance band between its edges (series counted from 1: 0 is the thresholds).
    bands: sweepSeries.filter((series) => series.between).map((series) => ({
      series: [sweepSeries.indexOf(series) + 1, sweepSeries.findIndex((other) => other.key === series.between) + 1],
      fill: series.colour,
    })),
    hooks: {
      draw: [(u) => {
        drawMark(u, 'y', REFERENCE, colours.reference, 'reference 0.65', true);
        drawMark(u, 'x', currentThreshold(), colours.threshold, thresholdLabel(), false);
      }],
      setCursor: [(u) => showSweepCursor(u.cursor.idx)],
      ready: [(u) => u.over.addEventListener('click', () => {
        const row = loaded && u.cursor.idx !== null ? loaded.sweep[u.cursor.idx] : null;
        if (row) {
          ui.thresholdNote.textContent = '';
          applyThreshold(row.threshold_text);
        }
      })],
    },
  };
}

// Under the pointer in the sweep plot: that threshold's numbers, in words.
function showSweepCursor(idx) {
  const row = loaded && idx !== null && idx !== undefined ? loaded.sweep[idx] : null;
  ui.sweepSummary.dataset.hover = row ? 'At ' + row.threshold_text + ': ZELI ' + row.index_text + ', SpaceAgreement ' +
    row.space_agreement_text + '; ' + rateWords(row).map((node) => node.textContent).join('') : '';
  describePlots();
}

// Compounds with a place on the axis, in the order of their normalised mean distance (the plot's
// x must ascend).
let axisOrder = [];
function axisCompounds() {
  const norm = loaded.norm_mean_distances;
  axisOrder = norm.map((_, k) => k).filter((k) => norm[k] !== null).sort((a, b) => norm[a] - norm[b] || a - b);
  return axisOrder;
}

function classOf(k) { return atThreshold ? atThreshold.labels[k] : ''; }

function axisData() {
  axisCompounds();
  const activity = (label) => axisOrder.map((k) => (classOf(k) === label ? loaded.activities[k] : null));
  return [axisOrder.map((k) => loaded.norm_mean_distances[k]), activity('H'), activity('L'), activity('')];
}

function activityName() {
  const use = loaded.layout.activity;
  return use.name || 'activity (column ' + use.position + ')';
}

function describeCompound(k) {
  const norm = loaded.norm_mean_distances[k];
  const label = classOf(k) || 'none';
  return loaded.ids[k] + ' (class ' + label + ', ' + activityName() + ' ' + loaded.activities[k] +
    ', Norm_MeanDistance ' + (norm === null ? 'undefined' : norm) + ')';
}

function sharesClass(k) {
  return atThreshold && atThreshold.labels[k] === atThreshold.labels[loaded.neighbours[k]];
}

function showHovered() {
  if (!loaded) {
    ui.pointInfo.textContent = '';
  } else if (axisOrder.length === 0) {
    ui.pointInfo.textContent = 'All compounds lie at the same mean distance (or there is only one): the axis has ' +
      'no scale (Norm_MeanDistance is undefined, -nan in the report), and every compound is paired with the first.';
  } else if (hovered < 0) {
    ui.pointInfo.textContent = 'Point at a compound, or focus the plot and use the arrow keys, to see it and the ' +
      'compound it is paired with.';
  } else {
    const neighbour = loaded.neighbours[hovered];
    const agreement = !atThreshold ? '' : sharesClass(hovered) ? ': the same class, so it counts as agreeing'
      : ': another class, so it counts as disagreeing';
    // The pair the space index takes instead: the nearest compound in the whole descriptor space.
    const nearest = loaded.nearest_in_space[hovered];
    const inSpace = nearest < 0 ? '' : '. Nearest in descriptor space: ' + loaded.ids[nearest] +
      (atThreshold ? ' (class ' + (classOf(nearest) || 'none') + ')' : '');
    ui.pointInfo.textContent = describeCompound(hovered) + ' is paired with ' + describeCompound(neighbour) + agreement +
      inSpace;
  }
}

// The compound nearest to the pointer, within a few pixels; -1 if none.
function compoundAt(u, left, top) {
  let best = -1;
  let bestDistance = 10 * 10;
  const norm = loaded.norm_mean_distances;
  for (const k of axisOrder) {
    const dx = u.valToPos(norm[k], 'x') - left;
    const dy = u.valToPos(loaded.activities[k], 'y') - top;
    const distance = dx * dx + dy * dy;
    if (distance < bestDistance) {
      best = k;
      bestDistance = distance;
    }
  }
  return best;
}

// The pair of the compound shown: a solid line when both share their class, dashed otherwise.
function drawPair(u) {
  if (hovered < 0 || !loaded) return;
  const neighbour = loaded.neighbours[hovered];
  const norm = loaded.norm_mean_distances;
  const ratio = devicePixelRatio;
  const point = (k) => [u.valToPos(norm[k], 'x', true), u.valToPos(loaded.activities[k], 'y', true)];
  const ctx = u.ctx;
  ctx.save();
  ctx.strokeStyle = !atThreshold ? colours.index : sharesClass(hovered) ? colours.agrees : colours.disagrees;
  ctx.lineWidth = 2 * ratio;
  const [x0, y0] = point(hovered);
  if (norm[neighbour] !== null) {
    const [x1, y1] = point(neighbour);
    if (atThreshold && !sharesClass(hovered)) ctx.setLineDash([5 * ratio, 3 * ratio]);
    ctx.beginPath();
    ctx.moveTo(x0, y0);
    ctx.lineTo(x1, y1);
    ctx.stroke();
    ctx.setLineDash([]);
    ctx.beginPath();
    ctx.arc(x1, y1, 5 * ratio, 0, 2 * Math.PI);
    ctx.stroke();
  }
  ctx.lineWidth = 3 * ratio;
  ctx.beginPath();
  ctx.arc(x0, y0, 7 * ratio, 0, 2 * Math.PI);
  ctx.stroke();
  ctx.restore();
}

// The activities' range with a margin, so that no point sits cut in half on an edge.
function activityRange() {
  const values = axisOrder.map((k) => loaded.activities[k]);
  const min = Math.min(...values);
  const max = Math.max(...values);
  const margin = (max - min) * 0.06 || 0.5;
  return [min - margin, max + margin];
}

function axisPlotOptions(container) {
  const points = (colour) => ({ show: true, size: 7, width: 0, stroke: colour, fill: colour });
  return {
    width: plotWidth(container),
    height: plotHeight(),
    legend: { show: false },
    cursor: { x: false, y: false, points: { show: false }, drag: { x: false, y: false } },
    scales: { x: { time: false, range: [-0.04, 1.04] }, y: { range: () => activityRange() } },
    axes: [
      { label: 'Norm_MeanDistance (0: smallest mean distance, 1: largest)', labelSize: 20, size: 36 },
      { label: activityName(), labelSize: 20, size: 50 },
    ],
    series: [
      { label: 'Norm_MeanDistance' },
      { label: 'H', stroke: translucent.H, paths: () => null, points: points(translucent.H) },
      { label: 'L', stroke: translucent.L, paths: () => null, points: points(translucent.L) },
      { label: 'no class', stroke: translucent.none, paths: () => null, points: points(translucent.none) },
    ],
    hooks: {
      draw: [
        (u) => drawMark(u, 'y', currentThreshold(), colours.threshold, thresholdLabel(), false),
        drawPair,
      ],
      ready: [(u) => {
        u.over.addEventListener('mousemove', (event) => {
          const k = loaded ? compoundAt(u, event.offsetX, event.offsetY) : -1;
          if (k === hovered) return;
          showPair(k);
        });
        u.over.addEventListener('mouseleave', () => showPair(-1));
      }],
    },
  };
}

function showPair(k) {
  hovered = k;
  showHovered();
  if (axisPlot) axisPlot.redraw(false, false);
}

// The keyboard's way to the pairs: the arrow keys step along the axis.
ui.plotAxis.addEventListener('keydown', (event) => {
  if (!loaded || axisOrder.length === 0) return;
  const place = axisOrder.indexOf(hovered);
  const steps = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1, PageDown: 10, PageUp: -10 };
  let next;
  if (event.key in steps) next = place < 0 ? 0 : Math.min(Math.max(place + steps[event.key], 0), axisOrder.length - 1);
  else if (event.key === 'Home') next = 0;
  else if (event.key === 'End') next = axisOrder.length - 1;
  else if (event.key === 'Escape') return showPair(-1);
  else return;
  event.preventDefault();
  showPair(axisOrder[next]);
});

function keyItem(text, colour, kind) {
  const item = document.createElement('li');
  const swatch = document.createElement('span');
  swatch.className = 'swatch ' + kind;
  if (kind === 'dot' || kind === 'band') swatch.style.background = colour;
  else swatch.style.borderColor = colour;
  item.append(swatch, text);
  return item;
}

function sweepKeyItems() {
  return sweepSeries.filter((series) => series.label).map((series) => [series.label, series.band || series.colour,
    series.band || series.between ? 'band' : series.dash ? 'dashed' : ''])
    .concat([['reference 0.65', colours.reference, 'dashed'], ['threshold shown', colours.threshold, '']]);
}

function axisKeyItems() {
  return [['H: activity ≥ threshold', translucent.H, 'dot'], ['L: below', translucent.L, 'dot'],
    ['pair in the same class', colours.agrees, ''], ['pair across classes', colours.disagrees, 'dashed'],
    ['threshold', colours.threshold, '']];
}

function showKeys() {
  ui.sweepKey.replaceChildren(...(sweepPlot ? sweepKeyItems().map((item) => keyItem(...item)) : []));
  ui.axisKey.replaceChildren(...(axisPlot ? axisKeyItems().map((item) => keyItem(...item)) : []));
}

// Each plot in words, for those who can't see it and for a quick read.
function describePlots() {
  if (!loaded) {
    ui.sweepSummary.textContent = ui.axisSummary.textContent = '';
    return;
  }
  const rows = loaded.sweep;
  const defined = rows.filter((row) => row.index !== null);
  let text = '';
  if (defined.length > 0) {
    const best = defined.reduce((a, b) => (b.index > a.index ? b : a));
    const above = defined.filter((row) => row.index >= REFERENCE).length;
    text = 'ZELI at each of the ' + plural(rows.length, 'distinct activity', 'distinct activities') +
      ' as threshold, from ' + defined[0].index_text + ' at ' + defined[0].threshold_text + ' to ' +
      defined[defined.length - 1].index_text + ' at ' + defined[defined.length - 1].threshold_text + '; highest ' +
      best.index_text + ' at ' + best.threshold_text + '; at or above the reference 0.65 at ' + above + ' of them.' +
      ' The shaded band is what random labels give (mean ± 2 sd); the second line, SpaceAgreement, pairs each' +
      ' compound with its nearest compound in descriptor space.';
  }
  if (atThreshold) {
    text += ' At the threshold ' + atThreshold.threshold_text + ': ' +
      rateWords(atThreshold).map((node) => node.textContent).join('') + '.';
  }
  if (ui.sweepSummary.dataset.hover) text += ' ' + ui.sweepSummary.dataset.hover + '.';
  ui.sweepSummary.textContent = text.trim();
  if (axisOrder.length === 0) {
    ui.axisSummary.textContent = '';
    return;
  }
  let axisText = plural(axisOrder.length, 'compound') + ' placed by their normalised mean distance (across) and ' +
    activityName() + ' (up).';
  if (atThreshold) {
    const agreeing = axisOrder.filter((k) => sharesClass(k)).length;
    axisText += ' At the threshold ' + atThreshold.threshold_text + ', ' + atThreshold.actives + ' in H and ' +
      atThreshold.less_actives + ' in L; ' + agreeing + ' of ' + axisOrder.length +
      ' are paired with a compound of their own class.';
  }
  ui.axisSummary.textContent = axisText;
}

window.addEventListener('resize', () => {
  if (sweepPlot) sweepPlot.setSize({ width: plotWidth(ui.plotSweep), height: plotHeight() });
  if (axisPlot) axisPlot.setSize({ width: plotWidth(ui.plotAxis), height: plotHeight() });
});

// ---- Figures as files ------------------------------------------------------------------------

// The plot as drawn, on a white ground with its title and key: a PNG of what the screen shows.
function plotPng(plot, title, keyItems) {
  const ratio = devicePixelRatio;
  const source = plot.ctx.canvas;
  const keyHeight = 18 * ratio * Math.ceil(keyItems.length / 3);
  const canvas = document.createElement('canvas');
  canvas.width = source.width;
  canvas.height = source.height + 28 * ratio + keyHeight;
  const ctx = canvas.getContext('2d');
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.fillStyle = colours.index;
  ctx.font = 'bold ' + (13 * ratio) + 'px system-ui, sans-serif';
  ctx.fillText(title, 8 * ratio, 18 * ratio);
  ctx.drawImage(source, 0, 24 * ratio);
  ctx.font = (11 * ratio) + 'px system-ui, sans-serif';
  const column = canvas.width / 3;
  keyItems.forEach(([text, colour], k) => {
    const x = 8 * ratio + (k % 3) * column;
    const y = source.height + 32 * ratio + Math.floor(k / 3) * 18 * ratio;
    ctx.fillStyle = colour;
    ctx.fillRect(x, y, 14 * ratio, 4 * ratio);
    ctx.fillStyle = colours.index;
    ctx.fillText(text, x + 20 * ratio, y + 6 * ratio);
  });
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
}

// Rounded steps for an axis: about `count` of them, at 1, 2 or 5 times a power of ten.
function niceTicks(min, max, count) {
  const span = max - min || 1;
  const raw = span / count;
  const power = Math.pow(10, Math.floor(Math.log10(raw)));
  const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw);
  const ticks = [];
  for (let v = Math.ceil(min / step) * step; v <= max + step * 1e-9; v += step) ticks.push(Number(v.toPrecision(12)));
  return ticks;
}

const escapeXml = (text) => String(text).replace(/[<>&"]/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;' })[c]);

// An SVG figure of the same data, drawn from the numbers rather than from the screen's pixels.
function plotSvg(figure) {
  const W = 720;
  const H = 420;
  const pad = { left: 64, right: figure.y2 ? 64 : 20, top: 36, bottom: 54 };
  const keyRows = Math.ceil(figure.key.length / 3);
  const height = H + keyRows * 18;
  const plotW = W - pad.left - pad.right;
  const plotH = H - pad.top - pad.bottom;
  const sx = (v) => pad.left + (v - figure.x.min) / (figure.x.max - figure.x.min) * plotW;
  const sy = (v, axis = figure.y) => pad.top + plotH - (v - axis.min) / (axis.max - axis.min) * plotH;
  const f = (v) => v.toFixed(2);
  const out = [`<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${height}" viewBox="0 0 ${W} ${height}" font-family="sans-serif" font-size="11">`,
    `<rect width="${W}" height="${height}" fill="#fff"/>`,
    `<text x="8" y="20" font-size="13" font-weight="bold">${escapeXml(figure.title)}</text>`,
    `<defs><clipPath id="area"><rect x="${pad.left}" y="${pad.top}" width="${plotW}" height="${plotH}"/></clipPath></defs>`];
  niceTicks(figure.x.min, figure.x.max, 8).forEach((t) => out.push(
    `<line x1="${f(sx(t))}" y1="${pad.top}" x2="${f(sx(t))}" y2="${pad.top + plotH}" stroke="#eee"/>`,
    `<text x="${f(sx(t))}" y="${pad.top + plotH + 14}" text-anchor="middle">${t}</text>`));
  niceTicks(figure.y.min, figure.y.max, 6).forEach((t) => out.push(
    `<line x1="${pad.left}" y1="${f(sy(t))}" x2="${pad.left + plotW}" y2="${f(sy(t))}" stroke="#eee"/>`,
    `<text x="${pad.left - 6}" y="${f(sy(t) + 4)}" text-anchor="end">${t}</text>`));
  if (figure.y2) {
    niceTicks(figure.y2.min, figure.y2.max, 6).forEach((t) => out.push(
      `<text x="${pad.left + plotW + 6}" y="${f(sy(t, figure.y2) + 4)}">${t}</text>`));
    out.push(`<text transform="translate(${W - 10},${pad.top + plotH / 2}) rotate(90)" text-anchor="middle">${escapeXml(figure.y2.label)}</text>`);
  }
  out.push(`<rect x="${pad.left}" y="${pad.top}" width="${plotW}" height="${plotH}" fill="none" stroke="#999"/>`,
    `<text x="${pad.left + plotW / 2}" y="${H - 14}" text-anchor="middle">${escapeXml(figure.x.label)}</text>`,
    `<text transform="translate(14,${pad.top + plotH / 2}) rotate(-90)" text-anchor="middle">${escapeXml(figure.y.label)}</text>`,
    '<g clip-path="url(#area)">');
  figure.series.forEach((series) => {
    const axis = series.y2 ? figure.y2 : figure.y;
    if (series.kind === 'points') {
      out.push(`<g fill="${series.colour}" data-series="${escapeXml(series.name)}">`);
      series.xs.forEach((x, k) => out.push(`<circle cx="${f(sx(x))}" cy="${f(sy(series.ys[k], axis))}" r="3.5"/>`));
      out.push('</g>');
      return;
    }
    if (series.kind === 'between') {
      out.push(`<path class="step" data-series="${escapeXml(series.name)}" d="${betweenPath(series, sx, (v) => sy(v, axis))}" fill="${series.colour}" stroke="none"/>`);
      return;
    }
    // Steps: each value holds from the x before it up to its own.
    let d = '';
    series.xs.forEach((x, k) => {
      const y = series.ys[k];
      if (y === null) return;
      const from = k === 0 ? x : series.xs[k - 1];
      d += (d === '' ? 'M' : 'L') + f(sx(from)) + ',' + f(sy(y, axis)) + 'L' + f(sx(x)) + ',' + f(sy(y, axis));
    });
    if (series.band) {
      const base = f(sy(axis.min, axis));
      d += `L${f(sx(series.xs[series.xs.length - 1]))},${base}L${f(sx(series.xs[0]))},${base}Z`;
      out.push(`<path class="step" data-series="${escapeXml(series.name)}" d="${d}" fill="${series.band}" stroke="none"/>`);
    } else {
      out.push(`<path class="step" data-series="${escapeXml(series.name)}" d="${d}" fill="none" stroke="${series.colour}" stroke-width="${series.width || 1.5}"${series.dash ? ` stroke-dasharray="${series.dash.join(' ')}"` : ''}/>`);
    }
  });
  (figure.marks || []).forEach((mark) => {
    const dash = mark.dashed ? ' stroke-dasharray="4 3"' : '';
    if (mark.axis === 'x') {
      const x = sx(mark.value);
      const right = x + 150 < pad.left + plotW;
      out.push(`<line x1="${f(x)}" y1="${pad.top}" x2="${f(x)}" y2="${pad.top + plotH}" stroke="${mark.colour}" stroke-width="1.5"${dash}/>`,
        `<text class="mark" x="${f(right ? x + 5 : x - 5)}" y="${pad.top + 12}" text-anchor="${right ? 'start' : 'end'}" fill="${mark.colour}">${escapeXml(mark.label)}</text>`);
    } else {
      const y = sy(mark.value);
      out.push(`<line x1="${pad.left}" y1="${f(y)}" x2="${pad.left + plotW}" y2="${f(y)}" stroke="${mark.colour}" stroke-width="1.5"${dash}/>`,
        `<text class="mark" x="${pad.left + 4}" y="${f(y - 4)}" fill="${mark.colour}">${escapeXml(mark.label)}</text>`);
    }
  });
  out.push('</g>');
  figure.key.forEach(([text, colour], k) => {
    const x = 8 + (k % 3) * (W / 3);
    const y = H + Math.floor(k / 3) * 18;
    out.push(`<rect x="${x}" y="${y - 6}" width="14" height="4" fill="${colour}"/>`,
      `<text x="${x + 20}" y="${y}">${escapeXml(text)}</text>`);
  });
  out.push('</svg>');
  return out.join('\n');
}

// The area between two stepped lines (a series' ys and lows), one closed path for each run of
// thresholds where both are defined: along the upper steps, then back along the lower ones.
function betweenPath(series, sx, sy) {
  const f = (v) => v.toFixed(2);
  const from = (k) => (k === 0 ? series.xs[0] : series.xs[k - 1]);
  const runs = [];
  let run = [];
  series.xs.forEach((x, k) => {
    if (series.ys[k] === null || series.lows[k] === null) {
      if (run.length > 0) runs.push(run);
      run = [];
    } else {
      run.push(k);
    }
  });
  if (run.length > 0) runs.push(run);
  return runs.map((ks) => {
    const upper = ks.map((k) => `${f(sx(from(k)))},${f(sy(series.ys[k]))}L${f(sx(series.xs[k]))},${f(sy(series.ys[k]))}`);
    const lower = ks.slice().reverse()
      .map((k) => `${f(sx(series.xs[k]))},${f(sy(series.lows[k]))}L${f(sx(from(k)))},${f(sy(series.lows[k]))}`);
    return 'M' + upper.concat(lower).join('L') + 'Z';
  }).join('');
}

function sweepFigure() {
  const rows = loaded.sweep;
  const xs = rows.map((row) => row.threshold);
  const most = Math.max(1, ...rows.map((row) => Math.max(row.actives, row.less_actives)));
  const marks = [{ axis: 'y', value: REFERENCE, colour: colours.reference, label: 'reference 0.65', dashed: true }];
  if (atThreshold) marks.push({ axis: 'x', value: atThreshold.threshold, colour: colours.threshold, label: thresholdLabel() });
  return {
    title: 'ZELI of ' + fileName + ' at every threshold',
    x: { min: xs[0], max: xs[xs.length - 1] > xs[0] ? xs[xs.length - 1] : xs[0] + 1, label: 'Activity threshold (H: activity ≥ threshold)' },
    y: { min: 0, max: 1, label: 'ZELI and agreement rates' },
    y2: { min: 0, max: most * 1.05, label: 'Compounds in each class' },
    series: sweepSeries.filter((series) => series.key !== 'chance_low').map((series) => ({
      kind: series.between ? 'between' : 'step', name: series.between ? 'chance' : series.key, xs,
      ys: seriesValues(series, rows),
      lows: series.between ? seriesValues(sweepSeries.find((other) => other.key === series.between), rows) : null,
      colour: series.colour, band: series.band, width: series.width, dash: series.dash, y2: series.scale === 'n' })),
    marks,
    key: sweepKeyItems(),
  };
}

function axisFigure() {
  const [min, max] = activityRange();
  const group = (label) => axisOrder.filter((k) => classOf(k) === label);
  const series = [['H', 'H'], ['L', 'L'], ['', 'none']].map(([label, colour]) => {
    const members = group(label);
    return { kind: 'points', name: colour, colour: translucent[colour], xs: members.map((k) => loaded.norm_mean_distances[k]),
      ys: members.map((k) => loaded.activities[k]) };
  });
  const marks = atThreshold ? [{ axis: 'y', value: atThreshold.threshold, colour: colours.threshold, label: thresholdLabel() }] : [];
  return {
    title: 'Compounds of ' + fileName + ' on the mean-distance axis',
    x: { min: -0.04, max: 1.04, label: 'Norm_MeanDistance (0: smallest mean distance, 1: largest)' },
    y: { min, max, label: activityName() },
    series, marks, key: axisKeyItems().slice(0, 2).concat(axisKeyItems().slice(4)),
  };
}

async function exportPlot(which, format) {
  const plot = which === 'sweep' ? sweepPlot : axisPlot;
  if (!plot || !loaded) return;
  const suffix = atThreshold ? '_t' + atThreshold.threshold_text.replace(/[^A-Za-z0-9.+-]/g, '_') : '';
  const name = baseName() + (which === 'sweep' ? '_sweep' : '_axis') + suffix + '.' + format;
  if (format === 'png') {
    const title = which === 'sweep' ? sweepFigure().title : axisFigure().title;
    const keyItems = which === 'sweep' ? sweepKeyItems() : axisKeyItems();
    save(await plotPng(plot, title, keyItems), name, 'image/png');
  } else {
    save(plotSvg(which === 'sweep' ? sweepFigure() : axisFigure()), name, 'image/svg+xml');
  }
}
document.querySelectorAll('.plot-export button').forEach((button) => button.addEventListener('click',
  () => exportPlot(button.dataset.plot, button.dataset.format)));

// ---- Downloads -------------------------------------------------------------------------------

function baseName() { return fileName.replace(/\.[^.]*$/, '') || 'data'; }

function save(bytes, name, type = 'text/csv') {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(bytes instanceof Blob ? bytes : new Blob([bytes], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

ui.downloadReport.addEventListener('click', async () => {
  if (!atThreshold) return;
  const threshold = ui.index.dataset.threshold;
  const reply = await ask('report', { threshold });
  if (reply.stale) return;
  if (reply.error) return showThresholdError(reply.error.replace(/^zeli: /, ''));
  save(reply.bytes, reportName(threshold));
});
ui.downloadSweep.addEventListener('click', async () => {
  const reply = await ask('sweepTable');
  if (reply.stale) return;
  if (reply.error) return showError(reply.error);
  save(reply.bytes, baseName() + '_sweep.csv');
});

// ---- Options and files -----------------------------------------------------------------------

ui.file.addEventListener('change', () => {
  const file = ui.file.files[0];
  // Emptied at once, so that choosing the same file again (after changing it) is a new choice.
  ui.file.value = '';
  chooseFile(file);
});
ui.example.addEventListener('click', () => {
  chooseFile({ name: 'bzr.csv', buffer: new TextEncoder().encode(zeliExample).buffer });
});
ui.cancel.addEventListener('click', cancel);
// A column picked by hand is the person's choice from now on, no longer the file's.
[ui.idColumn, ui.activityColumn].forEach((select) => select.addEventListener('change', () => {
  delete select.dataset.inferred;
  load();
}));
[ui.exclude, ui.keep, ui.missing, ui.decimalComma, ui.unitsRow, ui.scale].forEach((control) => control.addEventListener('change', load));
// The marks are read when the box is left (its change), and only when they are other marks.
ui.missingMarks.addEventListener('change', () => {
  if (missingMarks().join('\n') !== marksRead) load();
});
// Another delimiter or header makes other columns: the selects start again from automatic.
ui.delimiter.addEventListener('change', () => {
  ui.delimiterOther.hidden = ui.delimiter.value !== 'other';
  rereadHeader();
});
ui.delimiterOther.addEventListener('change', rereadHeader);
// A second header row stands under a header: without one the box is off, and not sent.
ui.header.addEventListener('change', () => {
  ui.unitsRow.disabled = !ui.header.checked;
  rereadHeader();
});

['dragenter', 'dragover'].forEach((type) => document.addEventListener(type, (event) => {
  event.preventDefault();
  ui.dropZone.classList.add('dragging');
}));
['dragleave', 'drop'].forEach((type) => document.addEventListener(type, (event) => {
  event.preventDefault();
  ui.dropZone.classList.remove('dragging');
}));
document.addEventListener('drop', (event) => chooseFile(event.dataTransfer.files[0]));

setState('empty');
ui.status.textContent = 'Choose a data set: a CSV file with an id, an activity and descriptors; or try the example.';
