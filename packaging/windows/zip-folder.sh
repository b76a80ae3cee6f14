#!/bin/sh
# Zips a release folder so that the same files always give the same bytes:
# the folder's entry, then its files in C-locale name order, every entry dated
# EPOCH (seconds, UTC), 0755 for the folder and programs and 0644 for the rest,
# with no extra fields (Info-ZIP would add the files' own access and change
# times and owners).
#
#   sh zip-folder.sh EPOCH ZIP FOLDER     (FOLDER relative: the names in the zip)
set -eu
[ $# -eq 3 ] || { echo "usage: $0 EPOCH ZIP FOLDER" >&2; exit 2; }
epoch=$1 zip=$2 folder=$3
case $folder in /* | *..* | "") echo "zip-folder: FOLDER must be a relative path: $folder" >&2; exit 2 ;; esac
[ -d "$folder" ] || { echo "zip-folder: no folder $folder" >&2; exit 1; }

names=$(cd "$folder" && find . -mindepth 1 -maxdepth 1 | sed 's|^\./||' | LC_ALL=C sort)
set --
for name in $names; do
  [ -f "$folder/$name" ] || { echo "zip-folder: $folder/$name is not a plain file" >&2; exit 1; }
  case $name in *.exe) chmod 0755 "$folder/$name" ;; *) chmod 0644 "$folder/$name" ;; esac
  touch -d "@$epoch" "$folder/$name"
  set -- "$@" "$folder/$name"
done
chmod 0755 "$folder"
touch -d "@$epoch" "$folder"
rm -f "$zip"
# zip keeps local time in its entries; ZIPOPT would add options of the caller's.
env -u ZIPOPT -u ZIP TZ=UTC0 zip -q -X -9 "$zip" "$folder/" "$@"
