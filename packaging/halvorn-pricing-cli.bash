# bash completion for halvorn-pricing-cli

_halvorn_pricing_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="info dump demo search po export compare marks import print companies generate repair saveas newbook categories groups version help --help --version"
    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
    fi

    local command=${words[1]}
    case $prev in
        --format)
            COMPREPLY=($(compgen -W "fixed csv mep xlsx" -- "$cur"))
            return
            ;;
        --kind)
            COMPREPLY=($(compgen -W "pentrac legacy xlsx csv" -- "$cur"))
            return
            ;;
        --tls)
            COMPREPLY=($(compgen -W "implicit starttls none" -- "$cur"))
            return
            ;;
        --markup)
            COMPREPLY=($(compgen -W "MarkTxt MarkList MarkListOnfactor" -- "$cur"))
            return
            ;;
        --columns)
            local IFS=,
            COMPREPLY=($(compgen -W "zorvan,pentrac,abbr,sizes,desc,finish,price,listno" -- "$cur"))
            return
            ;;
        --parts | --seed | --po-number | --job-name | --category | --group | --factor | --replace | --company | \
            --plant | --labor | --jobs | --column | --set | --markup | --onfactor | --delete | --location | --smtp | --user | --from | --to | --name | --timeout | --words)
            return
            ;;
        --write | --add | --out | --source | --other-info | --with | --matl | --groups | --companies | --csv | --send | \
            --save | --restore | --from-sheet | --pdf | --text | --settings | --copy-to)
            _filedir
            return
            ;;
    esac

    local options=""
    case $command in
        dump) options="--csv" ;;
        demo) options="--parts --companies --seed" ;;
        search)
            options="--category --group --include-zero --admin --no-zorvan-only --include-no-zorvan
                     --spanish --imported --matl --csv"
            ;;
        po)
            options="--write --pdf --order --no-prices --add --totals --clear --csv --send --po-number --job-name --other-info --markup
                     --factor --groups --smtp --tls --user --from --to --name --accept-self-signed --timeout"
            ;;
        export)
            options="--format --out --columns --titles --no-quotes --keep-spaces --replace --price-last
                     --three-decimals --category --group --include-zero --spanish"
            ;;
        compare) options="--with --changed-only --csv" ;;
        marks)
            options="--save --restore --from-sheet --column --location --matl --all --none --customer --category
                     --group --include-zero --no-zorvan-only --include-no-zorvan --spanish --imported"
            ;;
        companies) options="--csv" ;;
        generate) options="--companies --matl --source --out --company --jobs" ;;
        saveas) options="--out --replace" ;;
        newbook) options="--company --companies --out --replace" ;;
        categories) options="--list --add --delete --copy-to" ;;
        groups) options="--groups --list --set --markup --onfactor" ;;
        import) options="--matl --company --companies --out --kind --plant --labor --no-labor --replace" ;;
        print)
            options="--pdf --text --columns --category --group --words --spanish --listno-sort --settings --matl"
            ;;
        help)
            COMPREPLY=($(compgen -W "info dump demo search po export compare marks import print companies generate repair saveas newbook categories groups version" -- "$cur"))
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
    elif [[ $command == demo ]]; then
        _filedir -d
    else
        _filedir
    fi
}
complete -F _halvorn_pricing_cli halvorn-pricing-cli
