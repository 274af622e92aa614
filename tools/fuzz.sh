#!/bin/sh
# Fuzzes the reader of database.dat with libFuzzer (clang, address and
# undefined-behaviour sanitizers) for the given number of seconds.
# Usage: fuzz.sh [seconds]   (default 600). Crashes land in build-fuzz/crashes/.
set -eu
seconds=${1:-600}
cd "$(dirname "$0")/.."
./tools/install-deps.sh fuzz
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz
corpus=build-fuzz/corpus
mkdir -p "$corpus" build-fuzz/crashes

# Seeds: files the program writes, and the edge cases of reading them.
seed() { printf '%s' "$2" > "$corpus/seed-$1.json"; }
seed default '{"questions":[{"pointModifier":1,"caption":"wofür man ein Ticket braucht","answers":[{"amount":34,"caption":"Bahn"},{"amount":20,"caption":"Konzert"}]},{"pointModifier":3,"caption":"das man knallt","answers":[{"amount":26,"caption":"Knaller \/ Böller"}]}],"gameName1":"TRAU","gameName2":"WETTE"}'
seed empty '{"questions":[]}'
seed escapes '{"questions":[{"pointModifier":2,"caption":"a\"b\\c\/d\b\f\n\r\t\u0000\u007f\u00ad\u200d\u2028\ufeff\uffff\ud800 ü 🎉","answers":[]}],"gameName1":"\u0001","gameName2":""}'
seed unsorted '{"questions":[{"pointModifier":1,"caption":"Q","answers":[{"amount":5,"caption":"a"},{"amount":34,"caption":"b"},{"amount":16,"caption":"c"}]}]}'
seed missing-members '{"questions":[{"caption":"Q","answers":[{"amount":5,"caption":"a"}]},{"pointModifier":2,"caption":"R","answers":[{"amount":5},{"amount":6,"caption":"b"}]},{"pointModifier":3}]}'
seed types '{"questions":[{"pointModifier":2.5,"caption":42,"answers":[{"amount":"7","caption":true}]},{"pointModifier":"x","caption":"Q","answers":{}}],"gameName1":5,"gameName2":null}'
seed limits '{"questions":[{"pointModifier":9223372036854775807,"caption":"Q","answers":[{"amount":-9223372036854775808,"caption":"a"},{"amount":1e30,"caption":"b"}]}]}'
seed not-objects '{"questions":[1,"zwei",null,[],{"pointModifier":1,"caption":"Q","answers":[]}]}'
seed no-questions '{"fragen":[],"gameName1":"A"}'
seed bom "$(printf '\357\273\277')"'{"questions":[]}'
seed deep '[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]'
seed duplicate-keys '{"questions":[],"questions":[{"pointModifier":1,"caption":"Q","answers":[]}],"gameName1":"A","gameName1":"B"}'

ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    ./build-fuzz/fuzz_questionset -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
    -max_len=65536 -dict=fuzz/json.dict -artifact_prefix=build-fuzz/crashes/ \
    -print_final_stats=1 "$corpus"
