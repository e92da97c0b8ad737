#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own.
#
#   engine modules, bottom to top (a module includes only its own folder and lower ranks):
#     math 0 < json 1 < object 2 < assets 3 < tween, input 4 < audio, render 5 < ui 6 < runtime 7
#   top folders: platform/ includes no game folder, app/ or server/; no game folder includes app/ or
#   server/; platform/text and platform/net include nothing of the engine.
#
#   bash scripts/check-deps.sh [root]     (prints every violation, exits 1 if there is one)
set -euo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
cd "$root"

declare -A rank=([math]=0 [json]=1 [object]=2 [assets]=3 [tween]=4 [input]=4 [audio]=5 [render]=5 [ui]=6
                 [runtime]=7)
game_folders=" core profile data scenes garage customization gameplay multiplayer rewards ads ui services sandbox "

# The folder an include names, as the compiler finds it: next to the file, then the root, then platform/.
resolve() {
    local dir="$1" inc="$2"
    if [ -f "$dir/$inc" ]; then echo "$dir/$inc"
    elif [ -f "$inc" ]; then echo "$inc"
    elif [ -f "platform/$inc" ]; then echo "platform/$inc"
    fi
}

# "engine:<module>", "platform:<layer>", "game:<folder>", "app", "server", "tests", "other".
layer_of() {
    local p="$1"
    case "$p" in
        platform/engine/*) local m="${p#platform/engine/}"; echo "engine:${m%%/*}" ;;
        platform/*) local l="${p#platform/}"; echo "platform:${l%%/*}" ;;
        app/*) echo app ;;
        server/*) echo server ;;
        tests/* | bench/* | tools/*) echo tests ;;
        *) local top="${p%%/*}"
           if [[ "$game_folders" == *" $top "* ]]; then echo "game:$top"; else echo other; fi ;;
    esac
}

violations=0
report() {
    echo "$1:$2: includes \"$3\" ($4)"
    violations=$((violations + 1))
}

while IFS= read -r file; do
    [ -f "$file" ] || continue  # deleted, not yet committed
    from="$(layer_of "$file")"
    case "$from" in tests | other) continue ;; esac
    dir="$(dirname "$file")"
    while IFS=: read -r line inc; do
        target="$(resolve "$dir" "$inc")"
        [ -n "$target" ] || continue
        to="$(layer_of "$target")"
        case "$from" in
            engine:*)
                m="${from#engine:}"
                case "$to" in
                    engine:*)
                        t="${to#engine:}"
                        if [ "$t" != "$m" ] && [ "${rank[$t]:-99}" -ge "${rank[$m]:-0}" ]; then
                            report "$file" "$line" "$inc" "engine/$m may not include engine/$t"
                        fi ;;
                    platform:*) ;;
                    *) report "$file" "$line" "$inc" "the engine includes only the platform" ;;
                esac ;;
            platform:*)
                l="${from#platform:}"
                case "$to" in
                    engine:*) if [ "$l" = text ] || [ "$l" = net ]; then
                                  report "$file" "$line" "$inc" "platform/$l stays free of the engine"
                              fi ;;
                    platform:*) ;;
                    *) report "$file" "$line" "$inc" "platform/ may not include $to" ;;
                esac ;;
            game:*)
                case "$to" in
                    app | server) report "$file" "$line" "$inc" "a game folder may not include $to/" ;;
                esac ;;
        esac
    done < <(grep -n -o '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' "$file" |
             sed -E 's/^([0-9]+):.*"([^"]*)"/\1:\2/')
done < <(git ls-files -co --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc' | grep -v '^build/')

if [ "$violations" -gt 0 ]; then
    echo "check-deps: $violations include(s) point upwards" >&2
    exit 1
fi
echo "check-deps: every include points down"
