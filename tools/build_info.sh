# shellcheck shell=bash
# Sourced by ./lpg: what built the download, which ./lpg dist writes as
# BUILDINFO.txt. Expects ROOT (the sources) and WIN32_BUILD (the Windows
# build, whose configure step chose the compilers). The kit's runner names
# the commit in the same words (tools/kit_build_id.sh sources this).
#
# write_build_info VERSION

# The commit the sources come from, or why there is none. The checkout holds
# the driver, so it is trusted whoever owns it, as in a container that runs
# as another user than the one who cloned it.
source_commit() {
    local git=(git -c safe.directory="$ROOT" -C "$ROOT")
    if [ ! -e "$ROOT/.git" ]; then
        echo "unknown (not a git checkout)"
    elif ! command -v git >/dev/null; then
        echo "unknown (no git to read the checkout)"
    elif [ -n "$("${git[@]}" status --porcelain)" ]; then
        echo "$("${git[@]}" rev-parse HEAD), with changes that are not committed"
    else
        "${git[@]}" rev-parse HEAD
    fi
}

# A program the build ran: the file, and the package it comes from.
program_origin() {
    local path package
    path=$(readlink -f "$(command -v "$1")") || {
        echo "$1, not found"
        return
    }
    if package=$(dpkg-query -S "$path" 2>/dev/null | head -n1 | cut -d: -f1) && [ -n "$package" ]; then
        echo "$path, from $package $(dpkg-query -W -f='${Version}' "$package")"
    else
        echo "$path, from no Debian package: $("$path" --version 2>&1 | head -n1)"
    fi
}

# The compiler that the configure step chose for LANGUAGE.
chosen_compiler() {
    sed -n "s/^set(CMAKE_$1_COMPILER \"\(.*\)\")$/\1/p" "$WIN32_BUILD"/CMakeFiles/[0-9]*/CMake"$1"Compiler.cmake 2>/dev/null | head -n1
}

# Every Debian package whose files go into the download's bytes or make them:
# the cross compilers with their runtime, Windows' headers and import
# libraries, the assembler, linker and resource compiler, the libraries GCC
# computes with, GoogleTest, the build machine's compiler that computes the
# densities the kit's tests hold, the build tools, and the Python that packs
# the zips with its zlib.
TOOLCHAIN_PACKAGES=(
    'gcc-mingw-w64-i686*' 'g++-mingw-w64-i686*' gcc-mingw-w64-base binutils-mingw-w64-i686
    mingw-w64-common mingw-w64-i686-dev googletest g++ 'g++-[0-9]*' cmake cmake-data make
    python3 python3-minimal 'python3.[0-9]' 'python3.[0-9][0-9]' 'python3.*-minimal'
    'libpython3.*-minimal' 'libpython3.*-stdlib'
)
TOOLCHAIN_LIBRARIES=(libgmp10 libmpfr6 libmpc3 libisl23 zlib1g)

toolchain_packages() {
    { dpkg-query -W -f='${db:Status-Status} ${binary:Package} ${Version}\n' "${TOOLCHAIN_PACKAGES[@]}" \
        "${TOOLCHAIN_LIBRARIES[@]/%/:$(dpkg --print-architecture)}" 2>/dev/null || true; } |
        awk '$1 == "installed" { print $2, $3 }' | LC_ALL=C sort
}

# In the same words on every machine that has the same toolchain: no date,
# no folder, no host name.
write_build_info() {
    local compiler
    echo "lpg-density $1, built by ./lpg dist"
    echo
    echo "Source: $(source_commit)"
    echo "System: $(. /etc/os-release && echo "$PRETTY_NAME"), $(dpkg --print-architecture)"
    echo
    echo "Programs the build ran:"
    for compiler in "$(chosen_compiler CXX)" "$(chosen_compiler RC)"; do
        if [ -n "$compiler" ]; then program_origin "$compiler"; fi
    done
    program_origin "$(sed -n 's/^LPG_HOST_CXX:FILEPATH=//p' "$WIN32_BUILD/CMakeCache.txt")"
    program_origin cmake
    program_origin make
    # The interpreter itself, past any wrapper that chooses it.
    program_origin "$(python3 -c 'import sys; print(sys.executable)')"
    echo
    echo "Debian packages of the toolchain:"
    toolchain_packages
}
