#!/bin/sh
# Makes the program's three sound cues with sox and lame:
#   Far_Away_Sting.mp3        intro music, about ten seconds, 128 beats a minute
#                             (one beat per step of the intro on the board)
#   FA_Wrong_Way_1_1.wav      a low buzzer for a wrong answer
#   LQ_Correct_Answer_01.wav  a bright rising chime for an uncovered answer
# Usage: make-sounds.sh <output folder>
set -eu
out=${1:?usage: make-sounds.sh <output folder>}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rate=44100
SOX="sox -R -V1"   # -R: the same bytes on every run

# note <file> <seconds> <type> <frequency> <volume> <fade-out seconds>
note() {
    $SOX -n -r $rate -c 1 -b 16 "$1" synth "$2" "$3" "$4" vol "$5" fade q 0.005 "$2" "$6"
}

# --- Correct answer: C6 E6 G6 C7 in quick succession, ringing out ------------
i=0
for f in 1046.50 1318.51 1567.98 2093.00; do
    note "$work/c$i.wav" 1.0 sine "$f" 0.8 0.9
    note "$work/h$i.wav" 1.0 sine "$(echo "$f * 2" | bc)" 0.25 0.9
    $SOX -m "$work/c$i.wav" "$work/h$i.wav" "$work/ch$i.wav" pad "$(echo "$i * 0.07" | bc)"
    i=$((i + 1))
done
$SOX -m "$work"/ch*.wav -c 2 "$out/LQ_Correct_Answer_01.wav" gain -n -3 reverb 20 50 60 \
    trim 0 1.3 fade 0 1.3 0.5 gain -n -3

# --- Wrong answer: two detuned low square waves beating against each other ---
note "$work/w1.wav" 0.9 square 110 0.5 0.15
note "$work/w2.wav" 0.9 square 116.5 0.5 0.15
$SOX -m "$work/w1.wav" "$work/w2.wav" -c 2 "$out/FA_Wrong_Way_1_1.wav" \
    lowpass 1800 tremolo 18 40 gain -n -3

# --- Intro: C G Am F C at 128 bpm, pads, an arpeggio and a kick on every beat -
beat=0.46875
part=0
mixlist=""
add() { # add <file> <start seconds>
    $SOX "$1" "$work/p$part.wav" pad "$2"
    mixlist="$mixlist $work/p$part.wav"
    part=$((part + 1))
}
chords="130.81,164.81,196.00 98.00,123.47,146.83 110.00,130.81,164.81 87.31,110.00,130.81 130.81,164.81,196.00"
bar=0
for chord in $chords; do
    start=$(echo "$bar * 4 * $beat" | bc -l)
    length=$(echo "4 * $beat + 0.2" | bc -l)
    [ "$bar" -eq 4 ] && length=2.8
    for f in $(echo "$chord" | tr ',' ' '); do
        note "$work/pad.wav" "$length" sawtooth "$f" 0.18 "$(echo "$length * 0.6" | bc -l)"
        $SOX "$work/pad.wav" "$work/padl.wav" lowpass 1200
        add "$work/padl.wav" "$start"
    done
    # Arpeggio two octaves up: eighth notes through the chord, bar 5 holds.
    if [ "$bar" -lt 4 ]; then
        step=0
        for f in $(echo "$chord,$chord,$chord" | tr ',' ' ' | cut -d' ' -f1-8); do
            t=$(echo "$start + $step * $beat / 2" | bc -l)
            note "$work/arp.wav" 0.4 pluck "$(echo "$f * 4" | bc -l)" 0.5 0.3
            add "$work/arp.wav" "$t"
            step=$((step + 1))
        done
    else
        note "$work/last.wav" 2.6 pluck "$(echo "130.81 * 4" | bc -l)" 0.6 2.0
        add "$work/last.wav" "$start"
    fi
    bar=$((bar + 1))
done
# Kick drum: a falling sine on every beat of the first four bars.
$SOX -n -r $rate -c 1 -b 16 "$work/kick.wav" synth 0.18 sine 150-45 vol 0.9 fade q 0.002 0.18 0.12
b=0
while [ "$b" -lt 16 ]; do
    add "$work/kick.wav" "$(echo "$b * $beat" | bc -l)"
    b=$((b + 1))
done
# shellcheck disable=SC2086
$SOX -m $mixlist -c 2 "$work/intro.wav" gain -n -2 reverb 30 50 80 trim 0 10 fade 0 10 0.8 gain -n -1
lame --quiet -b 160 --noreplaygain "$work/intro.wav" "$out/Far_Away_Sting.mp3"
