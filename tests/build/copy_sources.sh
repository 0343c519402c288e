# shellcheck shell=bash
# Sourced by the host tests that build in a copy of the sources.
#
# copy_sources SOURCE_DIR WIN32_BUILD DEST: the tree as it is, without its
# build folder (WIN32_BUILD relative to SOURCE_DIR, whose first part is that
# folder) and without version control, so that a downloaded archive of the
# sources works as well as a checkout.
copy_sources() {
    mkdir -p "$3"
    tar -C "$1" --exclude="./${2%%/*}" --exclude=./.git -cf - . | tar -C "$3" -xf -
}
