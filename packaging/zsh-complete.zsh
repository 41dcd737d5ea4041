#!/usr/bin/env zsh
# Prints what zsh's completion offers at the end of command lines: an interactive zsh in a
# pseudo-terminal loads the completion functions of FUNCTION_DIR, receives each LINE followed by
# Tab, and a wrapper around compadd reports each candidate. For each LINE the output holds a line
# "== LINE", then the candidates, one per line, sorted.
# Used by check-cli-docs.sh. Usage: zsh-complete.zsh FUNCTION_DIR LINE...
function_dir=$1
shift
zmodload zsh/zpty || exit 2

# Exit status 77: no pseudo-terminal to be had here (a chroot without /dev/pts), nothing checked.
zpty shell zsh -f -i 2>/dev/null || { print -u2 "zsh-complete: no pseudo-terminal"; exit 77 }
# Only the completion system's own folders beside FUNCTION_DIR: compinit then reads a few hundred
# files instead of every completion zsh ships.
zpty -w shell "PROMPT=''; fpath=(${(q)function_dir} \${(M)fpath:#*/Completion(|/Base|/Unix|/Zsh)}); autoload -Uz compinit; compinit -u -D"
# Candidates are printed between markers; compadd calls that only ask for matches (-O, -A, -D)
# are passed through unreported.
zpty -w shell 'compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
  local -a hits; builtin compadd -A hits "$@"
  local hit; for hit in $hits; do print -r -- "<<""$hit"">>"; done
  builtin compadd "$@"
}'
zpty -w shell "zstyle ':completion:*' menu no; zstyle ':completion:*' list-prompt ''"
# The markers are split in the commands, so that the terminal's echo of a command never matches.
# The completion system empties comppostfuncs after each use, so the function puts itself back.
zpty -w shell "completion_done() { print -r -- '<<'DONE'>>'; comppostfuncs=(completion_done) }; comppostfuncs=(completion_done)"
zpty -w shell "print -r -- '<<'READY'>>'"
zpty -r shell ignored '*<<READY>>*'

failed=0
for line in "$@"; do
  zpty -n -w shell "$line"$'\t'
  output=""
  integer tries=0
  while [[ $output != *'<<DONE>>'* ]] && (( tries++ < 150 )); do
    if zpty -r -t shell chunk; then output+=$chunk; else sleep 0.1; fi
  done
  # Clear the edited line for the next one.
  zpty -n -w shell $'\C-e\C-u'
  print -r -- "== $line"
  if [[ $output != *'<<DONE>>'* ]]; then
    print -u2 "zsh did not finish completing '$line'"
    failed=1
    continue
  fi
  print -r -- ${output%%'<<DONE>>'*} | grep -o '<<[^<>]*>>' | sed 's/^<<//; s/>>$//' | sort -u
done
zpty -d shell
exit $failed
