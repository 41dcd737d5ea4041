#!/usr/bin/env bash
# Validates the desktop integration files before they are installed: the desktop entry
# (desktop-file-validate, and an Exec that takes several files), the AppStream metainfo
# (appstreamcli, and a newest release that names the project's version) and the MIME
# declaration (update-mime-database on a scratch copy; every type the desktop entry claims is
# known to the system or declared by us).
# Usage: check-metadata.sh SOURCE_DIR PROJECT_VERSION
set -euo pipefail
source_dir=$1
version=$2
desktop=$source_dir/resources/gridwren.desktop
metainfo=$source_dir/packaging/com.gridwren.Gridwren.metainfo.xml
mime=$source_dir/packaging/gridwren-mime.xml
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# desktop-file-validate exits 0 on hints; anything it says is worth fixing.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[[ -z "$report" ]] || fail "desktop-file-validate: $report"
grep -Eq '^Exec=gridwren %F$' "$desktop" || fail "the desktop entry's Exec must pass several files: gridwren %F"

appstreamcli validate --no-net --strict "$metainfo" >/dev/null 2>&1 ||
  fail "appstreamcli: $(appstreamcli validate --no-net --strict "$metainfo" 2>&1)"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[[ "$newest" == "$version" ]] || fail "the metainfo's newest release is '$newest', the project's version is $version"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/mime/packages"
cp "$mime" "$scratch/mime/packages/gridwren.xml"
mime_report=$(XDG_DATA_DIRS="$scratch" update-mime-database "$scratch/mime" 2>&1) || fail "update-mime-database: $mime_report"
[[ -z "$mime_report" ]] || fail "update-mime-database: $mime_report"
for glob in jsonl ndjson; do
  grep -q "^[0-9]*:application/jsonl:\*\.$glob$" "$scratch/mime/globs2" ||
    fail "*.$glob is not mapped to application/jsonl"
done

# Every type the entry claims must exist, or no file would ever be opened with it.
known=$(cat /usr/share/mime/types "$scratch/mime/types" /usr/share/mime/aliases "$scratch/mime/aliases" |
  awk '{print $1}')
types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d')
for type in $types; do
  grep -qxF "$type" <<<"$known" || fail "the desktop entry claims $type, which no MIME database declares"
done

exit $failed
