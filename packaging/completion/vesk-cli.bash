# bash completion for vesk-cli                                    -*- shell-script -*-

_vesk_cli() {
    local cur prev words cword split
    # -s splits an option from the value attached with "=", so both forms complete alike.
    _init_completion -s || return

    local commands="inspect regxml analyze plan rename history undo verify help"
    local naming="--mode --pattern --prefix --slash-mode --slash-separator --no-res-marker
                  --dest --convention --audio-labels --audio-camera-keys --use-audio-labels"

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local command=${words[1]}
    case $prev in
        --mode)
            COMPREPLY=($(compgen -W "package_name variables" -- "$cur"))
            return ;;
        --slash-mode)
            COMPREPLY=($(compgen -W "combine left right" -- "$cur"))
            return ;;
        --operation)
            COMPREPLY=($(compgen -W "copy move" -- "$cur"))
            return ;;
        --dest)
            _filedir -d
            return ;;
        --files-from | --file)
            _filedir
            return ;;
        --pattern | --prefix | --slash-separator | --convention | --audio-labels | \
            --audio-camera-keys | --to)
            return ;;
    esac
    # An option's value was completed above; what is left after "=" is nothing to offer.
    $split && return

    case $command in
        help)
            ((cword == 2)) && COMPREPLY=($(compgen -W "${commands% help}" -- "$cur")) ;;
        inspect)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--files-from --null -0 --help" -- "$cur"))
            else
                _filedir mxf
            fi ;;
        regxml)
            [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--help" -- "$cur")) || _filedir mxf ;;
        analyze | history)
            [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--help" -- "$cur")) || _filedir -d ;;
        plan)
            [[ $cur == -* ]] && COMPREPLY=($(compgen -W "$naming --help" -- "$cur")) || _filedir -d ;;
        rename)
            [[ $cur == -* ]] && COMPREPLY=($(compgen -W "$naming --operation --help" -- "$cur")) || _filedir -d ;;
        undo)
            [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--to --file --progress --help" -- "$cur")) || _filedir -d ;;
        verify)
            [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--no-direct --help" -- "$cur")) || _filedir -d ;;
    esac
} &&
    complete -F _vesk_cli vesk-cli

# ex: filetype=sh
