// The page: the choices of a data set and its options, the threshold, the index, two plots and
// the downloads. Choices left on automatic are told from the file by the core; after a reading the
// selects show the columns it used, and the read line says why. Every number and text shown comes from the core in the worker (zeliWorkerSource,
// put before this script); this script only shows them. document.body.dataset.state tells where
// the page is: empty, busy, ready or error.
'use strict';

const byId = (id) => document.getElementById(id);
const ui = {
  file: byId('data-file'), dropZone: byId('drop-zone'), fileName: byId('file-name'),
  idColumn: byId('id-column'), activityColumn: byId('activity-column'), exclude: byId('exclude-columns'),
  delimiter: byId('delimiter'), delimiterOther: byId('delimiter-other'), decimalComma: byId('decimal-comma'),
  missing: byId('missing'), header: byId('header'), progress: byId('progress'), status: byId('status'),
  readLine: byId('read-line'), error: byId('error'),
  warnings: byId('warnings'), threshold: byId('threshold'), slider: byId('threshold-slider'),
  index: byId('zeli-index'), actives: byId('actives'), lessActives: byId('less-actives'),
  truePositives: byId('true-positives'), trueNegatives: byId('true-negatives'),
  downloadReport: byId('download-report'), downloadSweep: byId('download-sweep'), command: byId('command'),
  plotSweep: byId('plot-sweep'), plotAxis: byId('plot-axis'), pointInfo: byId('point-info'),
};
const colours = { H: '#c2410c', L: '#2563eb', index: '#2f6fb3', reference: '#8a94a6', threshold: '#1d2433' };
const missingPolicies = { 'error': 0, 'drop-columns': 1, 'drop-rows': 2 };
const decimalCommaChoices = { auto: -1, no: 0, yes: 1 };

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
    showError('zeli: the computation could not start in this browser (' + (event.message || 'no reason given') + ')');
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

let chosenFile = null;
let fileName = '';
let loaded = null;       // the data set as the core read and placed it
let atThreshold = null;  // the core's answer at the current threshold
let loadGeneration = 0;  // a later reading makes an earlier one's answer stale
let thresholdGeneration = 0;
let hovered = -1;        // the compound under the pointer in the axis plot
let sweepPlot = null;
let axisPlot = null;

function setState(state) { document.body.dataset.state = state; }

// An error, with the controls its remedies name outlined (their ids are the core's keys).
function showError(text, controls = []) {
  ui.error.textContent = text;
  ui.error.hidden = !text;
  document.querySelectorAll('.options label.suggested').forEach((label) => label.classList.remove('suggested'));
  controls.forEach((id) => {
    const label = byId(id) && byId(id).closest('label');
    if (label) label.classList.add('suggested');
  });
}

function showWarnings(texts) {
  ui.warnings.replaceChildren(...texts.map((text) => {
    const item = document.createElement('li');
    item.textContent = 'zeli: warning: ' + text;
    return item;
  }));
  ui.warnings.hidden = texts.length === 0;
}

function showProgress(fraction) {
  ui.progress.hidden = false;
  if (fraction === null) {
    ui.progress.removeAttribute('value');
  } else {
    ui.progress.value = fraction;
    ui.status.textContent = 'Computing the distances… ' + Math.floor(fraction * 100) + '%';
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
  return option;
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
  [ui.idColumn, ui.activityColumn, ui.exclude].forEach((select) => { select.disabled = names.length === 0; });
}

// A column select's choice for the core: its position, or 0 to leave it to the file. A column
// the select shows only because the file's layout chose it stays the file's to choose.
function columnChoice(select) {
  if (select.value === '' || select.value === select.dataset.inferred) return 0;
  return Number(select.value);
}

// The columns chosen in Leave out: those the file's layout did not leave out by itself.
function excludedChoices() {
  return Array.from(ui.exclude.selectedOptions).filter((option) => !option.dataset.inferred)
    .map((option) => Number(option.value));
}

// The selects show the columns the reading used; those it chose itself are marked as inferred.
function showLayout(layout) {
  const show = (select, use) => {
    if (use.reason === 'chosen') return;
    select.value = String(use.column + 1);
    select.dataset.inferred = select.value;
  };
  show(ui.idColumn, layout.id);
  show(ui.activityColumn, layout.activity);
  Array.from(ui.exclude.options).forEach((option) => {
    if (option.dataset.inferred) option.selected = false;
    delete option.dataset.inferred;
  });
  layout.leftOut.forEach((use) => {
    const option = ui.exclude.options[use.column];
    if (!option) return;
    option.selected = true;
    if (use.reason !== 'chosen') option.dataset.inferred = '1';
  });
  const automatic = (select, text) => { select.options[0].textContent = 'automatic' + text; };
  automatic(ui.delimiter, layout.delimiterDetected ? ': ' + delimiterName(layout.delimiter) : '');
  automatic(ui.decimalComma, ui.decimalComma.value === 'auto' ? (layout.decimalComma ? ': yes' : ': no') : '');
}

// After a failed reading the columns the file had chosen are no longer known: automatic again.
function forgetLayout() {
  [ui.idColumn, ui.activityColumn].forEach((select) => {
    if (select.dataset.inferred && select.value === select.dataset.inferred) select.value = '';
    delete select.dataset.inferred;
  });
  Array.from(ui.exclude.options).forEach((option) => {
    if (option.dataset.inferred) option.selected = false;
    delete option.dataset.inferred;
  });
  ui.delimiter.options[0].textContent = 'automatic';
  ui.decimalComma.options[0].textContent = 'automatic';
}

function delimiterName(character) {
  const names = { ',': ', comma', ';': '; semicolon', '\t': 'tab', '|': '| bar' };
  return names[character] || character;
}

function clearResult() {
  loaded = null;
  atThreshold = null;
  ui.index.textContent = '–';
  delete ui.index.dataset.threshold;
  [ui.actives, ui.lessActives, ui.truePositives, ui.trueNegatives].forEach((cell) => { cell.textContent = '–'; });
  [ui.threshold, ui.slider, ui.downloadReport, ui.downloadSweep].forEach((control) => { control.disabled = true; });
  ui.command.textContent = '';
  ui.readLine.textContent = '';
  drawPlots();
}

// ---- Reading ---------------------------------------------------------------------------------

async function chooseFile(file) {
  if (!file) return;
  chosenFile = file;
  fileName = file.name;
  ui.fileName.textContent = file.name + ' (' + file.size.toLocaleString() + ' bytes)';
  if (loadsRunning > 0) startWorker();  // the computation of the file before is no longer wanted
  workerHasFile = false;
  setState('busy');
  showError('');
  ui.status.textContent = 'Reading ' + file.name + '…';
  const reply = await sendFile();
  if (reply.stale || file !== chosenFile) return;
  fillColumns(reply.names || []);
  await load();
}

// The chosen file's bytes into the worker; answers line 1's names.
async function sendFile() {
  const file = chosenFile;
  const bytes = await file.arrayBuffer();
  const reply = await ask('file', { bytes, delimiter: delimiter() }, [bytes]);
  workerHasFile = !reply.stale && !reply.error && file === chosenFile;
  return reply;
}

async function rereadHeader() {
  if (!chosenFile) return;
  if (loadsRunning > 0) startWorker();
  const reply = workerHasFile ? await ask('header', { delimiter: delimiter() }) : await sendFile();
  if (reply.stale) return;
  fillColumns(reply.names || []);
  await load();
}

async function load() {
  if (!chosenFile) return;
  const generation = ++loadGeneration;
  // A reading still running is for options no longer chosen: stop it rather than wait for it.
  if (loadsRunning > 0) startWorker();
  setState('busy');
  showError('');
  showWarnings([]);
  ui.status.textContent = 'Reading ' + fileName + '…';
  showProgress(null);
  if (!workerHasFile && (await sendFile()).stale) return;
  if (generation !== loadGeneration) return;
  const started = performance.now();
  loadsRunning++;
  const reply = await ask('load', {
    fileName,
    idColumn: columnChoice(ui.idColumn),
    activityColumn: columnChoice(ui.activityColumn),
    excluded: excludedChoices(),
    delimiter: delimiter(),
    decimalComma: decimalCommaChoices[ui.decimalComma.value],
    missing: missingPolicies[ui.missing.value],
    header: ui.header.checked,
  });
  loadsRunning--;
  if (reply.stale || generation !== loadGeneration) return;
  ui.progress.hidden = true;
  if (reply.error) {
    clearResult();
    forgetLayout();
    showError(reply.error, reply.controls || []);
    showWarnings(reply.warnings || []);
    ui.status.textContent = '';
    setState('error');
    return;
  }
  loaded = reply;
  atThreshold = null;
  showLayout(reply.layout);
  ui.readLine.textContent = reply.readLine;
  const seconds = (performance.now() - started) / 1000;
  ui.status.textContent = reply.compounds.toLocaleString() + ' compounds, ' + reply.descriptors.toLocaleString() +
    ' descriptors. Read and computed in ' + seconds.toFixed(seconds < 10 ? 2 : 1) + ' s.';
  ui.slider.max = String(Math.max(reply.sweep.length - 1, 0));
  [ui.threshold, ui.slider, ui.downloadReport, ui.downloadSweep].forEach((control) => { control.disabled = false; });
  hovered = -1;
  sweepPlot = rebuild(sweepPlot, ui.plotSweep, sweepPlotOptions, sweepData());
  axisPlot = rebuild(axisPlot, ui.plotAxis, axisPlotOptions, axisData());
  showHovered();
  // The threshold typed before stays; a first one is the median of the distinct activities.
  const typed = ui.threshold.value.trim();
  const first = reply.sweep[Math.floor((reply.sweep.length - 1) / 2)];
  await applyThreshold(typed !== '' ? typed : first ? first.thresholdText : '0');
}

// ---- The threshold ---------------------------------------------------------------------------

function showRow(row) {
  ui.index.textContent = row.indexText;
  ui.actives.textContent = row.actives;
  ui.lessActives.textContent = row.lessActives;
  ui.truePositives.textContent = row.truePositives;
  ui.trueNegatives.textContent = row.trueNegatives;
}

// The slider's place for a threshold: the first distinct activity at or above it, which puts the
// same compounds in H.
function sliderPlace(threshold) {
  const rows = loaded.sweep;
  let place = rows.findIndex((row) => row.threshold >= threshold);
  if (place < 0) place = rows.length - 1;
  return Math.max(place, 0);
}

async function applyThreshold(text) {
  if (!loaded) return;
  const generation = ++thresholdGeneration;
  const dataSet = loadGeneration;
  setState('busy');
  ui.threshold.value = text;
  const reply = await ask('at', { threshold: text });
  // A later threshold, or a new reading, makes this answer stale.
  if (reply.stale || generation !== thresholdGeneration || dataSet !== loadGeneration || !loaded) return;
  if (reply.error) {
    showError(reply.error);
    ui.downloadReport.disabled = true;
    ui.index.textContent = '–';
    [ui.actives, ui.lessActives, ui.truePositives, ui.trueNegatives].forEach((cell) => { cell.textContent = '–'; });
    setState('error');
    return;
  }
  showError('');
  atThreshold = reply;
  showRow(reply);
  ui.index.dataset.threshold = text;
  ui.downloadReport.disabled = false;
  ui.slider.value = String(sliderPlace(reply.threshold));
  showWarnings(loaded.warnings.concat(reply.warnings));
  ui.command.textContent = 'zeli ' + shellWord(fileName) + loaded.options + ' -t ' + text + ' -o report.csv';
  drawPlots();
  setState('ready');
}

// A file name as a shell takes it, for the command line shown.
function shellWord(word) {
  return /^[A-Za-z0-9._\/:+=@%-]+$/.test(word) ? word : "'" + word.replace(/'/g, "'\\''") + "'";
}

let typing = null;
ui.threshold.addEventListener('input', () => {
  clearTimeout(typing);
  typing = setTimeout(() => applyThreshold(ui.threshold.value.trim()), 300);
});
ui.threshold.addEventListener('change', () => {
  clearTimeout(typing);
  applyThreshold(ui.threshold.value.trim());
});
// The slider moves over the distinct activities: the index at each is already in the sweep.
ui.slider.addEventListener('input', () => {
  if (!loaded) return;
  const row = loaded.sweep[Number(ui.slider.value)];
  if (!row) return;
  showRow(row);
  applyThreshold(row.thresholdText);
});

// ---- Plots -----------------------------------------------------------------------------------

function plotWidth(container) { return Math.max(container.clientWidth, 280); }

function rebuild(plot, container, options, data) {
  if (plot) plot.destroy();
  if (!data) {
    container.replaceChildren();
    return null;
  }
  return new uPlot(options(container), data, container);
}

function drawPlots() {
  if (!loaded) {
    sweepPlot = rebuild(sweepPlot, ui.plotSweep, sweepPlotOptions, null);
    axisPlot = rebuild(axisPlot, ui.plotAxis, axisPlotOptions, null);
    return;
  }
  if (axisPlot) axisPlot.setData(axisData());
  if (sweepPlot) sweepPlot.redraw(false, false);
}

function sweepData() {
  const rows = loaded.sweep;
  if (rows.length === 0) return null;
  return [rows.map((row) => row.threshold), rows.map((row) => row.index), rows.map(() => 0.65)];
}

// A vertical or horizontal line across the plot at a value, with a label.
function drawLine(u, scale, value, colour, label) {
  if (value === null || !Number.isFinite(value)) return;
  const ctx = u.ctx;
  const { left, top, width, height } = u.bbox;
  const at = u.valToPos(value, scale, true);
  ctx.save();
  ctx.strokeStyle = colour;
  ctx.fillStyle = colour;
  ctx.lineWidth = 1.5 * devicePixelRatio;
  ctx.setLineDash([4 * devicePixelRatio, 3 * devicePixelRatio]);
  ctx.beginPath();
  if (scale === 'x') {
    ctx.moveTo(at, top);
    ctx.lineTo(at, top + height);
  } else {
    ctx.moveTo(left, at);
    ctx.lineTo(left + width, at);
  }
  ctx.stroke();
  ctx.font = (11 * devicePixelRatio) + 'px system-ui, sans-serif';
  if (scale === 'x') {
    ctx.fillText(label, at + 4 * devicePixelRatio, top + 12 * devicePixelRatio);
  } else {
    ctx.textAlign = 'right';
    ctx.fillText(label, left + width - 4 * devicePixelRatio, at - 4 * devicePixelRatio);
  }
  ctx.restore();
}

function currentThreshold() { return atThreshold ? atThreshold.threshold : null; }
function currentThresholdText() { return atThreshold ? atThreshold.thresholdText : ''; }

function sweepPlotOptions(container) {
  return {
    width: plotWidth(container),
    height: 300,
    legend: { live: true },
    scales: { x: { time: false }, y: { range: [0, 1] } },
    axes: [{ label: 'Activity threshold' }, { label: 'ZELI' }],
    series: [
      { label: 'threshold' },
      { label: 'ZELI', stroke: colours.index, width: 2, points: { show: true, size: 5, fill: colours.index } },
      { label: 'reference 0.65', stroke: colours.reference, width: 1, dash: [6, 4], points: { show: false } },
    ],
    hooks: {
      draw: [(u) => drawLine(u, 'x', currentThreshold(), colours.threshold, 'threshold ' + currentThresholdText())],
      ready: [(u) => u.over.addEventListener('click', () => {
        const row = loaded && u.cursor.idx !== null ? loaded.sweep[u.cursor.idx] : null;
        if (row) applyThreshold(row.thresholdText);
      })],
    },
  };
}

// The compounds in the order of their normalised mean distance (the plot's x must ascend), each in
// the series of its class. Null when no compound has a place on the axis.
let axisOrder = [];
function axisData() {
  const norm = loaded.normMeanDistances;
  axisOrder = norm.map((_, k) => k).filter((k) => norm[k] !== null).sort((a, b) => norm[a] - norm[b] || a - b);
  if (axisOrder.length === 0) return null;
  const labels = atThreshold ? atThreshold.labels : '';
  const activity = (label) => axisOrder.map((k) => (labels[k] === label ? loaded.activities[k] : null));
  return [axisOrder.map((k) => norm[k]), activity('H'), activity('L')];
}

function describeCompound(k) {
  const norm = loaded.normMeanDistances[k];
  const label = atThreshold ? atThreshold.labels[k] : '?';
  return loaded.ids[k] + ' (class ' + label + ', activity ' + loaded.activities[k] + ', Norm_MeanDistance ' +
    (norm === null ? '-nan' : norm) + ')';
}

function showHovered() {
  if (loaded && axisOrder.length === 0) {
    ui.pointInfo.textContent = 'All compounds lie at the same mean distance (or there is only one): the axis has ' +
      'no scale (Norm_MeanDistance is -nan), and every compound is paired with the first.';
  } else if (hovered < 0) {
    ui.pointInfo.textContent = 'Point at a compound to see it and the compound it is paired with.';
  } else {
    const neighbour = loaded.neighbours[hovered];
    ui.pointInfo.textContent = describeCompound(hovered) + ' is paired with ' + describeCompound(neighbour);
  }
}

// The compound nearest to the pointer, within a few pixels; -1 if none.
function compoundAt(u, left, top) {
  let best = -1;
  let bestDistance = 10 * 10;
  const norm = loaded.normMeanDistances;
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

function drawPair(u) {
  if (hovered < 0 || !loaded) return;
  const neighbour = loaded.neighbours[hovered];
  const norm = loaded.normMeanDistances;
  const point = (k) => [u.valToPos(norm[k], 'x', true), u.valToPos(loaded.activities[k], 'y', true)];
  const ctx = u.ctx;
  ctx.save();
  ctx.strokeStyle = colours.threshold;
  ctx.lineWidth = 1.5 * devicePixelRatio;
  const [x0, y0] = point(hovered);
  if (norm[neighbour] !== null) {
    const [x1, y1] = point(neighbour);
    ctx.beginPath();
    ctx.moveTo(x0, y0);
    ctx.lineTo(x1, y1);
    ctx.stroke();
    ctx.beginPath();
    ctx.arc(x1, y1, 6 * devicePixelRatio, 0, 2 * Math.PI);
    ctx.stroke();
  }
  ctx.beginPath();
  ctx.arc(x0, y0, 6 * devicePixelRatio, 0, 2 * Math.PI);
  ctx.stroke();
  ctx.restore();
}

function axisPlotOptions(container) {
  const points = (colour) => ({ show: true, size: 6, stroke: colour, fill: colour });
  return {
    width: plotWidth(container),
    height: 320,
    legend: { live: false },
    cursor: { x: false, y: false, points: { show: false } },
    scales: { x: { time: false } },
    axes: [{ label: 'Norm_MeanDistance (0: smallest mean distance, 1: largest)' }, { label: 'Activity' }],
    series: [
      { label: 'Norm_MeanDistance' },
      { label: 'H: activity ≥ threshold', stroke: colours.H, paths: () => null, points: points(colours.H) },
      { label: 'L: below', stroke: colours.L, paths: () => null, points: points(colours.L) },
    ],
    hooks: {
      draw: [
        (u) => drawLine(u, 'y', currentThreshold(), colours.threshold, 'threshold ' + currentThresholdText()),
        drawPair,
      ],
      ready: [(u) => {
        u.over.addEventListener('mousemove', (event) => {
          const k = loaded ? compoundAt(u, event.offsetX, event.offsetY) : -1;
          if (k === hovered) return;
          hovered = k;
          showHovered();
          u.redraw(false, false);
        });
        u.over.addEventListener('mouseleave', () => {
          hovered = -1;
          showHovered();
          u.redraw(false, false);
        });
      }],
    },
  };
}

window.addEventListener('resize', () => {
  if (sweepPlot) sweepPlot.setSize({ width: plotWidth(ui.plotSweep), height: 300 });
  if (axisPlot) axisPlot.setSize({ width: plotWidth(ui.plotAxis), height: 320 });
});

// ---- Downloads -------------------------------------------------------------------------------

function baseName() { return fileName.replace(/\.[^.]*$/, '') || 'data'; }

function save(bytes, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/csv' }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

ui.downloadReport.addEventListener('click', async () => {
  const threshold = ui.threshold.value.trim();
  const reply = await ask('report', { threshold });
  if (reply.stale) return;
  if (reply.error) return showError(reply.error);
  save(reply.bytes, baseName() + '_report_t' + threshold.replace(/[^A-Za-z0-9.+-]/g, '_') + '.csv');
});
ui.downloadSweep.addEventListener('click', async () => {
  const reply = await ask('sweepTable');
  if (reply.stale) return;
  if (reply.error) return showError(reply.error);
  save(reply.bytes, baseName() + '_sweep.csv');
});

// ---- Options and files -----------------------------------------------------------------------

ui.file.addEventListener('change', () => chooseFile(ui.file.files[0]));
// A column picked by hand is the person's choice from now on, no longer the file's.
[ui.idColumn, ui.activityColumn].forEach((select) => select.addEventListener('change', () => {
  delete select.dataset.inferred;
  load();
}));
[ui.exclude, ui.missing, ui.decimalComma].forEach((select) => select.addEventListener('change', load));
// Another delimiter or header makes other columns: the selects start again from automatic.
ui.delimiter.addEventListener('change', () => {
  ui.delimiterOther.hidden = ui.delimiter.value !== 'other';
  rereadHeader();
});
ui.delimiterOther.addEventListener('change', rereadHeader);
ui.header.addEventListener('change', rereadHeader);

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
ui.status.textContent = 'Choose a data set: a CSV file with an id, an activity and descriptors.';
