#!/usr/bin/env bash
# Checks that every CMake package and every pkg-config library a configured build found comes from
# a Debian package that the set-up list installs, directly or through its Depends (Recommends and
# Suggests do not count: apt-get installs with --no-install-recommends). A package that is only on this machine by
# chance would make a fresh machine fail at configure; this names it.
#   scripts/check_packages.sh [build folder]     (default: build)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-${PARLANCE_BUILD_DIR:-$ROOT/build}}"
CACHE="$BUILD/CMakeCache.txt"
[ -f "$CACHE" ] || { echo "check_packages: no $CACHE; configure first" >&2; exit 2; }

mapfile -t listed < <("$ROOT/scripts/setup.sh" packages)

# Every package the list brings in: the listed ones and all they depend on, recursively.
declare -A installs=()
while read -r name; do
    name="${name#<}"; name="${name%>}"; name="${name%%:*}"
    [ -n "$name" ] && installs["$name"]=1
done < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
             --no-replaces --no-enhances "${listed[@]}" | grep -v '^ ')

missing=()
checked=0
# The Debian package that owns the first of the given paths that one owns.
owner_of() {
    local path owner
    for path in "$@"; do
        owner="$(dpkg -S "$path" 2>/dev/null | head -n1 | cut -d: -f1 || true)"
        [ -n "$owner" ] && { echo "$owner"; return; }
    done
}

# Notes `what` as missing unless the set-up list installs `owner`.
check() {
    local what="$1" where="$2" owner="$3"
    checked=$((checked + 1))
    if [ -z "$owner" ]; then
        missing+=("$what (found at $where, which no Debian package owns)")
    elif [ -z "${installs[$owner]:-}" ]; then
        missing+=("$what from package $owner")
    fi
}

# A found CMake package is a `<Name>_DIR` cache entry naming a folder with its config file.
while IFS='=' read -r entry dir; do
    name="${entry%%_DIR:*}"
    config=""
    for candidate in "$dir/${name}Config.cmake" "$dir/${name,,}-config.cmake" \
                     "$dir/$(echo "$name" | tr '[:upper:]' '[:lower:]')-config.cmake"; do
        [ -f "$candidate" ] && { config="$candidate"; break; }
    done
    [ -n "$config" ] || continue
    case "$(readlink -f "$config")" in "$ROOT"/*) continue ;; esac
    check "$name" "$dir" "$(owner_of "$(readlink -f "$config")" "$config")"
done < <(grep -E '^[A-Za-z0-9_]+_DIR:PATH=/' "$CACHE")

# A library found through pkg-config is a `pkgcfg_lib_<PREFIX>_<library>` cache entry naming the
# file the build links. The unversioned link is what the -dev package to install ships.
while IFS='=' read -r entry file; do
    name="${entry%%:FILEPATH}"
    check "${name#pkgcfg_lib_}" "$file" "$(owner_of "$file" "$(readlink -f "$file")")"
done < <(grep -E '^pkgcfg_lib_[A-Za-z0-9_-]+:FILEPATH=/' "$CACHE")

if ((${#missing[@]})); then
    echo "The build found CMake packages or pkg-config libraries that the set-up list does not install:" >&2
    printf '  %s\n' "${missing[@]}" >&2
    echo "Add the package(s) named above to PACKAGES in scripts/setup.sh." >&2
    exit 1
fi
echo "check_packages: all ${checked} CMake packages and pkg-config libraries the build found come from the set-up list."
