"""zeli.html in headless Chromium, opened from disk, against the command line.

The page must give what `zeli` gives for the same data set and the command it shows: the index,
the report and the sweep table to the byte, and the same refusal of a threshold. Files written
the usual ways open with every choice left on automatic, and the page says which columns it
used; what it can't read is said in terms of its own controls, never the command line's options.
It must also refuse to send anything anywhere, and it leaves a screenshot.

Usage: /usr/bin/python3 web_page_test.py PAGE ZELI EXAMPLES [SCREENSHOT_DIR]
SCREENSHOT_DIR receives zeli-html-1366x768.png and zeli-html-414x896.png.
Runs under Debian's Python, whose selenium drives /usr/bin/chromium through /usr/bin/chromedriver.
Exits 77 (skipped) when PAGE has not been built.
"""
import csv
import io
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

PAGE, ZELI, EXAMPLES = (os.path.abspath(path) for path in sys.argv[1:4])
SCREENSHOT_DIR = sys.argv[4] if len(sys.argv) > 4 else None
TIMEOUT = 60  # seconds for the page to settle; bzr.csv takes well under one
CHROMIUM_FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  '--window-size=1280,1300']

passed = 0
failed = 0


def check(name, condition, detail=''):
    global passed, failed
    if condition:
        passed += 1
    else:
        failed += 1
        print(f'FAIL: {name}' + (f' ({detail})' if detail else ''), flush=True)


def zeli(work, *arguments):
    """The command line in `work`, as a modeller runs it there: (status, stdout, stderr) as bytes."""
    run = subprocess.run([ZELI, *arguments], cwd=work, capture_output=True, stdin=subprocess.DEVNULL)
    return run.returncode, run.stdout, run.stderr


def zeli_report(work, data_file, threshold):
    """`zeli DATA_FILE -t THRESHOLD -o report.csv` in `work`: (status, the report's bytes)."""
    status, _, _ = zeli(work, data_file, '-t', threshold, '-o', 'report.csv')
    with open(os.path.join(work, 'report.csv'), 'rb') as report:
        return status, report.read()


def saved_and_expected_report(page, work, name, text, threshold):
    """A file `name` holding `text`, opened in the page at `threshold`: (the page's state, the
    report its button saves, the report of `zeli NAME -t THRESHOLD -o report.csv`)."""
    with open(os.path.join(work, name), 'w') as data:
        data.write(text)
    page.open()
    page.choose_file(os.path.join(work, name))
    state = page.type_threshold(threshold)
    _, expected = zeli_report(work, name, threshold)
    return state, page.download('download-report'), expected


def run_command_shown(work, command):
    """The command the page shows, run in `work`: (status, stdout, the report it writes)."""
    status, table, _ = zeli(work, *command[1:])
    report_path = os.path.join(work, command[command.index('-o') + 1])
    if status != 0 or not os.path.exists(report_path):
        return status, table, None
    with open(report_path, 'rb') as report:
        return status, table, report.read()


def summary_row(table):
    """The one data row of the command line's summary table, as a dict."""
    return next(csv.DictReader(io.StringIO(table.decode())))


# ---- Data sets made from the examples --------------------------------------------------------

def write_options_file(path):
    """bzr.csv as a spreadsheet in a decimal-comma country might export it: ';' between fields,
    decimal commas, a row number and a SMILES column in front, text ids (one with a ';', so in
    quotes), the activity last, and three compounds with a missing descriptor."""
    with open(os.path.join(EXAMPLES, 'bzr.csv'), newline='') as source:
        rows = list(csv.reader(source))
    header, records = rows[0], rows[1:]
    descriptors = header[2:22]
    with open(path, 'w', newline='') as out:
        writer = csv.writer(out, delimiter=';')
        writer.writerow(['row', 'Smiles'] + descriptors + ['id', 'pAct'])
        for k, record in enumerate(records):
            values = [value.replace('.', ',') for value in record[2:22]]
            if k in (4, 40, 90):
                values[3] = 'NA'
            compound = f'BZR-{record[0]}' if k != 7 else f'BZR;{record[0]}'
            writer.writerow([k, 'C' * (k % 5 + 1)] + values + [compound, record[1].replace('.', ',')])


def bzr_rows():
    """bzr.csv's header and records."""
    with open(os.path.join(EXAMPLES, 'bzr.csv'), newline='') as source:
        rows = list(csv.reader(source))
    return rows[0], rows[1:]


def write_pandas_export(path):
    """bzr.csv as `DataFrame.to_csv` writes it with its index: an unnamed first column counting
    from 0, text ids, a SMILES column, the descriptors and pIC50 last."""
    header, records = bzr_rows()
    with open(path, 'w', newline='') as out:
        writer = csv.writer(out)
        writer.writerow(['', 'name', 'smiles'] + header[2:] + ['pIC50'])
        for k, record in enumerate(records):
            writer.writerow([k, f'BZR-{record[0]}', 'c1ccccc1' + 'C' * (k % 4)] + record[2:] + [record[1]])


def write_delimited(delimiter, decimal_comma):
    """A writer of bzr.csv with another delimiter, its numbers with decimal commas if asked."""
    def write(path):
        header, records = bzr_rows()
        with open(path, 'w', newline='') as out:
            writer = csv.writer(out, delimiter=delimiter)
            writer.writerow(header)
            for record in records:
                writer.writerow([value.replace('.', ',') if decimal_comma else value for value in record])
    return write


def write_text(text):
    def write(path):
        with open(path, 'w', newline='') as out:
            out.write(text)
    return write


def write_with_missing_value(path):
    """bzr.csv with NA in one descriptor."""
    header, records = bzr_rows()
    records[10][5] = 'NA'
    with open(path, 'w', newline='') as out:
        csv.writer(out).writerows([header] + records)


# pIC50's position in the pandas export: after the index, name, smiles and bzr.csv's descriptors.
PANDAS_ACTIVITY = str(len(bzr_rows()[0]) + 2)

# Files that open with every choice on automatic: (name, writer, what the read line must say,
# the id and activity selects' positions after the reading).
OPENED_AS_WRITTEN = [
    ('pandas.csv', write_pandas_export,
     ['id column 2 "name" (by its name)', f'activity column {PANDAS_ACTIVITY} "pIC50" (by its name)',
      'left out: column 1 (row index), column 3 "smiles" (text)', "delimiter ',' detected"], ('2', PANDAS_ACTIVITY)),
    ('semicolons.csv', write_delimited(';', True),
     ['id column 1 "CompNo"', 'activity column 2 "pActivity" (by its name)', "delimiter ';' detected",
      'decimal comma detected'], ('1', '2')),
    ('tabs.tsv', write_delimited('\t', False), ['delimiter tab detected'], ('1', '2')),
]

# Files the page can't read as they stand: (name, writer, the words the error must hold, the
# control it outlines).
REFUSED = [
    ('two-activities.csv', write_text('id,pIC50,pKi,d1\nA,7.5,6.1,1\nB,6,5.5,2\nC,5,4.4,3\n'),
     ['The activity column', "in Activity column"], 'activity-column'),
    ('index-from-5.csv', write_text(',id,pIC50,d1\n5,A,7.5,1\n6,B,6,2\n7,C,5,3\n'),
     ['Leave out is needed for column 1', 'choose column 1 in Leave out'], 'exclude-columns'),
    ('missing.csv', write_with_missing_value, ["choose 'drop their columns' in Missing values"], 'missing'),
    ('no-header.csv', write_text('1,7.5,1,4\n2,6,2,5\n3,5,3,7\n'), ['untick Line 1 is a header'], 'header'),
]


def write_small(change):
    """A small data set of ten compounds (id, pIC50 and three descriptors), its rows as lists of
    text given to `change` to alter before they are written."""
    rows = [['id', 'pIC50', 'MW', 'logP', 'TPSA']]
    values = [(6.2, 301.4, 2.1, 45.2), (7.9, 355.2, 3.4, 60.1), (5.1, 288.9, 1.8, 38.7), (8.3, 412.5, 2.9, 72.4),
              (6.8, 330.0, 3.1, 55.0), (5.6, 276.3, 1.2, 41.3), (7.2, 318.7, 2.6, 66.8), (4.9, 390.1, 3.8, 50.2),
              (6.5, 301.9, 1.5, 58.9), (7.7, 344.6, 2.2, 47.5)]
    rows += [[f'C{k + 1}'] + [str(value) for value in record] for k, record in enumerate(values)]
    change(rows)

    def write(path):
        with open(path, 'w', newline='') as out:
            csv.writer(out).writerows(rows)
    return write


def with_counting_column(rows):
    """A descriptor's name over whole numbers that rise record by record, as compound numbers do."""
    for k, row in enumerate(rows):
        row.append('nHeavy' if k == 0 else str(10 + 3 * k + k % 2))


def with_units_row(rows):
    """A second header row of units under the names, as some exports write."""
    rows.insert(1, ['', 'log units', 'g/mol', '', 'A^2'])


def with_error_texts(rows):
    """A spreadsheet's error in one descriptor, a program's note with a comma in another."""
    rows[3][3] = 'Err:502'
    rows[5][4] = 'n.d., no 3D'


# Files that the page refuses until the remedy its message offers is followed on the page, step by
# step: (name, writer, the steps, the command line's options of the reading that follows). Each
# step is (words the refusal before it holds, the control it outlines, what is done on the page):
# ('choose', select, value), ('tick', checkbox) or ('marks', text typed at the end of the box).
FOLLOWED = [
    ('counting.csv', write_small(with_counting_column),
     [(['"nHeavy" (column 6)', 'choose "nHeavy" (column 6) in Keep as descriptors keeps it as a descriptor'],
       'keep-columns', [('choose', 'keep-columns', '6')])],
     ['--descriptor', '6']),
    ('units.csv', write_small(with_units_row),
     [(['line 2', 'tick Line 2 is a second header row skips it as the header\'s second row'],
       'units-row', [('tick', 'units-row')])],
     ['--units-row']),
    ('error-texts.csv', write_small(with_error_texts),
     [(['found "Err:502"', 'add "Err:502" as a line of More missing-value marks and choose \'drop their columns\' '
        'in Missing values reads it as a missing value'],
       'missing-marks', [('marks', 'Err:502'), ('choose', 'missing', 'drop-columns')]),
      # Blanks around a mark are the field's, not the mark's: the line is read without them.
      (['found "n.d., no 3D"', 'add "n.d., no 3D" as a line of More missing-value marks reads it'],
       'missing-marks', [('marks', '\n  n.d., no 3D ')])],
     ['--na', 'Err:502', '--na', 'n.d., no 3D', '--missing', 'drop-columns']),
]


def write_malformed_file(path):
    """bzr.csv with a word in one field and an empty one in another: two errors in one run."""
    with open(os.path.join(EXAMPLES, 'bzr.csv'), newline='') as source:
        lines = source.read().split('\n')
    fields = lines[6].split(',')
    fields[2] = 'abc'
    lines[6] = ','.join(fields)
    fields = lines[20].split(',')
    fields[5] = ''
    lines[20] = ','.join(fields)
    with open(path, 'w', newline='') as out:
        out.write('\n'.join(lines))


# ---- The page --------------------------------------------------------------------------------

class Page:
    def __init__(self, downloads):
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for flag in CHROMIUM_FLAGS + ['--user-data-dir=' + tempfile.mkdtemp(prefix='zeli-chromium-')]:
            options.add_argument(flag)
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        self.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        self.driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
        self.downloads = downloads
        self.open()

    def open(self):
        """The page afresh, from disk."""
        self.driver.get('file://' + PAGE)

    def element(self, id):
        return self.driver.find_element(By.ID, id)

    def text(self, id):
        return self.driver.execute_script('return document.getElementById(arguments[0]).textContent', id)

    def state(self):
        return self.driver.execute_script('return document.body.dataset.state')

    def settle(self):
        """Waits until the page is neither empty nor busy; returns its state."""
        deadline = time.time() + TIMEOUT
        while self.state() in ('busy', 'empty') and time.time() < deadline:
            time.sleep(0.05)
        return self.state()

    def choose_file(self, path):
        self.element('data-file').send_keys(path)
        return self.settle()

    def type_threshold(self, text):
        self.driver.execute_script('delete document.getElementById("zeli-index").dataset.threshold')
        field = self.element('threshold')
        field.clear()
        field.send_keys(text + Keys.RETURN)
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            shown = self.element('zeli-index').get_attribute('data-threshold')
            if shown == text or self.state() == 'error':
                break
            time.sleep(0.05)
        return self.settle()

    def download(self, button):
        """Clicks a download button; the bytes of the file it saves."""
        return self.download_named(button)[1]

    def download_named(self, button):
        """Clicks a download button (an id, or an element); the name and bytes of the file it saves."""
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        before = set()
        (self.element(button) if isinstance(button, str) else button).click()
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            new = [name for name in set(os.listdir(self.downloads)) - before
                   if not name.endswith('.crdownload') and not name.startswith('.')]
            if new:
                time.sleep(0.1)
                with open(os.path.join(self.downloads, new[0]), 'rb') as saved:
                    return new[0], saved.read()
            time.sleep(0.05)
        return None, None

    def js(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def attribute(self, id, name):
        return self.element(id).get_attribute(name)

    def severe_log(self):
        return [entry['message'] for entry in self.driver.get_log('browser') if entry['level'] == 'SEVERE']

    def close(self):
        self.driver.quit()


def point_at_a_compound(page, id):
    """Moves the pointer onto a compound of the axis plot."""
    over = page.driver.find_element(By.CSS_SELECTOR, '#plot-axis .u-over')
    dx, dy = page.driver.execute_script(
        'const over = arguments[0], k = loaded.ids.indexOf(arguments[1]);'
        'return [axisPlot.valToPos(loaded.norm_mean_distances[k], "x") - over.clientWidth / 2,'
        '        axisPlot.valToPos(loaded.activities[k], "y") - over.clientHeight / 2];', over, id)
    ActionChains(page.driver).move_to_element_with_offset(over, round(dx), round(dy)).perform()
    time.sleep(0.2)


def write_long_names(path):
    """bzr.csv with 60-character column names, an id column of text in front."""
    header, records = bzr_rows()
    long = lambda name: (name + '_' + 'x' * 60)[:60]
    with open(path, 'w', newline='') as out:
        writer = csv.writer(out)
        writer.writerow([long('compound_name'), long('pIC50')] + [long(name) for name in header[2:]])
        for record in records:
            writer.writerow([f'BZR-{record[0]}'] + record[1:])


def write_utf16(path):
    """bzr.csv as Excel's "Unicode Text" saves it: UTF-16 with its byte-order mark."""
    with open(os.path.join(EXAMPLES, 'bzr.csv'), encoding='utf-8') as source:
        text = source.read()
    with open(path, 'wb') as out:
        out.write(b'\xff\xfe' + text.encode('utf-16-le'))


def write_png(path):
    """A PNG image's first bytes, named .csv."""
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR' + bytes(range(256)))


def write_bzr_part(count):
    """bzr.csv's header and its first `count` records."""
    def write(path):
        header, records = bzr_rows()
        with open(path, 'w', newline='') as out:
            csv.writer(out).writerows([header] + records[:count])
    return write


def write_large(path):
    """A data set that takes the page some seconds: 3000 compounds of 300 descriptors."""
    with open(path, 'w') as large:
        large.write('id,pIC50,' + ','.join(f'd{k}' for k in range(300)) + '\n')
        for i in range(3000):
            large.write(f'{i},{4 + (i * 7919 % 500) / 100},' + ','.join(str((i * k) % 97 / 7) for k in range(300)) + '\n')


def overflowing(page):
    """Elements that reach beyond their panel or the window (and whether the page scrolls sideways)."""
    return page.js('''
        const out = [];
        const width = document.documentElement.clientWidth;
        if (document.documentElement.scrollWidth > width + 1) out.push('page scrolls sideways: ' +
            document.documentElement.scrollWidth + ' > ' + width);
        document.querySelectorAll('main .panel').forEach((panel) => {
          const box = panel.getBoundingClientRect();
          panel.querySelectorAll('*').forEach((element) => {
            const r = element.getBoundingClientRect();
            if (r.width === 0 || r.height === 0 || element.closest('option')) return;
            if (r.left < box.left - 1 || r.right > box.right + 1 || r.right > width + 1) {
              out.push((element.id || element.tagName) + ' ' + Math.round(r.left) + '..' + Math.round(r.right) +
                       ' in ' + panel.id + ' ' + Math.round(box.left) + '..' + Math.round(box.right));
            }
          });
        });
        return out.slice(0, 5);''')


# Files for the checks of the page's state, layout and file kinds.
EXTRA_FILES = [('long-names.csv', write_long_names), ('utf16.csv', write_utf16), ('image.csv', write_png),
               ('large.csv', write_large)]


def index_at(work, data_file, threshold):
    return summary_row(zeli(work, data_file, '-t', threshold)[1])['ZELI']


def run_page_state_checks(page, work):
    """Opening, reading again, computing and cancelling: what is on screen is the file's on screen."""
    # A pandas export opens to its index with nothing touched: the threshold chosen and said why.
    page.open()
    state = page.choose_file(os.path.join(work, 'pandas.csv'))
    chosen = page.attribute('threshold', 'value')
    note = page.text('threshold-note')
    check('pandas.csv with nothing touched: the index at the threshold the page chose', state == 'ready'
          and page.attribute('zeli-index', 'data-value') == index_at(work, 'bzr.csv', chosen),
          f'{state} {chosen} {page.text("zeli-index")}')
    check('the chosen threshold is said, and why', f'The page chose {chosen}' in note and 'most evenly' in note, note)

    # The same file chosen again after it changed is read again, and its choices start afresh.
    Select(page.element('delimiter')).select_by_value(',')
    page.settle()
    write_bzr_part(163)(os.path.join(work, 'changing.csv'))
    page.choose_file(os.path.join(work, 'changing.csv'))
    first = page.text('status')
    write_bzr_part(80)(os.path.join(work, 'changing.csv'))
    state = page.choose_file(os.path.join(work, 'changing.csv'))
    threshold = page.attribute('threshold', 'value')
    check('the same file chosen again after a change: its new compounds and index', state == 'ready'
          and first.startswith('163 compounds') and page.text('status').startswith('80 compounds')
          and page.attribute('zeli-index', 'data-value') == index_at(work, 'changing.csv', threshold),
          f'{first} / {page.text("status")}')
    check('a new file starts from automatic: no delimiter carried over',
          page.attribute('delimiter', 'value') == 'auto', page.attribute('delimiter', 'value'))

    # While a new file computes nothing of the old one can be seen or used; Cancel stops it.
    page.element('data-file').send_keys(os.path.join(work, 'large.csv'))
    time.sleep(0.5)
    busy = page.js('''
        const off = (id) => document.getElementById(id).disabled;
        return {state: document.body.dataset.state, index: document.getElementById('zeli-index').textContent,
                stale: document.getElementById('results').classList.contains('stale'),
                of: document.getElementById('result-of').textContent,
                command: document.getElementById('command').textContent,
                off: ['download-report', 'download-sweep', 'threshold', 'threshold-slider'].every(off) &&
                     Array.from(document.querySelectorAll('.plot-export button')).every((b) => b.disabled),
                plots: document.querySelectorAll('.plot canvas').length,
                cancel: !document.getElementById('cancel').hidden};''')
    check('while large.csv computes: no old index, counts, command, plots or buttons', busy['state'] == 'busy'
          and busy['index'] == '–' and busy['stale'] and 'large.csv' in busy['of'] and busy['command'] == ''
          and busy['off'] and busy['plots'] == 0 and busy['cancel'], str(busy))
    page.element('cancel').click()
    time.sleep(0.3)
    check('Cancel stops the computation and leaves no result', page.state() == 'cancelled'
          and page.text('zeli-index') == '–' and 'cancelled' in page.text('result-of')
          and not page.element('download-report').is_enabled(), page.state())


def run_file_kind_checks(page, work):
    """UTF-16 is read; a file that is no text is named as what it is, at the file's control."""
    page.open()
    state = page.choose_file(os.path.join(work, 'utf16.csv'))
    threshold = page.attribute('threshold', 'value')
    check('a UTF-16 file opens at bzr.csv\'s index and says its encoding', state == 'ready'
          and page.attribute('zeli-index', 'data-value') == index_at(work, 'bzr.csv', threshold)
          and 'UTF-16' in page.text('encoding'), f'{state} {page.text("error")} {page.text("encoding")}')
    state = page.choose_file(os.path.join(work, 'image.csv'))
    summary = page.js('const s = document.querySelector("#field-data-file .field-error"); return s && s.textContent')
    check('a PNG named .csv: said to be an image, at the file\'s control', state == 'error' and summary
          and 'is a PNG image, not a table of text' in summary and 'Windows-1252' not in page.text('error'), summary)


def outlined_and_summary(page, control):
    """Whether the field of `control` is outlined, and the error's summary beside the first control outlined."""
    return page.js(
        'const field = document.getElementById(arguments[0]).closest(".field");'
        'const summary = document.querySelector("#input-panel .field-error");'
        'return [field.classList.contains("suggested"), summary ? summary.textContent : null];', control)


def follow(page, action):
    """Does one thing on the page, as a person would, and waits for the reading it starts."""
    if action[0] == 'choose':
        Select(page.element(action[1])).select_by_value(action[2])
    elif action[0] == 'tick':
        page.element(action[1]).click()
    else:
        box = page.element('missing-marks')
        box.send_keys(Keys.END)
        box.send_keys(action[1])
        box.send_keys(Keys.TAB)  # the box is read when it is left
    time.sleep(0.1)
    return page.settle()


def run_remedy_checks(page, work):
    """Each remedy of the new settings, followed on the page's controls, reads the file as the
    command line reads it with the same options."""
    for name, _, steps, arguments in FOLLOWED:
        page.open()
        state = page.choose_file(os.path.join(work, name))
        for number, (words, control, actions) in enumerate(steps, 1):
            shown = page.text('error')
            outlined, summary = outlined_and_summary(page, control)
            check(f'{name}, step {number}: refused with the way out in the page\'s words', state == 'error'
                  and '--' not in shown and all(word in shown for word in words), f'{state}: {shown}')
            check(f'{name}, step {number}: {control} outlined, the summary beside the controls', outlined
                  and summary and summary in shown.replace('zeli: ', ''), f'{outlined} {summary}')
            for action in actions:
                state = follow(page, action)
        state = page.type_threshold('7')
        command = shlex.split(page.text('command'))
        at = command.index(arguments[0]) if arguments[0] in command else -1
        check(f'{name}: read once the remedy is followed, the command shown with {" ".join(arguments)}',
              state == 'ready' and at > 0 and command[at:at + len(arguments)] == arguments,
              f'{state}: {page.text("error")} {command}')
        _, table, _ = zeli(work, name, *arguments, '-t', '7')
        check(f'{name}: the index of `zeli {name} {" ".join(arguments)}`', state == 'ready' and table
              and page.text('zeli-index') == summary_row(table)['ZELI'], f'{page.text("zeli-index")} vs {table}')
        status, _, expected_report = run_command_shown(work, command) if state == 'ready' else (None, None, None)
        saved = page.download('download-report')
        check(f'{name}: the report is byte for byte the command shown', status == 0 and saved == expected_report,
              str(command))

    # The column kept is said and stays chosen; the second header row skipped is said.
    page.open()
    page.choose_file(os.path.join(work, 'counting.csv'))
    follow(page, ('choose', 'keep-columns', '6'))
    kept = page.js('return Array.from(document.getElementById("keep-columns").selectedOptions, (o) => o.value)')
    check('counting.csv: the read line names the column kept, the select keeps it',
          'kept as descriptors: column 6 "nHeavy"' in page.text('read-line') and kept == ['6'], page.text('read-line'))
    page.open()
    page.choose_file(os.path.join(work, 'units.csv'))
    follow(page, ('tick', 'units-row'))
    check('units.csv: the line skipped is said', 'line 2, under the header, was skipped' in page.text('warnings'),
          page.text('warnings'))

    # The new controls' own refusals point at them: a second header row ticked over a record, a
    # column both left out and kept.
    for name, what, actions, words, control, option in (
            ('bzr.csv', 'a second header row ticked', [('tick', 'units-row')],
             ['Ticking Line 2 is a second header row is given, but line 2'], 'units-row', '--units-row'),
            ('counting.csv', 'a column left out and kept',
             [('choose', 'exclude-columns', '6'), ('choose', 'keep-columns', '6')],
             ['Keep as descriptors (column 6) names', 'a column plays one part'], 'keep-columns', '--descriptor 6')):
        page.open()
        page.choose_file(os.path.join(work, name))
        for action in actions:
            state = follow(page, action)
        shown = page.text('error')
        outlined, summary = outlined_and_summary(page, control)
        check(f'{name}, {what}: refused at {control}', state == 'error' and all(w in shown for w in words)
              and outlined and summary and summary in shown, shown)
        command = page.text('error-command')
        check(f'{name}, {what}: the command of the choices made holds {option}', option in command, command)


def run_layout_checks(page, work):
    """60-character column names at a laptop's and a phone's width: nothing beyond its panel."""
    for width, height in ((1366, 768), (414, 896)):
        page.driver.set_window_size(width, height)
        page.open()
        page.choose_file(os.path.join(work, 'long-names.csv'))
        page.type_threshold('7')
        problems = overflowing(page)
        check(f'long names at {width} px: nothing beyond its panel or the window', not problems, '; '.join(problems))
        titled = page.attribute('activity-column', 'title')
        check(f'long names at {width} px: the activity select names its column in full on hover',
              titled.endswith('pIC50_' + 'x' * 54), titled)
        if width == 1366:
            beside = page.js('''
                const r = (id) => document.getElementById(id).getBoundingClientRect();
                return r('sweep-panel').left >= r('result-panel').right && r('sweep-panel').top < innerHeight / 2;''')
            check('at 1366 px the plots stand beside the index', beside)
    page.driver.set_window_size(1280, 1300)


def run_plot_checks(page, work):
    """The plots' elements, their summaries, and their PNG and SVG files."""
    page.open()
    page.choose_file(os.path.join(work, 'bzr.csv'))
    page.type_threshold('7')
    rates = page.text('rates')
    check('bzr.csv at 7: both classes\' agreement rates beside the index', 'H: 89 of 121 paired with H = 0.7355' in rates
          and 'L: 7 of 42 paired with L = 0.1667' in rates and 'mean 0.4511' in rates, rates)
    key = page.text('sweep-key')
    check('the sweep plot\'s key: index, both rates, class sizes, reference and threshold',
          all(words in key for words in ('ZELI', 'H paired with H', 'L paired with L', 'compounds in H',
                                         'compounds in L', 'reference 0.65')), key)
    check('each plot has a text summary', '0.4511' in page.text('sweep-summary') and
          '163 compounds' in page.text('axis-summary') and 'pActivity' in page.text('axis-summary'),
          page.text('sweep-summary') + ' / ' + page.text('axis-summary'))
    name, svg = page.download_named(page.driver.find_element(By.CSS_SELECTOR, '[data-plot="sweep"][data-format="svg"]'))
    svg = (svg or b'').decode()
    import xml.etree.ElementTree as ElementTree
    root = ElementTree.fromstring(svg)
    ns = '{http://www.w3.org/2000/svg}'
    paths = {path.get('data-series'): path.get('d') for path in root.iter(ns + 'path')}

    def steps_only(d):
        points = [tuple(map(float, point.split(','))) for point in d.replace('M', 'L').split('L')[1:]
                  if ',' in point and 'Z' not in point]
        return all(a[0] == b[0] or a[1] == b[1] for a, b in zip(points, points[1:]))
    check('sweep SVG: index, rates and class sizes as steps', name == 'bzr_sweep_t7.svg'
          and set(paths) >= {'index', 'active_rate', 'less_active_rate', 'actives', 'less_actives'}
          and all(steps_only(d) for d in paths.values()), f'{name} {sorted(paths)}')
    marks = [text.text for text in root.iter(ns + 'text') if text.get('class') == 'mark']
    check('sweep SVG: the reference and the threshold labelled', marks == ['reference 0.65', 'threshold 7'], str(marks))
    name, png = page.download_named(page.driver.find_element(By.CSS_SELECTOR, '[data-plot="axis"][data-format="png"]'))
    check('axis PNG: an image', name == 'bzr_axis_t7.png' and png and png.startswith(b'\x89PNG'), name)
    name, svg = page.download_named(page.driver.find_element(By.CSS_SELECTOR, '[data-plot="axis"][data-format="svg"]'))
    root = ElementTree.fromstring(svg.decode())
    circles = list(root.iter(ns + 'circle'))
    groups = [group.get('fill') for group in root.iter(ns + 'g') if group.get('data-series')]
    labels = [text.text for text in root.iter(ns + 'text')]
    check('axis SVG: every compound, translucent, the activity\'s name on its axis', len(circles) == 163
          and all(fill.startswith('rgba(') and fill.endswith(',0.45)') for fill in groups) and 'pActivity' in labels,
          f'{len(circles)} {groups}')

    # The pair under the pointer, and by keyboard, said with whether it shares its class.
    page.element('plot-axis').send_keys(Keys.HOME)
    first = page.text('point-info')
    page.element('plot-axis').send_keys(Keys.ARROW_RIGHT)
    second = page.text('point-info')
    check('the arrow keys step through the compounds and say their pairs', 'is paired with' in first
          and 'is paired with' in second and first != second
          and all('same class' in info or 'another class' in info for info in (first, second)), f'{first} / {second}')

    # The command for each shell names the report the Report button saves.
    name, _ = page.download_named('download-report')
    commands = [page.text(id) for id in ('command', 'command-cmd', 'command-powershell')]
    check('the command, in bash, cmd and PowerShell, writes the file the Report button saves',
          name == 'bzr_report_t7.csv' and all(command.endswith('-o bzr_report_t7.csv') for command in commands)
          and page.element('copy-command').is_enabled(), f'{name} {commands}')


def cli_row(work, *arguments):
    """The one threshold row of `zeli bzr.csv ARGUMENTS --format json`."""
    status, out, err = zeli(work, 'bzr.csv', *arguments, '--format', 'json')
    return json.loads(out)['thresholds'][0] if status == 0 else {'error': err.decode()}


# The page's answer at a threshold and the command line's JSON row: the same keys, the same
# numbers (both read back as doubles, so equal is bit for bit).
MEANING_KEYS = ['index', 'space_agreement', 'space_true_positives', 'space_true_negatives', 'chance_mean', 'chance_sd',
                'space_chance_mean', 'space_chance_sd']
TEST_KEYS = ['p_value', 'null_low', 'null_high', 'space_p_value', 'space_null_low', 'space_null_high']


def differing(answer, row, keys):
    return [f'{key}: {answer.get(key)!r} vs {row.get(key)!r}' for key in keys if answer.get(key) != row.get(key)]


def set_field(page, id, text):
    """Types `text` into a field and leaves it (its change), then waits for the page."""
    field = page.element(id)
    field.clear()
    field.send_keys(text + Keys.TAB)
    time.sleep(0.1)
    return page.settle()


def drawn_by(page, keys):
    """How many pixels of the sweep plot the series of `keys` change: hidden, then shown again (the
    plot redraws after the change, so the picture is taken a moment later)."""
    return page.driver.execute_async_script("""
        const [keys, done] = arguments;
        const indices = keys.map((key) => sweepSeries.findIndex((series) => series.key === key) + 1);
        const shot = () => {
          const canvas = sweepPlot.ctx.canvas;
          return sweepPlot.ctx.getImageData(0, 0, canvas.width, canvas.height).data;
        };
        const later = () => new Promise((resolve) => setTimeout(resolve, 100));
        (async () => {
          const shown = shot();
          indices.forEach((k) => sweepPlot.setSeries(k, { show: false }));
          await later();
          const hidden = shot();
          indices.forEach((k) => sweepPlot.setSeries(k, { show: true }));
          await later();
          let changed = 0;
          for (let i = 0; i < shown.length; i += 4) {
            if (shown[i] !== hidden[i] || shown[i + 1] !== hidden[i + 1] || shown[i + 2] !== hidden[i + 2]) changed++;
          }
          done(changed);
        })();""", keys)


# Field texts the Permutations and Seed fields refuse, as the command line refuses them: (field,
# text, words of the refusal).
REFUSED_SIGNIFICANCE = [
    ('permutations', '-1', 'Permutations "-1" is not a whole number from 0'),
    ('permutations', '1000001', 'to 1000000'),
    ('permutations', '99x', 'Permutations "99x" is not a whole number'),
    ('seed', '18446744073709551616', 'Seed "18446744073709551616" is not a whole number from 0 to 18446744073709551615'),
    ('seed', '1.5', 'Seed "1.5" is not a whole number'),
]


def run_meaning_checks(page, work):
    """What the number means: the space index and the chance levels as the command line gives them,
    the permutation test bit for bit, the scaling control, its finding, and the sweep plot's band."""
    page.open()
    page.choose_file(os.path.join(work, 'bzr.csv'))
    state = page.type_threshold('7')
    answer = page.js('return atThreshold')
    row = cli_row(work, '-t', '7')
    check('bzr.csv at 7: the space index and both chance levels are the command line\'s', state == 'ready'
          and not differing(answer, row, MEANING_KEYS) and not differing(answer, {}, TEST_KEYS),
          '; '.join(differing(answer, row, MEANING_KEYS + TEST_KEYS)))
    meaning = page.text('meaning')
    check('bzr.csv at 7: the chance level in words, no p without permutations',
          meaning.startswith('ZELI 0.4511 (chance 0.') and '; SpaceAgreement ' in meaning and 'p =' not in meaning,
          meaning)

    # 999 permutations from seed 5: p and the null's points of both indices, bit for bit.
    set_field(page, 'seed', '5')
    state = set_field(page, 'permutations', '999')
    answer = page.js('return atThreshold')
    row = cli_row(work, '-t', '7', '--permutations', '999', '--seed', '5')
    check('999 permutations from seed 5: p and the null\'s points are the command line\'s, bit for bit',
          state == 'ready' and 'p_value' in row and not differing(answer, row, TEST_KEYS + MEANING_KEYS)
          and answer.get('permutations') == 999 and answer.get('seed') == 5,
          '; '.join(differing(answer, row, TEST_KEYS + MEANING_KEYS)) or str(row))
    meaning = page.text('meaning')
    check('999 permutations: p in words', ', 999 permutations); SpaceAgreement ' in meaning
          and meaning.count('p = ') == 2, meaning)
    command = shlex.split(page.text('command'))
    status, _, expected_report = run_command_shown(work, command) if '-o' in command else (None, None, None)
    saved = page.download('download-report')
    check('999 permutations: the command shown tests as the page did, its report the page\'s',
          command[command.index('-t'):command.index('-o')] == ['-t', '7', '--permutations', '999', '--seed', '5']
          and status == 0 and saved == expected_report, str(command))

    # The fields refuse what the command line refuses, at the field, and nothing of the index stays.
    for field, text, words in REFUSED_SIGNIFICANCE:
        state = set_field(page, field, text)
        shown = page.text('significance-error')
        check(f'{field} {text}: refused at the field, no index left', state == 'error' and words in shown
              and page.attribute(field, 'aria-invalid') == 'true' and page.text('zeli-index') == '–'
              and page.text('meaning') == '', f'{state}: {shown}')
        set_field(page, field, '5' if field == 'seed' else '999')
    state = set_field(page, 'seed', '18446744073709551615')
    command = page.text('command')
    check('the largest seed is taken, and shown in the command', state == 'ready'
          and '--seed 18446744073709551615' in command and page.attribute('seed', 'aria-invalid') is None, command)
    set_field(page, 'permutations', '0')

    # Unscaled, bzr.csv's spread lies in a few descriptors: the finding points at Scale descriptors.
    pointed = page.js("""
        const item = document.querySelector('#warnings li[data-controls~="scale"]');
        return [item ? item.textContent : null,
                document.getElementById('scale').closest('.field').classList.contains('pointed')];""")
    check('unscaled bzr.csv: the variance finding, its remedy at Scale descriptors', pointed[0] is not None
          and "choose 'standard' in Scale descriptors" in pointed[0] and pointed[1], str(pointed))
    page.driver.find_element(By.CSS_SELECTOR, '#warnings li[data-controls~="scale"] button').click()
    check('its Show button takes the focus to Scale descriptors', page.js('return document.activeElement.id') == 'scale')

    # Standard scaling reaches the core: another index, the command line's with --scale standard.
    unscaled = page.attribute('zeli-index', 'data-value')
    Select(page.element('scale')).select_by_value('standard')
    page.settle()
    state = page.type_threshold('7')
    answer = page.js('return atThreshold')
    row = cli_row(work, '-t', '7', '--scale', 'standard')
    check('Scale descriptors standard: another index, the command line\'s with --scale standard', state == 'ready'
          and page.attribute('zeli-index', 'data-value') != unscaled and not differing(answer, row, MEANING_KEYS),
          f'{unscaled} -> {page.attribute("zeli-index", "data-value")}; '
          + '; '.join(differing(answer, row, MEANING_KEYS)))
    command = shlex.split(page.text('command'))
    status, _, expected_report = run_command_shown(work, command)
    saved = page.download('download-report')
    check('scaled: the command shown holds --scale standard, its report the page\'s', '--scale' in command
          and command[command.index('--scale') + 1] == 'standard' and status == 0 and saved == expected_report,
          str(command))
    check('scaled: the variance finding is gone', 'Scale descriptors' not in page.text('warnings'),
          page.text('warnings'))

    # The sweep plot: the chance band shaded and the space index as a second line, both in the key.
    page.open()
    page.choose_file(os.path.join(work, 'bzr.csv'))
    page.type_threshold('7')
    key = page.text('sweep-key')
    check('the sweep plot\'s key names the chance band and SpaceAgreement',
          'chance: mean ± 2 sd' in key and 'SpaceAgreement' in key, key)
    band, line = drawn_by(page, ['chance_high', 'chance_low']), drawn_by(page, ['space_agreement'])
    check('the chance band and the space index are drawn', band > 2000 and line > 200, f'{band} {line} pixels')
    _, svg = page.download_named(page.driver.find_element(By.CSS_SELECTOR, '[data-plot="sweep"][data-format="svg"]'))
    import xml.etree.ElementTree as ElementTree
    paths = {path.get('data-series'): path for path in ElementTree.fromstring((svg or b'<svg/>').decode()).iter(
        '{http://www.w3.org/2000/svg}path')}
    check('the sweep SVG: the band filled, the space index a line', 'chance' in paths and 'space_agreement' in paths
          and paths['chance'].get('fill') != 'none' and paths['chance'].get('d').endswith('Z')
          and paths['space_agreement'].get('fill') == 'none', str(sorted(paths)))


def run_example_checks(page, work):
    """The built-in example opens without a file; the About fold carries every notice."""
    page.open()
    page.element('use-example').click()
    state = page.settle()
    threshold = page.attribute('threshold', 'value')
    check('the built-in example opens as bzr.csv', state == 'ready' and page.text('file-name').startswith('bzr.csv')
          and page.attribute('zeli-index', 'data-value') == index_at(work, 'bzr.csv', threshold),
          f'{state} {page.text("zeli-index")}')
    about = page.text('about')
    check('the About fold carries the notices', all(words in about for words in (
        'uPlot', 'Highway', 'Apache License', '{fmt}', 'Victor Zverovich', 'fast_float', 'RDKit', 'BSD-3-clause',
        'Emscripten')), about[:200])


def take_screenshots(page, work):
    for width, height in ((1366, 768), (414, 896)):
        page.driver.set_window_size(width, height)
        page.open()
        page.choose_file(os.path.join(work, 'bzr.csv'))
        page.type_threshold('7')
        # The window's inner size as named: the window's frame takes some of it in headless mode too.
        inner = page.js('return [innerWidth, innerHeight]')
        page.driver.set_window_size(2 * width - inner[0], 2 * height - inner[1])
        # The phone's view opens at the index, the field left as a reader would leave it.
        page.js('document.activeElement.blur();' + ('document.getElementById("result-panel").scrollIntoView()'
                                                    if width < 760 else 'scrollTo(0, 0)'))
        time.sleep(0.3)
        page.driver.save_screenshot(os.path.join(SCREENSHOT_DIR, f'zeli-html-{width}x{height}.png'))
    page.driver.set_window_size(1280, 1300)


def main():
    if not os.path.isfile(PAGE):
        print(f'skipped: {PAGE} is not built (scripts/build-web builds it)')
        return 77
    work = tempfile.mkdtemp(prefix='zeli-web-')
    downloads = os.path.join(work, 'downloads')
    os.mkdir(downloads)
    shutil.copy(os.path.join(EXAMPLES, 'bzr.csv'), work)
    write_options_file(os.path.join(work, 'exported.csv'))
    write_malformed_file(os.path.join(work, 'malformed.csv'))
    for name, write, *_ in OPENED_AS_WRITTEN + REFUSED + FOLLOWED + EXTRA_FILES:
        write(os.path.join(work, name))
    page = Page(downloads)
    try:
        run_checks(page, work)
        run_page_state_checks(page, work)
        run_file_kind_checks(page, work)
        run_remedy_checks(page, work)
        run_layout_checks(page, work)
        run_plot_checks(page, work)
        run_meaning_checks(page, work)
        run_example_checks(page, work)
        if SCREENSHOT_DIR:
            take_screenshots(page, work)
    finally:
        page.close()
        shutil.rmtree(work, ignore_errors=True)
    print(f'web_page: {passed} passed, {failed} failed')
    return 1 if failed else 0


def run_checks(page, work):
    # bzr.csv at threshold 7: the index, the counts and both downloads, as the command line.
    state = page.choose_file(os.path.join(work, 'bzr.csv'))
    check('bzr.csv loads', state == 'ready', f'state {state}: {page.text("error")}')
    state = page.type_threshold('7')
    status, table, _ = zeli(work, 'bzr.csv', '-t', '7')
    row = summary_row(table)
    check('threshold 7: the index as the program gives it',
          state == 'ready' and page.text('zeli-index') == row['ZELI'], f'{page.text("zeli-index")} vs {row["ZELI"]}')
    shown = [page.text(id) for id in ('actives', 'less-actives', 'true-positives', 'true-negatives')]
    expected = [row[key] for key in ('Actives', 'LessActives', 'TruePositives', 'TrueNegatives')]
    check('threshold 7: class sizes and agreement counts', shown == expected, f'{shown} vs {expected}')

    status, expected_report = zeli_report(work, 'bzr.csv', '7')
    saved = page.download('download-report')
    check('the report is byte for byte `zeli bzr.csv -t 7 -o report.csv`',
          status == 0 and saved == expected_report, f'{len(saved or b"")} vs {len(expected_report)} bytes')
    status, sweep, _ = zeli(work, 'bzr.csv', '--sweep')
    saved = page.download('download-sweep')
    check('the sweep table is byte for byte `zeli bzr.csv --sweep`', status == 0 and saved == sweep,
          f'{len(saved or b"")} vs {len(sweep)} bytes')

    # The slider steps over the distinct activities; each step shows the sweep's row at once.
    sweep_rows = list(csv.DictReader(io.StringIO(sweep.decode())))
    for place in (0, 37, len(sweep_rows) - 1):
        page.driver.execute_script(
            'const slider = document.getElementById("threshold-slider");'
            'slider.value = arguments[0]; slider.dispatchEvent(new Event("input"));', place)
        index_at_once = page.attribute('zeli-index', 'data-value')
        page.settle()
        expected = sweep_rows[place]
        shown_threshold = page.element('threshold').get_attribute('value')
        # The table writes NaN as "nan"; the console's four decimals write it as "-nan".
        check(f'slider at {place}: threshold {expected["Threshold"]}, index {expected["ZELI"]}',
              shown_threshold == expected['Threshold'] and index_at_once.lstrip('-') == expected['ZELI']
              and page.attribute('zeli-index', 'data-value') == index_at_once
              and expected['ZELI'] in page.attribute('threshold-slider', 'aria-valuetext').replace('undefined', 'nan'),
              f'{shown_threshold} {index_at_once} {page.attribute("threshold-slider", "aria-valuetext")}')

    # Above every activity class H is empty and the index is not a number: the same text, NaN's
    # sign included, in the page and in the report.
    state = page.type_threshold('10')
    status, expected_report = zeli_report(work, 'bzr.csv', '10')
    saved = page.download('download-report')
    check('threshold 10: an empty class, the report byte for byte', state == 'ready' and saved == expected_report
          and b'(ZELI): -nan' in expected_report, saved[-120:] if saved else None)
    check('threshold 10: the index said to be undefined, and why', page.text('zeli-index') == 'undefined'
          and page.attribute('zeli-index', 'data-value') == '-nan' and 'class H is empty' in page.text('index-note')
          and 'class H is empty' in page.text('warnings'), f'{page.text("zeli-index")}: {page.text("warnings")}')

    # Pointing at a compound names it and its neighbour, as the report pairs them.
    page.type_threshold('7')
    with open(os.path.join(work, 'report.csv'), newline='') as report:
        neighbour = {row['CompNo']: row['First_Nearest_Neighbour'] for row in csv.DictReader(report) if row['Class']}
    point_at_a_compound(page, '145')
    info = page.text('point-info')
    check('pointing at compound 145 names it and its neighbour',
          info.startswith('145 (class H') and f'paired with {neighbour["145"]} (' in info, info)
    with open(os.path.join(work, 'report.csv'), newline='') as report:
        nearest = {row['CompNo']: row.get('Nearest_In_Descriptor_Space') for row in csv.DictReader(report)}
    check('pointing at compound 145 names its nearest compound in descriptor space, as the report does',
          nearest['145'] and f'Nearest in descriptor space: {nearest["145"]} (class ' in info, f'{nearest["145"]}: {info}')

    # Clicking on the sweep plot picks the threshold under the pointer.
    plot = page.driver.find_element(By.CSS_SELECTOR, '#plot-sweep .u-over')
    ActionChains(page.driver).move_to_element(plot).click().perform()
    page.settle()
    picked = page.element('threshold').get_attribute('value')
    row = next((row for row in sweep_rows if row['Threshold'] == picked), None)
    check('a click on the sweep plot picks that threshold', row is not None and
          page.text('zeli-index').lstrip('-') == row['ZELI'], f'{picked}: {page.text("zeli-index")}')

    # A threshold the command line refuses is refused with its words, at the field, and nothing
    # that depended on the threshold before stays.
    state = page.type_threshold('6,5')
    _, _, refusal = zeli(work, 'bzr.csv', '-t', '6,5')
    in_field = page.js('return document.getElementById("field-threshold").contains('
                       'document.getElementById("threshold-error"))')
    check('threshold 6,5: the command line\'s message at the field, marked invalid',
          state == 'error' and 'zeli: ' + page.text('threshold-error') == refusal.decode().split('\n')[0]
          and in_field and page.attribute('threshold', 'aria-invalid') == 'true', page.text('threshold-error'))
    check('threshold 6,5: no index, command, report, threshold line or threshold warnings left',
          page.text('zeli-index') == '–' and page.text('command') == '' and page.text('rates') == ''
          and not page.element('download-report').is_enabled() and page.js('return atThreshold') is None
          and 'class' not in page.text('warnings'), page.text('warnings'))

    # Columns chosen by hand where the file can't tell them, excluded columns, decimal commas with
    # ';' and dropped records: the command that the page shows gives the same report.
    page.type_threshold('7')
    state = page.choose_file(os.path.join(work, 'exported.csv'))
    names = [option.get_attribute('textContent') for option in Select(page.element('exclude-columns')).options]
    column = {name.split(': ', 1)[1]: str(k + 1) for k, name in enumerate(names)}
    Select(page.element('missing')).select_by_value('drop-rows')
    page.settle()
    Select(page.element('id-column')).select_by_value(column['id'])
    page.settle()
    Select(page.element('activity-column')).select_by_value(column['pAct'])
    page.settle()
    Select(page.element('exclude-columns')).select_by_value(column['row'])
    state = page.settle()
    state = page.type_threshold('7')
    command = shlex.split(page.text('command'))
    check('exported.csv: the page reads it with the columns chosen', state == 'ready'
          and command[:8] == ['zeli', 'exported.csv', '--id', column['id'], '--activity', column['pAct'],
                              '--exclude', column['row']]
          and '--decimal-comma' in command and command[command.index('--missing') + 1] == 'drop-rows',
          f'{state}: {page.text("error")} {command}')
    check('exported.csv: the selects keep the columns chosen, Smiles left out as text',
          [page.element(id).get_attribute('value') for id in ('id-column', 'activity-column')]
          == [column['id'], column['pAct']] and '"Smiles" (text)' in page.text('read-line'), page.text('read-line'))
    status, table, expected_report = run_command_shown(work, command)
    saved = page.download('download-report')
    check('exported.csv: the report is byte for byte the command shown',
          status == 0 and saved == expected_report, f'{command}: {len(saved or b"")} vs {len(expected_report)} bytes')
    check('exported.csv: the index as the command shown gives it',
          status == 0 and page.text('zeli-index') == summary_row(table)['ZELI'],
          f'{page.text("zeli-index")} vs {table.decode()}')
    check('exported.csv: the dropped records are named',
          '3 records with missing values dropped' in page.text('warnings'), page.text('warnings'))

    # Two compounds always lie at the same mean distance: no axis, every compound paired with the first.
    state, saved, expected_report = saved_and_expected_report(page, work, 'two.csv', 'id,pIC50,d1\nA,7.5,1\nB,6,2\n',
                                                              '7')
    check('two compounds: the report byte for byte (-nan places)', state == 'ready' and saved == expected_report
          and b'-nan' in expected_report, saved)
    check('two compounds: the axis plot says why it is empty', 'same mean distance' in page.text('point-info'),
          page.text('point-info'))

    # Ids a spreadsheet would run as formulas: the download marks them as text, as the command line does.
    state, saved, expected_report = saved_and_expected_report(
        page, work, 'formulas.csv', 'id,pIC50,d1\n=1+1,7.2,0\n@SUM(1),6.8,7\n-1,6.1,5\nd,5.4,1\ne,4.9,3\n', '6')
    check('formula ids: the report byte for byte, each marked as text', state == 'ready' and saved == expected_report
          and b"\n'=1+1," in expected_report and b"\n'@SUM(1)," in expected_report and b'\n-1,' in expected_report,
          saved)

    # A file chosen while the one before is still being computed: that computation is dropped, and
    # what shows is the new file's, whole.
    page.open()
    page.element('data-file').send_keys(os.path.join(work, 'large.csv'))
    time.sleep(1)
    busy = page.state()
    state = page.choose_file(os.path.join(work, 'bzr.csv'))
    state = page.type_threshold('7')
    check('a file chosen during a computation: its own result only', busy == 'busy' and state == 'ready'
          and page.text('zeli-index') == summary_row(zeli(work, 'bzr.csv', '-t', '7')[1])['ZELI']
          and page.text('status').startswith('163 compounds'), f'{busy} {state} {page.text("status")}')

    # A malformed file: the summary first, then the errors, each placed as the command line places it.
    page.open()
    state = page.choose_file(os.path.join(work, 'malformed.csv'))
    _, _, message = zeli(work, 'malformed.csv', '-t', '7')
    places = [line for line in message.decode().split('\n') if line.startswith('zeli: error in data set file')]
    shown = page.text('error')
    check('malformed.csv: the summary, then both errors where the command line finds them', state == 'error'
          and shown.startswith('zeli: by column:') and len(places) == 2 and all(place in shown for place in places)
          and 'line 7, field 3' in shown and '--' not in shown, f'{shown!r} vs {message.decode()!r}')
    check('malformed.csv: no index, no report', page.text('zeli-index') == '–'
          and not page.element('download-report').is_enabled())

    # Files written the usual ways open with every choice on automatic, say which columns they
    # used, set the selects to them and give bzr.csv's index; the command shown gives the same.
    _, table, _ = zeli(work, 'bzr.csv', '-t', '7')
    bzr_index = summary_row(table)['ZELI']
    for name, _, read_words, (id_column, activity_column) in OPENED_AS_WRITTEN:
        page.open()
        page.choose_file(os.path.join(work, name))
        state = page.type_threshold('7')
        read_line = page.text('read-line')
        check(f'{name}: opens without choices, at bzr.csv\'s index', state == 'ready'
              and page.text('zeli-index') == bzr_index == '0.4511', f'{state}: {page.text("error")} '
              f'{page.text("zeli-index")} vs {bzr_index}')
        check(f'{name}: the read line names the columns and the delimiter',
              read_line.startswith('Read: ') and all(words in read_line for words in read_words), read_line)
        selects = [page.element(id).get_attribute('value') for id in ('id-column', 'activity-column')]
        check(f'{name}: the selects show the columns used', selects == [id_column, activity_column], str(selects))
        command = shlex.split(page.text('command'))
        status, _, expected_report = run_command_shown(work, command)
        saved = page.download('download-report')
        check(f'{name}: the report is byte for byte the command shown', status == 0 and saved == expected_report,
              f'{command}: {len(saved or b"")} vs {len(expected_report)} bytes')

    # What the page can't read is said as its controls, and the control to change is outlined.
    for name, _, error_words, control in REFUSED:
        page.open()
        state = page.choose_file(os.path.join(work, name))
        shown = page.text('error')
        outlined, summary = page.js(
            'const field = document.getElementById(arguments[0]).closest(".field");'
            'const summary = field.querySelector(".field-error");'
            'return [field.classList.contains("suggested"), summary ? summary.textContent : null];', control)
        check(f'{name}: refused in the words of the page\'s controls', state == 'error' and '--' not in shown
              and all(words in shown for words in error_words), shown)
        check(f'{name}: the control to change is outlined, the summary beside it', outlined and summary
              and summary in shown.replace('zeli: ', ''), f'{control}: {summary}')

    # Unticking the header, as the error above asked, reads line 1 as a compound. The threshold is
    # off until that reading ends: on a busy machine it is still running when the next command comes.
    page.element('header').click()
    page.settle()
    state = page.type_threshold('6')
    command = shlex.split(page.text('command'))
    status, _, expected_report = run_command_shown(work, command)
    saved = page.download('download-report')
    check('no-header.csv: read with line 1 as a compound, as the command shown reads it', state == 'ready'
          and page.text('read-line').endswith('; no header') and '--no-header' in command and status == 0
          and saved == expected_report and page.text('status').startswith('3 compounds'),
          f'{state} {page.text("error")} {page.text("read-line")} {command}')

    # Nothing leaves the page: its policy refuses a request before any connection is tried.
    violation = page.driver.execute_async_script(
        'const done = arguments[arguments.length - 1];'
        'document.addEventListener("securitypolicyviolation", (e) => done(e.effectiveDirective), { once: true });'
        'fetch("http://127.0.0.1:9/upload", { method: "POST", body: "data" }).catch(() => {});'
        'setTimeout(() => done(null), 5000);')
    check('a request to send data is refused by the page\'s policy', violation == 'connect-src', str(violation))
    log = [message for message in page.severe_log() if '127.0.0.1:9' not in message]
    check('no errors in the browser\'s log', not log, '; '.join(log))


if __name__ == '__main__':
    sys.exit(main())
