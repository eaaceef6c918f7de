"""The fixture host page, edited by the installer's import run, in a real
browser: headless Chromium driven by chromedriver through Selenium (Debian's
chromium, chromium-driver and python3-selenium, which scripts/setup.sh
installs).

The browser is found through ORV_CHROMIUM and ORV_CHROMEDRIVER, else as
chromium (or chromium-browser) and chromedriver on PATH.  A missing browser
or Selenium fails these tests; only ORV_NO_BROWSER=1 skips them, for a
machine that cannot run a browser at all.
"""
import os
import shutil

import pytest

from installer_support import EDITED, FRONT_END_FILES, copy_host, fixture_text, read, run_import

VARIANTS = [
    ("Orv Tandrel Pim 1A", "1A", True),
    ("Orv Tandrel Pim 1B", "1B", True),
    ("Orv Tandrel Pim F.T.W.", "F.T.W.", True),
    ("Orv Dacro Tandrel Pim 1A", "Dacro 1A", False),
    ("Orv Dacro Tandrel Pim 1B", "Dacro 1B", False),
    ("Orv Dacro Tandrel Pim F.T.W.", "Dacro F.T.W.", False),
]


def _browser_tools():
    """(selenium's webdriver package, chromium, chromedriver), or a failed test
    that says what is missing."""
    if os.environ.get("ORV_NO_BROWSER") == "1":
        pytest.skip("ORV_NO_BROWSER=1: no browser on this machine")
    try:
        from selenium import webdriver
    except ImportError as e:
        pytest.fail(f"Selenium is missing ({e}): install python3-selenium (bash scripts/setup.sh)")
    chromium = os.environ.get("ORV_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    driver = os.environ.get("ORV_CHROMEDRIVER") or shutil.which("chromedriver")
    if not chromium or not driver:
        pytest.fail(f"Chromium or chromedriver is missing (chromium: {chromium}, chromedriver: {driver}): "
                    "install chromium and chromium-driver (bash scripts/setup.sh), or name them in "
                    "ORV_CHROMIUM and ORV_CHROMEDRIVER")
    return webdriver, chromium, driver


@pytest.fixture(scope="module")
def browser(tmp_path_factory):
    """A headless Chromium and the URL of the host page the import run edited."""
    webdriver, chromium, driver_path = _browser_tools()
    from selenium.webdriver.chrome.service import Service

    site = copy_host(tmp_path_factory.mktemp("host"))
    run_import(site, meipass=str(site))
    assert all(read(site, name) == EDITED[name](fixture_text(name)) for name in FRONT_END_FILES)

    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for argument in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     f"--user-data-dir={tmp_path_factory.mktemp('profile')}"):
        options.add_argument(argument)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(driver_path), options=options)
    try:
        yield driver, (site / "index.html").as_uri()
    finally:
        driver.quit()


@pytest.fixture
def page(browser):
    """The edited page, freshly loaded."""
    driver, url = browser
    driver.get(url)
    return Page(driver)


class Page:
    def __init__(self, driver):
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import Select

        self.driver, self._by, self._select = driver, By, Select

    def element(self, element_id):
        return self.driver.find_element(self._by.ID, element_id)

    def choose(self, select_id, value):
        """Picks an option of a select as a user does (the browser fires change)."""
        self._select(self.element(select_id)).select_by_value(value)

    def options(self, select_id):
        """(value, label) of each option, hidden or not."""
        options = self._select(self.element(select_id)).options
        return [(o.get_property("value"), o.get_property("text")) for o in options]

    def shown(self, element_id):
        return self.element(element_id).is_displayed()

    def state(self):
        """(variant container shown, variant select required, its value,
        mode container shown, mode select required), read in one go."""
        return tuple(self.driver.execute_script("""
            const byId = (id) => document.getElementById(id);
            const shown = (id) => byId(id).getClientRects().length > 0;  // nothing rendered when hidden
            return [shown('tandrel_pim_container'), byId('option_menu_tandrel_pim').required,
                    byId('option_menu_tandrel_pim').value, shown('mode_container'),
                    byId('option_menu_mode').required];
        """))


def test_loads_without_script_errors(page):
    errors = [entry for entry in page.driver.get_log("browser") if entry["level"] == "SEVERE"]
    assert errors == []
    assert page.driver.execute_script("return typeof toggleOrvTandrelPimOptions") == "function"


def test_the_strategy_entry_stands_right_below_velthorn(page):
    strategies = page.options("option_menu_strategy")
    velthorn = strategies.index(("Velthorn", "Velthorn"))
    assert strategies[velthorn + 1] == ("Orv Tandrel Pim", "Orv Tandrel Pim")
    assert page.options("option_menu_tandrel_pim") == [("", "Select an Orv Tandrel Pim option:")] + [
        (value, label) for value, label, _ in VARIANTS]


def test_the_variant_container_shows_for_the_strategy(page):
    assert page.state() == (False, False, "", False, False)
    page.choose("option_menu_strategy", "Orv Tandrel Pim")
    assert page.state() == (True, True, "", False, False)


def test_the_mode_follows_the_variant(page):
    """The user goes through the variants, each Dacro one after another."""
    page.choose("option_menu_strategy", "Orv Tandrel Pim")
    for variant, _, with_mode in [VARIANTS[i] for i in (0, 3, 1, 4, 2, 5)]:
        page.choose("option_menu_tandrel_pim", variant)
        assert page.state() == (True, True, variant, with_mode, with_mode), variant


def test_another_strategy_hides_and_resets_everything(page):
    page.choose("option_menu_strategy", "Orv Tandrel Pim")
    page.choose("option_menu_tandrel_pim", "Orv Tandrel Pim F.T.W.")
    assert page.state() == (True, True, "Orv Tandrel Pim F.T.W.", True, True)
    page.choose("option_menu_strategy", "Quellin")
    assert page.state() == (False, False, "", False, False)
    assert page.shown("quellin_container")  # the host's own script still works


def test_the_form_carries_the_choice(page):
    page.choose("option_menu_strategy", "Orv Tandrel Pim")
    page.element("start_button").click()  # no variant yet: the required select stops the form
    assert page.driver.execute_script("return window.lastFormData") is None
    page.choose("option_menu_tandrel_pim", "Orv Tandrel Pim 1B")
    page.element("start_button").click()  # no mode yet
    assert page.driver.execute_script("return window.lastFormData") is None
    page.choose("option_menu_mode", "Conservative")
    page.element("start_button").click()
    data = page.driver.execute_script("return window.lastFormData")
    assert (data["option_menu_strategy"], data["option_menu_tandrel_pim"], data["option_menu_mode"]) == (
        "Orv Tandrel Pim", "Orv Tandrel Pim 1B", "Conservative")
