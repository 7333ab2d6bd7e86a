// The page's Web Worker: the core (WebAssembly, carried in this script) answers the page's
// requests one at a time, so that a long computation never holds up the page. Bytes go in and
// answers come out through the core's heap; createZeliCore comes from the script before this one.
'use strict';

const corePromise = createZeliCore({
  onProgress: (fraction) => postMessage({ type: 'progress', fraction }),
});

let file = null;  // the data set's bytes in the heap: { pointer, size }

// Copies bytes into the heap; the caller frees them.
function toHeap(core, bytes) {
  const pointer = core._malloc(Math.max(bytes.length, 1));
  if (pointer === 0) throw new Error('zeli: not enough memory for this data set');
  core.HEAPU8.set(bytes, pointer);
  return pointer;
}

// Copies whole numbers into the heap as int32; the caller frees them.
function toHeap32(core, numbers) {
  const pointer = core._malloc(Math.max(numbers.length, 1) * 4);
  if (pointer === 0) throw new Error('zeli: not enough memory for this data set');
  core.HEAP32.set(numbers, pointer >> 2);
  return pointer;
}

function cString(core, text) {
  return toHeap(core, new TextEncoder().encode(text + '\0'));
}

// The core's last answer: JSON as an object, or the bytes of a download.
function answerBytes(core) {
  const pointer = core._zeli_answer();
  return core.HEAPU8.slice(pointer, pointer + core._zeli_answer_size());
}
function answerJson(core) {
  return JSON.parse(new TextDecoder().decode(answerBytes(core)));
}

// Calls `call` with C strings of `texts`, freed afterwards.
function withStrings(core, texts, call) {
  const pointers = texts.map((text) => cString(core, text));
  try {
    return call(...pointers);
  } finally {
    pointers.forEach((pointer) => core._free(pointer));
  }
}

// A delimiter for the core: its character code, or 0 for one told from line 1.
function delimiterCode(delimiter) {
  return delimiter ? delimiter.charCodeAt(0) : 0;
}

const handlers = {
  // A new file: its bytes stay in the heap for the readings that follow.
  file(core, request) {
    if (file) core._free(file.pointer);
    file = null;
    const bytes = new Uint8Array(request.bytes);
    file = { pointer: toHeap(core, bytes), size: bytes.length };
    return handlers.header(core, request);
  },
  header(core, request) {
    core._zeli_header(file.pointer, file.size, delimiterCode(request.delimiter));
    return answerJson(core);
  },
  // The marks of missing values go as their UTF-8 bytes, one mark a line (no mark holds a line
  // break), with their size: a mark may hold any other character.
  load(core, request) {
    const markBytes = new TextEncoder().encode(request.marks.join('\n'));
    let excluded = 0;
    let kept = 0;
    let marks = 0;
    try {
      excluded = toHeap32(core, request.excluded);
      kept = toHeap32(core, request.kept);
      marks = toHeap(core, markBytes);
      withStrings(core, [request.fileName, request.scale], (fileName, scale) => core._zeli_load(
        file.pointer, file.size, fileName, request.idColumn, request.activityColumn, excluded,
        request.excluded.length, kept, request.kept.length, delimiterCode(request.delimiter), request.decimalComma,
        request.missing, request.header ? 1 : 0, request.unitsRow ? 1 : 0, marks, markBytes.length, scale));
    } finally {
      [excluded, kept, marks].forEach((pointer) => core._free(pointer));
    }
    return answerJson(core);
  },
  // The Permutations and Seed fields go as their text: a seed may be beyond a JavaScript number's
  // whole numbers (2^53).
  at(core, request) {
    withStrings(core, [request.threshold, request.permutations, request.seed],
      (threshold, permutations, seed) => core._zeli_at(threshold, permutations, seed));
    return answerJson(core);
  },
  report(core, request) {
    const refused = withStrings(core, [request.threshold], (threshold) => core._zeli_report(threshold));
    return refused ? answerJson(core) : { bytes: answerBytes(core).buffer };
  },
  sweepTable(core) {
    const refused = core._zeli_sweep_table();
    return refused ? answerJson(core) : { bytes: answerBytes(core).buffer };
  },
};

self.onmessage = async (event) => {
  const request = event.data;
  let reply;
  try {
    const core = await corePromise;
    reply = handlers[request.type](core, request);
  } catch (failure) {
    reply = { error: 'zeli: ' + (failure && failure.message ? failure.message : String(failure)) };
  }
  const transfer = reply.bytes ? [reply.bytes] : [];
  postMessage({ type: 'answer', id: request.id, reply }, transfer);
};
