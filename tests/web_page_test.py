"""zeli.html in headless Chromium, opened from disk, against the command line.

The page must give what `zeli` gives for the same data set and the command it shows: the index,
the report and the sweep table to the byte, and the same refusal of a threshold. Files written
the usual ways open with every choice left on automatic, and the page says which columns it
used; what it can't read is said in terms of its own controls, never the command line's options.
It must also refuse to send anything anywhere, and it leaves a screenshot.

Usage: /usr/bin/python3 web_page_test.py PAGE ZELI EXAMPLES [SCREENSHOT]
Runs under Debian's Python, whose selenium drives /usr/bin/chromium through /usr/bin/chromedriver.
Exits 77 (skipped) when PAGE has not been built.
"""
import csv
import io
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
SCREENSHOT = sys.argv[4] if len(sys.argv) > 4 else None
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
     ['id column 2 "name" (first text column)', f'activity column {PANDAS_ACTIVITY} "pIC50" (by its name)',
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
        before = set(os.listdir(self.downloads))
        self.element(button).click()
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            new = [name for name in set(os.listdir(self.downloads)) - before if not name.endswith('.crdownload')]
            if new:
                with open(os.path.join(self.downloads, new[0]), 'rb') as saved:
                    return saved.read()
            time.sleep(0.05)
        return None

    def severe_log(self):
        return [entry['message'] for entry in self.driver.get_log('browser') if entry['level'] == 'SEVERE']

    def close(self):
        self.driver.quit()


def point_at_a_compound(page, id):
    """Moves the pointer onto a compound of the axis plot."""
    over = page.driver.find_element(By.CSS_SELECTOR, '#plot-axis .u-over')
    dx, dy = page.driver.execute_script(
        'const over = arguments[0], k = loaded.ids.indexOf(arguments[1]);'
        'return [axisPlot.valToPos(loaded.normMeanDistances[k], "x") - over.clientWidth / 2,'
        '        axisPlot.valToPos(loaded.activities[k], "y") - over.clientHeight / 2];', over, id)
    ActionChains(page.driver).move_to_element_with_offset(over, round(dx), round(dy)).perform()
    time.sleep(0.2)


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
    for name, write, *_ in OPENED_AS_WRITTEN + REFUSED:
        write(os.path.join(work, name))
    page = Page(downloads)
    try:
        run_checks(page, work)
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
        index_at_once = page.text('zeli-index')
        page.settle()
        expected = sweep_rows[place]
        shown_threshold = page.element('threshold').get_attribute('value')
        # The table writes NaN as "nan"; the console's four decimals write it as "-nan".
        check(f'slider at {place}: threshold {expected["Threshold"]}, index {expected["ZELI"]}',
              shown_threshold == expected['Threshold'] and index_at_once.lstrip('-') == expected['ZELI']
              and page.text('zeli-index') == index_at_once,
              f'{shown_threshold} {index_at_once} {page.text("zeli-index")}')

    # Above every activity class H is empty and the index is not a number: the same text, NaN's
    # sign included, in the page and in the report.
    state = page.type_threshold('10')
    status, expected_report = zeli_report(work, 'bzr.csv', '10')
    saved = page.download('download-report')
    check('threshold 10: an empty class, the report byte for byte', state == 'ready' and saved == expected_report
          and b'(ZELI): -nan' in expected_report, saved[-120:] if saved else None)
    check('threshold 10: the index as the console writes it, and why', page.text('zeli-index') == '-nan'
          and 'class H is empty' in page.text('warnings'), f'{page.text("zeli-index")}: {page.text("warnings")}')

    # Pointing at a compound names it and its neighbour, as the report pairs them.
    page.type_threshold('7')
    with open(os.path.join(work, 'report.csv'), newline='') as report:
        neighbour = {row['CompNo']: row['First_Nearest_Neighbour'] for row in csv.DictReader(report) if row['Class']}
    point_at_a_compound(page, '145')
    info = page.text('point-info')
    check('pointing at compound 145 names it and its neighbour',
          info.startswith('145 (class H') and f'paired with {neighbour["145"]} (' in info, info)
    if SCREENSHOT:
        page.driver.save_screenshot(SCREENSHOT)

    # Clicking on the sweep plot picks the threshold under the pointer.
    plot = page.driver.find_element(By.CSS_SELECTOR, '#plot-sweep .u-over')
    ActionChains(page.driver).move_to_element(plot).click().perform()
    page.settle()
    picked = page.element('threshold').get_attribute('value')
    row = next((row for row in sweep_rows if row['Threshold'] == picked), None)
    check('a click on the sweep plot picks that threshold', row is not None and
          page.text('zeli-index').lstrip('-') == row['ZELI'], f'{picked}: {page.text("zeli-index")}')

    # A threshold the command line refuses is refused with its words.
    state = page.type_threshold('6,5')
    _, _, refusal = zeli(work, 'bzr.csv', '-t', '6,5')
    check('threshold 6,5: the command line\'s message, and no index',
          state == 'error' and page.text('error') == refusal.decode().split('\n')[0]
          and page.text('zeli-index') == '–', page.text('error'))

    # Columns chosen by hand where the file can't tell them, excluded columns, decimal commas with
    # ';' and dropped records: the command that the page shows gives the same report.
    page.type_threshold('7')
    state = page.choose_file(os.path.join(work, 'exported.csv'))
    names = [option.text for option in Select(page.element('exclude-columns')).options]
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
    status, table, _ = zeli(work, *command[1:])
    with open(os.path.join(work, 'report.csv'), 'rb') as report:
        expected_report = report.read()
    saved = page.download('download-report')
    check('exported.csv: the report is byte for byte the command shown',
          status == 0 and saved == expected_report, f'{command}: {len(saved or b"")} vs {len(expected_report)} bytes')
    check('exported.csv: the index as the command shown gives it',
          status == 0 and page.text('zeli-index') == summary_row(table)['ZELI'],
          f'{page.text("zeli-index")} vs {table.decode()}')
    check('exported.csv: the dropped records are named',
          '3 records with missing values dropped' in page.text('warnings'), page.text('warnings'))

    # Two compounds always lie at the same mean distance: no axis, every compound paired with the first.
    with open(os.path.join(work, 'two.csv'), 'w') as two:
        two.write('id,pIC50,d1\nA,7.5,1\nB,6,2\n')
    page.open()
    page.choose_file(os.path.join(work, 'two.csv'))
    state = page.type_threshold('7')
    status, expected_report = zeli_report(work, 'two.csv', '7')
    saved = page.download('download-report')
    check('two compounds: the report byte for byte (-nan places)', state == 'ready' and saved == expected_report
          and b'-nan' in expected_report, saved)
    check('two compounds: the axis plot says why it is empty', 'same mean distance' in page.text('point-info'),
          page.text('point-info'))

    # A file chosen while the one before is still being computed: that computation is dropped, and
    # what shows is the new file's, whole.
    with open(os.path.join(work, 'large.csv'), 'w') as large:
        large.write('id,pIC50,' + ','.join(f'd{k}' for k in range(300)) + '\n')
        for i in range(3000):
            large.write(f'{i},{4 + (i * 7919 % 500) / 100},' + ','.join(str((i * k) % 97 / 7) for k in range(300)) + '\n')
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
        status, _, _ = zeli(work, *command[1:])
        with open(os.path.join(work, 'report.csv'), 'rb') as report:
            expected_report = report.read()
        saved = page.download('download-report')
        check(f'{name}: the report is byte for byte the command shown', status == 0 and saved == expected_report,
              f'{command}: {len(saved or b"")} vs {len(expected_report)} bytes')

    # What the page can't read is said as its controls, and the control to change is outlined.
    for name, _, error_words, control in REFUSED:
        page.open()
        state = page.choose_file(os.path.join(work, name))
        shown = page.text('error')
        outlined = page.driver.execute_script(
            'return document.getElementById(arguments[0]).closest("label").classList.contains("suggested")', control)
        check(f'{name}: refused in the words of the page\'s controls', state == 'error' and '--' not in shown
              and all(words in shown for words in error_words), shown)
        check(f'{name}: the control to change is outlined', outlined, control)

    # Unticking the header, as the error above asked, reads line 1 as a compound.
    page.element('header').click()
    state = page.type_threshold('6')
    command = shlex.split(page.text('command'))
    status, _, _ = zeli(work, *command[1:])
    with open(os.path.join(work, 'report.csv'), 'rb') as report:
        expected_report = report.read()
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
