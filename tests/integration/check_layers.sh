#!/usr/bin/env bash
# Checks the include structure of src/ against the layer manifest that CMake writes:
#   - every source and header under src/ belongs to exactly one layer;
#   - a file includes headers of its own layer and of the layers its layer may include;
#   - a game's headers are included only inside that game and by the game list (src/AllGames.cpp);
#   - no file includes a system header whose root its layer forbids, and OS socket headers
#     appear only in the socket platform's source;
#   - the units (a header and its source) of different folders or layers form no include loop.
# Usage: check_layers.sh <manifest> (run from the source root). Prints every violation.
set -euo pipefail
manifest=$1
[ -f "$manifest" ] || { echo "no layer manifest at $manifest"; exit 1; }

declare -A layerOf mayInclude forbidden isGame
while read -r kind name rest; do
    case "$kind" in
    layer | game)
        may=${rest#may }
        may=${may%%;*}
        mayInclude[$name]=" $name $may "
        forbidden[$name]=${rest#*;forbid }
        [ "$kind" = game ] && isGame[$name]=1
        ;;
    file)
        if [ -n "${layerOf[$rest]:-}" ]; then
            echo "$rest is listed in two layers: ${layerOf[$rest]} and $name"
            failed=1
        fi
        layerOf[$rest]=$name
        ;;
    esac
done < "$manifest"
failed=${failed:-0}

while read -r file; do
    if [ -z "${layerOf[$file]:-}" ]; then
        echo "$file belongs to no layer"
        failed=1
    fi
done < <(find src -name '*.h' -o -name '*.cpp' | sort)

unit() { echo "${1%.*}"; }
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

for file in "${!layerOf[@]}"; do
    [ -f "$file" ] || continue
    layer=${layerOf[$file]}
    dir=$(dirname "$file")
    while IFS= read -r line; do
        included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<< "$line")
        if [ -f "$dir/$included" ]; then
            target=$(realpath --relative-to=. "$dir/$included")
        elif [ -f "src/$included" ]; then
            target="src/$included"
        else
            continue
        fi
        targetLayer=${layerOf[$target]:-}
        [ -n "$targetLayer" ] || continue
        if [[ "${mayInclude[$layer]}" != *" $targetLayer "* ]]; then
            echo "$file (layer $layer) includes $target (layer $targetLayer)"
            failed=1
        elif [ -n "${isGame[$targetLayer]:-}" ] && [ "$layer" != "$targetLayer" ] && [ "$file" != src/AllGames.cpp ]; then
            echo "$file includes the game header $target; only src/AllGames.cpp may"
            failed=1
        fi
        from=$(unit "$file")
        to=$(unit "$target")
        if [ "$from" != "$to" ] && ! { [ -n "${isGame[$layer]:-}" ] && [ "$layer" = "$targetLayer" ]; }; then
            echo "$from $to" >> "$edges"
        fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)

    for root in ${forbidden[$layer]}; do
        if grep -qE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<$root[/._]" "$file"; then
            echo "$file (layer $layer) includes a <$root...> header"
            failed=1
        fi
    done
    if [ "$file" != src/SocketPlatform.cpp ] &&
        grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(sys/socket|netinet/|arpa/|netdb|poll\.h|winsock)' "$file"; then
        echo "$file includes an OS socket header; only src/SocketPlatform.cpp may"
        failed=1
    fi
done

if ! loops=$(sort -u "$edges" | tsort 2>&1 >/dev/null); then
    echo "include loop between units:"
    echo "$loops"
    failed=1
fi

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "layers and includes are in order (${#layerOf[@]} files)"
