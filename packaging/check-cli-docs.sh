#!/usr/bin/env bash
# Keeps the man page and the shell completions of gridwren-cli in step with the program:
# every command and option its --help names must be in the man page and in both completions,
# and the completions must offer exactly the options the man page documents. Then runs both
# completions in their shells (zsh in a pseudo-terminal) and checks what they offer.
# Usage: check-cli-docs.sh GRIDWREN_CLI SOURCE_DIR
set -euo pipefail
cli=$1
source_dir=$2
man_page=$source_dir/packaging/man/gridwren-cli.1.scd
bash_completion=$source_dir/packaging/completions/gridwren-cli.bash
zsh_completion=$source_dir/packaging/completions/_gridwren-cli
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

help=$("$cli" --help)
help_commands=$(sed -n '/^Commands:/,/^$/p' <<<"$help" | sed -n 's/^  \([a-z]\+\) .*/\1/p')
help_options=$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
[[ -n "$help_commands" && -n "$help_options" ]] || fail "could not read the commands and options of $cli --help"

# Options as each file writes them: *--x* in the man page, words in the completions.
man_options=$(grep -o -- '\*--[a-z][a-z-]*\*' "$man_page" | tr -d '*' | sort -u)
bash_options=$(grep -o -- '--[a-z][a-z-]*' "$bash_completion" | sort -u)
zsh_options=$(grep -o -- "--[a-z][a-z-]*\[" "$zsh_completion" | tr -d '[' | sort -u)

for command in $help_commands; do
  grep -q "^\*$command\* " "$man_page" || fail "the man page does not describe the command $command"
  grep -Eq "(^|[ |])$command( \||\))" "$bash_completion" ||
    fail "the bash completion has no case for $command"
  grep -q "'$command:" "$zsh_completion" || fail "the zsh completion does not list the command $command"
done
# Set differences of sorted lists: the words of $1 that $2 lacks.
missing_from() { comm -23 <(printf '%s\n' $1 | sort -u) <(printf '%s\n' $2 | sort -u); }
for option in $(missing_from "$help_options" "$man_options"); do
  fail "the man page does not describe $option"
done
documented=$(grep -vxF -e --help -e --version <<<"$man_options")
for option in $(missing_from "$documented" "$bash_options"); do
  fail "the bash completion does not offer $option"
done
for option in $(missing_from "$documented" "$zsh_options"); do
  fail "the zsh completion does not offer $option"
done
for option in $(missing_from "$bash_options $zsh_options" "$man_options"); do
  fail "a completion offers $option, which the man page does not describe"
done

# Each completion as the shell runs it: "offers SHELL LINE -- WORD..." checks that completing
# the end of LINE offers exactly those words, "offers_some" that it offers at least those.
source "$bash_completion"
complete_in_bash() {
  read -r -a COMP_WORDS <<<"$1"
  [[ "$1" == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _gridwren_cli
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort
}
# zsh completes every line of a case below in one shell (its completion system takes seconds to
# start); this looks up the candidates of one line.
complete_in_zsh() { awk -v header="== $1" '$0 == header {on = 1; next} /^== / {on = 0} on' <<<"$zsh_results"; }
offers() {
  local shell=$1 line=$2 got want
  shift 3
  got=$(complete_in_$shell "$line")
  want=$(printf '%s\n' "$@" | sed '/^$/d' | sort)
  [[ "$got" == "$want" ]] || fail "$shell: completing '$line' offered [$(echo $got)], expected [$(echo $want)]"
}
offers_some() {
  local shell=$1 line=$2 got option
  shift 3
  got=$(complete_in_$shell "$line")
  for option in "$@"; do
    grep -qxF -- "$option" <<<"$got" || fail "$shell: completing '$line' did not offer $option (offered: $(echo $got))"
  done
}
offers bash "gridwren-cli " -- info row rows count stats copy sql diff export sample --help --version
offers bash "gridwren-cli s" -- stats sql sample
offers bash "gridwren-cli export f.csv --output out.jsonl --format " -- csv jsonl
offers bash "gridwren-cli copy f.csv 0 --as " -- csv markdown json
offers bash "gridwren-cli rows f.csv --quotes " -- auto standard none
offers bash "gridwren-cli rows f.csv --search " --
offers bash "gridwren-cli rows f.csv -- --" --
offers bash "gridwren-cli rows f.csv " --
offers bash "gridwren-cli sample --r" -- --rows
offers_some bash "gridwren-cli rows f.csv --" -- --where --sort --columns --encoding --json-key --offset --limit
offers_some bash "gridwren-cli diff a.csv b.csv --" -- --key --delimiter --no-header
offers bash "gridwren-cli info f.csv --e" -- --encoding

zsh_status=0
if command -v zsh >/dev/null; then
  zsh -n "$zsh_completion" || fail "the zsh completion does not parse"
  zsh_lines=("gridwren-cli " "gridwren-cli export f.csv --format " "gridwren-cli copy f.csv 0 --as "
    "gridwren-cli sample --" "gridwren-cli rows f.csv -- --" "gridwren-cli rows f.csv --sort 1 --")
  zsh_results=$(zsh "$source_dir/packaging/zsh-complete.zsh" "${zsh_completion%/*}" "${zsh_lines[@]}") ||
    zsh_status=$?
fi
if ((zsh_status == 77)); then
  echo "zsh completion not run: no pseudo-terminal"
elif ((zsh_status != 0)); then
  fail "zsh did not complete every line"
fi
if [[ -n "${zsh_results:-}" ]]; then
  offers zsh "gridwren-cli " -- info row rows count stats copy sql diff export sample
  offers zsh "gridwren-cli export f.csv --format " -- csv jsonl
  offers zsh "gridwren-cli copy f.csv 0 --as " -- csv markdown json
  offers zsh "gridwren-cli sample --" -- --output --rows
  offers zsh "gridwren-cli rows f.csv -- --" --
  offers_some zsh "gridwren-cli rows f.csv --sort 1 --" -- --sort --where --columns --encoding --json-key --offset
fi

exit $failed
