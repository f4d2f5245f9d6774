# Shared by the scripts in this folder: finding interpreters, installing the
# system packages the PDF output and the tests use, and preparing a virtual
# environment with everything installed from this checkout.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The newest installed interpreter of version $1 (for example 3.8), or nothing.
find_python() {
  local version=$1 candidate
  for candidate in "python$version" "${PYENV_ROOT:-$HOME/.pyenv}"/versions/"$version".*/bin/"python$version"; do
    if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import sys' >/dev/null 2>&1; then
      command -v "$candidate"
      return 0
    fi
  done
  return 1
}

# The native modules' build settings: part of their stamp, so that changing
# them (or the compiler) rebuilds.
native_settings=(--config-settings=cmake.define.TOLVEK_WERROR=ON)

# source_hash PATH...: one hash of the named files and of every file under the
# named directories (paths and contents), relative to the checkout, leaving out
# what building and running write there (caches, compiled Python, modules).
source_hash() {
  (cd "$root" && find "$@" -type f \
      ! -path '*/__pycache__/*' ! -name '*.pyc' ! -name '*.so' ! -path '*.egg-info/*' \
      ! -path '*/build/*' ! -path '*/dist/*' -print0 2>/dev/null |
    LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum | cut -d' ' -f1)
}

# native_stamp PYTHON: what the installed native modules were built from
# (pyproject.toml without pytest's settings, which build nothing).
native_stamp() {
  printf '%s\n' "$(source_hash src python CMakeLists.txt cmake)" \
    "$(awk '/^\[/ { skip = /^\[tool\.pytest/ } !skip' "$root/pyproject.toml" | sha256sum)" \
    "$("$1" -c 'import sys; print(sys.version)')" "${native_settings[*]}" \
    "CXX=${CXX:-} CXXFLAGS=${CXXFLAGS:-} CMAKE_ARGS=${CMAKE_ARGS:-}" \
    "$( (${CXX:-c++} --version 2>/dev/null || true) | head -n 1)"
}

# requirements_stamp ARG...: the extra requirements, with the contents of the
# files they name (-r FILE). A file is named by its full path, so that
# "tests/requirements.txt" from the checkout and the same file named from
# elsewhere make one stamp, not two that reinstall in turn.
requirements_stamp() {
  local arg
  for arg in "$@"; do
    if [ -f "$arg" ]; then
      printf '%s\n' "$(realpath "$arg")"
      sha256sum <"$arg"
    else
      printf '%s\n' "$arg"
    fi
  done
  return 0
}

# install_if_changed VENV NAME STAMP COMMAND...: runs COMMAND unless the venv
# holds stamp NAME with the same text; records the stamp when it succeeds.
install_if_changed() {
  local venv=$1 name=$2 stamp=$3 file
  shift 3
  file="$venv/.stamps/$name"
  if [ -f "$file" ] && [ "$(cat "$file")" = "$stamp" ]; then
    return 0
  fi
  rm -f "$file"
  "$@" || return 1
  mkdir -p "$venv/.stamps" && printf '%s' "$stamp" >"$file"
}

# setup_venv PYTHON [EXTRA_REQUIREMENTS...]: prints the path of a virtual
# environment under .venv/ holding the host stand-in, the generator modules
# built from this checkout (warnings are errors) and the command-line tool
# with its server (quillmark serve, on Python 3.9 and later), installed
# editable: an edit to cli/ needs no reinstalling. Each part is installed
# again only when what it is built from changed (stamps in .venv/py3.X/.stamps),
# so a second call on an unchanged tree runs neither pip nor the compiler.
setup_venv() {
  local python=$1 version venv
  shift
  version=$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
  venv="$root/.venv/py$version"
  mkdir -p "$root/.venv"
  # Two scripts preparing the same environment at once take turns.
  if command -v flock >/dev/null 2>&1; then
    exec {lock}>"$root/.venv/py$version.lock"
    flock "$lock"
  fi
  {
    if [ ! -x "$venv/bin/python" ]; then
      "$python" -m venv "$venv" && rm -rf "$venv/.stamps" &&
        "$venv/bin/python" -m pip install -q --upgrade pip
    fi &&
      install_if_changed "$venv" host-standin "$(source_hash host-standin)" \
        "$venv/bin/python" -m pip install -q "$root/host-standin" &&
      if [ $# -gt 0 ]; then
        install_if_changed "$venv" requirements "$(requirements_stamp "$@")" \
          "$venv/bin/python" -m pip install -q "$@"
      fi &&
      install_if_changed "$venv" native "$(native_stamp "$venv/bin/python")" build_native "$venv" "$version" &&
      install_if_changed "$venv" cli "$(source_hash cli/pyproject.toml) $root" \
        "$venv/bin/python" -m pip install -q -e "$root/cli[serve]"
  } >&2
  local status=$?
  [ -n "${lock:-}" ] && exec {lock}>&-
  [ $status -eq 0 ] || return 1
  echo "$venv"
}

build_native() {
  echo "building the native modules into $1 (their sources or build settings changed)"
  "$1/bin/python" -m pip install -q "$root" "${native_settings[@]}" \
    --config-settings=build-dir="$root/build/py$2"
}

# The system packages, by what needs them: "pdf" for the PDF output and the
# tests that read rendered pages (LibreOffice with its Python bridge, poppler,
# the CJK fonts and the faces scripts/install-fonts adds), "browser" for the
# editor page's browser tests.
packages_pdf=(libreoffice-writer-nogui python3-uno poppler-utils fonts-noto-cjk)
packages_browser=(chromium chromium-driver)

# missing_system NEED: prints the Debian packages NEED lacks here (and
# "stand-in faces" where scripts/install-fonts has not run).
missing_system() {
  local families
  case $1 in
    pdf)
      command -v soffice >/dev/null 2>&1 || echo libreoffice-writer-nogui
      /usr/bin/python3 -c 'import uno' >/dev/null 2>&1 || echo python3-uno
      command -v pdftotext >/dev/null 2>&1 || echo poppler-utils
      families=$(fc-list : family 2>/dev/null || true)
      grep -q "Noto Sans CJK SC" <<<"$families" || echo fonts-noto-cjk
      { grep -q FandolFang <<<"$families" && grep -q "AR PL UKai CN" <<<"$families"; } || echo "stand-in faces"
      ;;
    browser)
      command -v chromium >/dev/null 2>&1 || echo chromium
      command -v chromedriver >/dev/null 2>&1 || echo chromium-driver
      ;;
  esac
  return 0
}

# can_install: whether this user may install system packages here (root, or
# sudo without a password, with apt-get), unless QUILLMARK_NO_INSTALL=1
# forbids it.
can_install() {
  [ -z "${QUILLMARK_NO_INSTALL:-}" ] || [ "$QUILLMARK_NO_INSTALL" = 0 ] || return 1
  command -v apt-get >/dev/null 2>&1 || return 1
  [ "$(id -u)" -eq 0 ] || sudo -n true >/dev/null 2>&1
}

# ensure_system NEED...: installs what the NEEDs (pdf, browser) lack, saying
# what it installs; where it may not, says in one line what to run. Never
# fails: what needs the packages skips (the tests) or says so (the command).
ensure_system() {
  local need missing=() packages=() faces="" sudo="" item
  for need in "$@"; do
    while IFS= read -r item; do
      [ -n "$item" ] && missing+=("$item")
    done < <(missing_system "$need")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  for item in "${missing[@]}"; do
    if [ "$item" = "stand-in faces" ]; then faces=1; else packages+=("$item"); fi
  done
  [ "$(id -u)" -eq 0 ] || sudo="sudo "
  local command=""
  [ ${#packages[@]} -eq 0 ] ||
    command="${sudo}apt-get install --no-install-recommends ${packages[*]}"
  [ -z "$faces" ] || command="${command:+$command && }${sudo}$root/scripts/install-fonts"
  if ! can_install; then
    echo "not installed here: ${missing[*]}; to install them: $command" >&2
    return 0
  fi
  echo "installing ${missing[*]}" >&2
  {
    if [ ${#packages[@]} -gt 0 ]; then
      ${sudo}apt-get update -q &&
        ${sudo}env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${packages[@]}"
    fi &&
      if [ -n "$faces" ]; then "$root/scripts/install-fonts"; fi
  } >&2 || echo "installing failed; to install them: $command" >&2
  return 0
}
