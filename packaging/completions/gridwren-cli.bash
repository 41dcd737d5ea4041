# bash completion for gridwren-cli: commands, each command's options, the fixed values of
# --format, --as and --quotes, and file names. Needs nothing of the bash-completion package, so
# it also works when sourced on its own. Installed as
# share/bash-completion/completions/gridwren-cli.

_gridwren_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=""
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    local commands="info row rows count stats copy sql diff export sample"
    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local reading="--encoding --delimiter --quotes --no-header --skip --comment --member --json-key"
    local selection="--search --regex --case-sensitive --sort --descending --where"
    local options
    case ${COMP_WORDS[1]} in
        info | row) options="$reading" ;;
        rows) options="$reading $selection --columns --offset --limit" ;;
        count) options="$reading $selection" ;;
        stats) options="$reading $selection --column" ;;
        copy) options="$reading --as --columns" ;;
        sql) options="$reading --max-rows --timeout" ;;
        diff) options="$reading --key" ;;
        export) options="$reading $selection --columns --output --format --no-formula-protection --chunk-size --base-name" ;;
        sample) options="--rows --output" ;;
        *) return ;;
    esac

    # Past "--" every argument is positional: leave it to the default file name completion.
    local i
    for ((i = 2; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == "--" ]] && return
    done

    case $prev in
        --format) COMPREPLY=($(compgen -W "csv jsonl" -- "$cur")); return ;;
        --as) COMPREPLY=($(compgen -W "csv markdown json" -- "$cur")); return ;;
        --quotes) COMPREPLY=($(compgen -W "auto standard none" -- "$cur")); return ;;
        --delimiter) COMPREPLY=($(compgen -W "tab" -- "$cur")); return ;;
        --encoding)
            COMPREPLY=($(compgen -W "UTF-8 UTF-16LE UTF-16BE windows-1252 ISO-8859-1 Shift_JIS GB18030" -- "$cur"))
            return
            ;;
        --output) return ;;  # a path: the default file name completion
        --skip | --comment | --member | --json-key | --search | --sort | --where | --columns | --offset | \
            --limit | --column | --max-rows | --timeout | --key | --chunk-size | --base-name | --rows)
            # A value the user types; offering file names here would mislead.
            compopt +o default 2>/dev/null
            return
            ;;
    esac

    # "sample" reads no file, so only its options are offered.
    if [[ $cur == -* || ${COMP_WORDS[1]} == sample ]]; then
        COMPREPLY=($(compgen -W "$options --" -- "$cur"))
    fi
    # Otherwise COMPREPLY stays empty and "-o default" completes file names.
}

complete -o bashdefault -o default -F _gridwren_cli gridwren-cli
