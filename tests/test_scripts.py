"""The two commands a newcomer runs, scripts/demo and scripts/test: set-up
is done once (a second one on an unchanged tree runs neither pip nor the
compiler, and a change to what the native modules are built from is seen),
and on a machine without LibreOffice, poppler and chromedriver, where
nothing may be installed, the suite passes, its skips naming what to
install. These run in the environments the scripts prepare (.venv/py3.X),
the way scripts/test runs them."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
VENV = ROOT / ".venv" / ("py%d.%d" % sys.version_info[:2])
# The programs the machine "lacks" in the test of a bare machine.
STRIPPED = {"soffice", "libreoffice", "pdftotext", "chromedriver"}

# The tests that set up the scripts' own environment run in one worker, one
# after the other: a set-up running beside another would rewrite its stamps.
in_the_scripts_venv = pytest.mark.skipif(
    Path(sys.prefix).resolve() != VENV.resolve(),
    reason="runs in the environment scripts/test prepares (%s), not in %s" % (VENV, sys.prefix))
the_scripts_venv = pytest.mark.xdist_group("the-scripts-venv")


def bash(script, *arguments, env=None, timeout=120):
    """`script` run by bash with scripts/lib.sh sourced, from the checkout."""
    return subprocess.run(["bash", "-c", 'source scripts/lib.sh && ' + script, "bash", *arguments], cwd=str(ROOT),
                          capture_output=True, text=True, timeout=timeout, env=env)


def stamps_current():
    """Whether the environment's stamps match the tree (scripts/test has just
    set it up; after an edit to the C++ the first set-up builds, for minutes)."""
    done = bash('[ "$(cat "$1/.stamps/native")" = "$(native_stamp "$1/bin/python")" ]', str(VENV))
    return done.returncode == 0


@in_the_scripts_venv
@the_scripts_venv
def test_a_second_set_up_on_an_unchanged_tree_builds_nothing():
    if not stamps_current():
        pytest.skip("the tree changed since the last set-up: scripts/test builds it again first")
    # The first brings the environment up to date (scripts/test has just
    # done so); the second finds nothing to do: no build, not even pip.
    watched = [VENV / ".stamps" / name for name in ("host-standin", "requirements", "native", "cli")]
    first = bash('setup_venv "$1" -r tests/requirements.txt', sys.executable, timeout=600)
    assert first.returncode == 0, first.stderr
    assert "building the native modules" not in first.stderr
    before = [path.stat().st_mtime_ns for path in watched]
    second = bash('setup_venv "$1" -r tests/requirements.txt', sys.executable)
    assert second.returncode == 0, second.stderr
    assert second.stdout.strip() == str(VENV)
    assert second.stderr == ""
    assert [path.stat().st_mtime_ns for path in watched] == before


def copy_of_the_sources(tmp_path):
    """What the native modules are built from, and scripts/lib.sh, in a
    checkout of their own."""
    for name in ("src", "python", "cmake", "scripts"):
        shutil.copytree(str(ROOT / name), str(tmp_path / name), ignore=shutil.ignore_patterns("__pycache__", "*.so"))
    for name in ("CMakeLists.txt", "pyproject.toml"):
        shutil.copy(str(ROOT / name), str(tmp_path / name))
    return tmp_path


def test_the_native_stamp_follows_the_sources_and_the_settings(tmp_path):
    tree = copy_of_the_sources(tmp_path)

    def stamp(**environment):
        done = subprocess.run(["bash", "-c", 'source scripts/lib.sh && native_stamp "$1"', "bash", sys.executable],
                              cwd=str(tree), capture_output=True, text=True, check=True,
                              env=dict(os.environ, **environment))
        return done.stdout

    first = stamp()
    assert stamp() == first
    # What building and running leave in the tree changes nothing.
    (tree / "python" / "tolvek" / "__pycache__").mkdir(exist_ok=True)
    (tree / "python" / "tolvek" / "__pycache__" / "x.cpython.pyc").write_bytes(b"\0")
    (tree / "python" / "tolvek" / "built.so").write_bytes(b"\0")
    assert stamp() == first
    # Nor do pytest's settings.
    pyproject = tree / "pyproject.toml"
    pyproject.write_text(pyproject.read_text().replace('addopts = "-ra"', 'addopts = "-ra -q"'))
    assert stamp() == first
    # A source, a new file, a build setting or the compiler's flags do.
    source = next((tree / "src").rglob("*.cpp"))
    source.write_text(source.read_text() + "\n")
    changed = stamp()
    assert changed != first
    (tree / "cmake" / "extra.cmake").write_text("")
    assert stamp() != changed
    changed = stamp()
    pyproject.write_text(pyproject.read_text().replace('cmake.version = ">=3.18"', 'cmake.version = ">=3.20"'))
    assert stamp() != changed
    changed = stamp()
    assert stamp(CXXFLAGS="-O0") != changed


def test_a_requirements_file_named_two_ways_makes_one_stamp(tmp_path):
    # scripts/test names it by its full path, a developer from the checkout:
    # two stamps would make each set-up reinstall after the other's.
    relative = bash('requirements_stamp -r tests/requirements.txt')
    absolute = bash('cd "$1" && requirements_stamp -r "$2"', str(tmp_path), str(ROOT / "tests" / "requirements.txt"))
    assert relative.returncode == 0 and absolute.returncode == 0
    assert relative.stdout == absolute.stdout
    assert bash('requirements_stamp -r tests/requirements.txt pytest-timeout').stdout != relative.stdout


def bare_machine(tmp_path):
    """A PATH with every program of this one but LibreOffice, poppler's
    pdftotext and chromedriver."""
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    for directory in os.environ["PATH"].split(os.pathsep):
        if not os.path.isdir(directory):
            continue
        for name in os.listdir(directory):
            target = os.path.join(directory, name)
            if name in STRIPPED or (bin_dir / name).exists() or not os.access(target, os.X_OK):
                continue
            (bin_dir / name).symlink_to(target)
    return str(bin_dir)


@in_the_scripts_venv
@the_scripts_venv
def test_scripts_test_on_a_bare_machine_passes_with_skips_that_say_what_to_install(tmp_path):
    if not stamps_current():
        pytest.skip("the tree changed since the last set-up: scripts/test builds it again first")
    env = dict(os.environ, PATH=bare_machine(tmp_path), QUILLMARK_NO_INSTALL="1")
    env.pop("PYTEST_XDIST_WORKER", None)
    # A representative few: the manual's PDF examples, the rendered pages,
    # the service's rendering and the browser.
    done = subprocess.run(
        ["scripts/test", "-q", "-p", "no:cacheprovider", "tests/test_docs.py", "tests/test_pdf_rendering.py",
         "tests/test_service_server.py", "tests/test_service_browser.py",
         "-k", "official or without_libreoffice or says_what_it_is or sigterm or browser"],
        cwd=str(ROOT), env=env, capture_output=True, text=True, timeout=900)
    output = done.stdout + done.stderr
    assert done.returncode == 0, output
    said = [line for line in done.stderr.splitlines() if line.startswith("not installed here:")]
    assert len(said) == 1, output
    for package in ("libreoffice-writer-nogui", "poppler-utils", "chromium-driver"):
        assert package in said[0]
    assert "apt-get install" in said[0]
    skips = [line for line in done.stdout.splitlines() if "SKIPPED" in line]
    assert skips and " failed" not in done.stdout
    for what in ("LibreOffice renders the PDF; to install: `apt-get install",
                 "render and read the PDF; to install: `apt-get install", "browser tests; to install: `apt-get install"):
        assert any(what in line for line in skips), (what, output)
