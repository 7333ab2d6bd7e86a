"""Times zeli.html in headless Chromium against the native program on a generated data set.

For each size: the page opened from disk, the file chosen, until the index shows (reading,
distances, pairing and sweep in the worker, then the plots), and the worker's part of it as the
page reports it; the native program on the same file (-t 6.5 -q) with 1 and 2 threads. Both must
give the same report. Best and median of RUNS runs.

Usage: /usr/bin/python3 bench/web_bench.py [SIZE ...]     (default 4000x2000; SIZE is NxD)
  BUILD=build/release  the native build (zeli, bench/zeli_make_dataset)
  PAGE=build/web/zeli.html   RUNS=3
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(os.environ.get('BUILD', os.path.join(root, 'build/release')))
page_path = os.path.abspath(os.environ.get('PAGE', os.path.join(root, 'build/web/zeli.html')))
runs = int(os.environ.get('RUNS', '3'))
sizes = sys.argv[1:] or ['4000x2000']
threshold = '6.5'


def browser(downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--window-size=1280,1300', '--user-data-dir=' + tempfile.mkdtemp(prefix='zeli-bench-')]:
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
    return driver


def wait(driver, condition, timeout=1800):
    deadline = time.time() + timeout
    while not condition() and time.time() < deadline:
        time.sleep(0.02)


def page_run(driver, data_set, downloads):
    """Seconds from choosing the file to the index shown, and the worker's seconds as shown."""
    driver.get('file://' + page_path)
    field = driver.find_element(By.ID, 'threshold')
    driver.execute_script('arguments[0].disabled = false;', field)
    field.send_keys(threshold)  # kept for the first reading
    started = time.perf_counter()
    driver.find_element(By.ID, 'data-file').send_keys(data_set)
    wait(driver, lambda: driver.execute_script(
        'return document.body.dataset.state === "ready" && '
        'document.getElementById("zeli-index").dataset.threshold === arguments[0]', threshold))
    total = time.perf_counter() - started
    status = driver.find_element(By.ID, 'status').text
    worker = float(re.search(r'computed in ([0-9.]+) s', status).group(1))
    return total, worker


def page_report(driver, downloads):
    for name in os.listdir(downloads):
        os.remove(os.path.join(downloads, name))
    driver.find_element(By.ID, 'download-report').click()
    wait(driver, lambda: any(not n.endswith('.crdownload') for n in os.listdir(downloads)), 120)
    name = next(n for n in os.listdir(downloads) if not n.endswith('.crdownload'))
    with open(os.path.join(downloads, name), 'rb') as saved:
        return saved.read()


def native_run(work, threads):
    started = time.perf_counter()
    subprocess.run([os.path.join(build, 'zeli'), 'set.csv', '-t', threshold, '-q', '--threads', str(threads),
                    '-o', 'report.csv'], cwd=work, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - started


def describe(times):
    return f'best {min(times):7.2f} s  median {statistics.median(times):7.2f} s'


def main():
    work = tempfile.mkdtemp(prefix='zeli-web-bench-')
    downloads = os.path.join(work, 'downloads')
    os.mkdir(downloads)
    driver = browser(downloads)
    try:
        print(f'zeli.html: {os.path.getsize(page_path):,} bytes; {runs} runs each')
        for size in sizes:
            n, d = size.split('x')
            data_set = os.path.join(work, 'set.csv')
            subprocess.run([os.path.join(build, 'bench/zeli_make_dataset'), n, d, '1', data_set], check=True)
            print(f'{size} ({os.path.getsize(data_set) / 1e6:.1f} MB):')
            native = {threads: [native_run(work, threads) for _ in range(runs)] for threads in (1, 2)}
            page = [page_run(driver, data_set, downloads) for _ in range(runs)]
            with open(os.path.join(work, 'report.csv'), 'rb') as report:
                same = page_report(driver, downloads) == report.read()
            print(f'  page, file chosen to index shown   {describe([total for total, _ in page])}')
            print(f'  page, worker (read and compute)    {describe([worker for _, worker in page])}')
            for threads, times in native.items():
                print(f'  native, {threads} thread{"s" if threads > 1 else " "}                   {describe(times)}')
            print(f'  same report: {"yes" if same else "NO"}')
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
