# Shared by the CI scripts.

# Jobs for each build: one per core (VELQUORIN_JOBS overrides).  A bare
# "cmake --build --parallel" runs "make -j" with no bound at all, which on a
# large tree starts every compiler at once.
VELQUORIN_JOBS="${VELQUORIN_JOBS:-$(nproc)}"

# need_packages: installs the Debian packages given that are not
# installed yet.  Waits for the package lock rather than failing on it.
# A first argument --no-install-recommends is passed on to apt-get.
need_packages() {
  local missing=() pkg opts=()
  if [ "${1:-}" = --no-install-recommends ]; then
    opts+=("$1")
    shift
  fi
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  ((${#missing[@]})) || return 0
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "${VELQUORIN_APT_UPDATED:-}" ]; then
    apt-get -o DPkg::Lock::Timeout=600 update
    export VELQUORIN_APT_UPDATED=1
  fi
  apt-get -o DPkg::Lock::Timeout=600 install -y "${opts[@]}" "${missing[@]}"
}
