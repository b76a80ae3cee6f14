#!/bin/sh
# Two starts of the game send out different peasants: the order of the sides
# that peasants come in from differs between two runs played side by side,
# each in an X server of its own, over enough spawns that two runs of a game
# seeded apart would match by chance less than once in a million.
#
# What a window shows of a spawn is its side: all 15 peasants of a side look
# alike. Within one game the peasants only ever leave the idle ones (no bolt
# is called, so nobody comes back), and an attempt that picks a busy one sends
# nobody, so the sides of a game's spawns are draws without replacement from
# 15 left and 15 right; each game starts again from all 30. The chance that
# two independent runs show the same first n sides of a game is the sum over
# the sequences of their probability squared (match_chance below): 1/2 a
# spawn at first, 5.2e-4 for 11 spawns, 1.0e-3 for 10. A game lasts about 11
# spawns here before the peasants bring the statue down (8 to 13 seen), so
# both runs play on, game after game, until the spawns both have seen in each
# game make a chance match less than 1e-6: about 21 spawns in two games, some
# 40 s of play.
#
# The game seeds with the time in seconds, so the second run starts in a
# later second than the first run's start.
. "$(dirname "$0")/lib.sh"
e2e_begin spawn_order "$1"
T0=$T
NEED=1e-6   # the chance of a match by chance that the runs are compared at
MAX_GAMES=8

# match_chance N...: the chance that two independent runs show the same first
# N sides in each of the games given.
match_chance() {
  awk 'function perm(n, k,  p, i) { p = 1; for (i = 0; i < k; i++) p *= n - i; return p }
       function choose(n, k) { return perm(n, k) / perm(k, k) }
       BEGIN {
         total = 1
         for (g = 1; g < ARGC; g++) {
           n = ARGV[g] + 0; s = 0
           for (a = 0; a <= n; a++) {
             b = n - a
             if (a > 15 || b > 15) continue
             p = perm(15, a) * perm(15, b) / perm(30, n)
             s += choose(n, a) * p * p
           }
           total *= s
         }
         printf "%.3g\n", total
       }' "$@"
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 < b + 0) }'; }

# sides RUN GAME: the sides of that game's spawns in that run, one letter each.
sides() { awk -v g="$2" '$1 == g { printf "%s", substr($2, 1, 1) }' "$T0/$1.spawns" 2>/dev/null; }

# seen_by_both: for each game both runs have played, how many spawns both saw.
seen_by_both() {
  g=1
  while :; do
    a=$(sides first "$g")
    b=$(sides second "$g")
    [ -n "$a" ] && [ -n "$b" ] || break
    if [ "${#a}" -lt "${#b}" ]; then echo "${#a}"; else echo "${#b}"; fi
    g=$((g + 1))
  done
}
# Spawns only ever add to these counts, so once low enough it stays so.
# shellcheck disable=SC2046
enough() { below "$(match_chance $(seen_by_both))" "$NEED"; }

# Where runners are told apart from those at the statue: a left-hand runner
# is counted while its front column is left of 320, a right-hand one while it
# is right of 480; the statue's own columns, 352..447, change as it is hit.
LEFT_COLUMNS="0 352"
RIGHT_COLUMNS="448 800"
JITTER=16   # the front column of one runner moves back by less between two pictures

# in_play: the dump shows the play field's status bar.
in_play() {
  top=$("$REFPIC" diff "$T/d.ppm" "$T/ref-field.ppm" 0 0 800 36)
  [ "${top%% *}" = 0 ]
}

# fronts DUMP SIDE: how far each counted runner of that side has come in.
fronts() {
  case $2 in
    left) "$REFPIC" columns "$1" "$T/ref-bare.ppm" "$E2E_STRIP_Y" "$E2E_STRIP_H" $LEFT_COLUMNS 16 |
      awk '$2 < 320 { print $2 }' ;;
    right) "$REFPIC" columns "$1" "$T/ref-bare.ppm" "$E2E_STRIP_Y" "$E2E_STRIP_H" $RIGHT_COLUMNS 16 |
      awk '$1 > 480 { print 800 - $1 }' ;;
  esac
}
nearest() { sort -n | head -1; }
centiseconds() { cut -d' ' -f1 /proc/uptime | tr -d .; }

# watch RUN: one run, in its own folder, X server and game; writes one line
# "GAME SIDE" a spawn to $T0/RUN.spawns, in the order they came.
watch() {
  T=$T0/$1
  E2E_NAME="spawn_order $1"
  mkdir -p "$T"
  trap 'e2e_stop_game; e2e_stop_x' EXIT
  trap 'exit 1' INT TERM HUP
  e2e_start_x
  e2e_ref bare play
  e2e_ref score scorescreen 0
  e2e_sound_home "$T/home"
  e2e_start_game "$T/home" "$BUILD"
  e2e_find_window
  e2e_ref mainmenu mainmenu
  e2e_wait_shows mainmenu
  # The menu runs after the seeding.
  : >"$T0/$1.seeded"
  : >"$T0/$1.spawns"
  game=0 counts=
  while :; do
    game=$((game + 1))
    [ "$game" -le "$MAX_GAMES" ] || e2e_fail "$MAX_GAMES games did not give enough spawns: $counts"
    e2e_into_play
    n=0 near_left=100000 near_right=100000 slowest=0
    quiet_since=$(date +%s)
    looked=$(centiseconds)
    while :; do
      # A runner must not come 64 pixels (ticks) on between two looks.
      now=$(centiseconds)
      [ $((now - looked)) -gt "$slowest" ] && slowest=$((now - looked))
      looked=$now
      e2e__check_running
      e2e_dump "$T/d.ppm" || e2e_fail "cannot dump the window"
      in_play || break
      for side in left right; do
        near=$(fronts "$T/d.ppm" "$side" | nearest)
        eval "last=\$near_$side"
        # The runners of a side only move on; one nearer the edge is new.
        if [ -n "$near" ] && [ "$near" -lt $((last - JITTER)) ]; then
          echo "$game $side" >>"$T0/$1.spawns"
          n=$((n + 1))
          quiet_since=$(date +%s)
        fi
        eval "near_$side=\${near:-100000}"
      done
      enough && break
      [ $(($(date +%s) - quiet_since)) -lt "$E2E_LIMIT" ] ||
        e2e_fail "no peasant came out for ${E2E_LIMIT}s in game $game"
    done
    counts="$counts $n"
    e2e_log "game $game: $n spawns: $(sides "$1" "$game"), the longest between two looks $((slowest / 100)).$(printf %02d $((slowest % 100)))s"
    enough && break
    # The statue has fallen: the score screen, then Continue to the main menu.
    e2e_wait_shows score
    e2e_click 400 208
  done
  e2e_stop_game
}

# e2e_cleanup stops this shell's own game and server; the runs stop theirs.
FIRST='' SECOND=''
trap 'status=$?; kill $FIRST $SECOND 2>/dev/null; wait; (exit "$status"); e2e_cleanup' EXIT
( watch first ) &
FIRST=$!
first_seeded() {
  [ -e "$T0/first.seeded" ] || { kill -0 "$FIRST" 2>/dev/null || e2e_fail "the first run failed"; false; }
}
e2e_wait "$E2E_LIMIT" "the first run's main menu" first_seeded
seeded=$(date +%s)
next_second() { [ "$(date +%s)" -gt "$seeded" ]; }
e2e_wait 5 "the next second" next_second
( watch second ) &
SECOND=$!
wait "$FIRST" || e2e_fail "the first run failed"
wait "$SECOND" || e2e_fail "the second run failed"
trap e2e_cleanup EXIT

# Compare the games both runs played, each over the spawns both saw.
compared=$(seen_by_both | tr '\n' ' ')
compared=${compared% }
same=1
g=1
for n in $compared; do
  a=$(sides first "$g")
  b=$(sides second "$g")
  [ "$(echo "$a" | cut -c1-"$n")" = "$(echo "$b" | cut -c1-"$n")" ] || same=0
  e2e_log "game $g: first run $a, second run $b"
  g=$((g + 1))
done
chance=$(match_chance $compared)
below "$chance" "$NEED" ||
  e2e_fail "the runs were compared over too few spawns ($compared): a chance match is $chance"
[ "$same" = 0 ] ||
  e2e_fail "two starts sent out the same peasants, game by game (over $compared spawns;" \
    "a chance match is $chance)"
e2e_log "two starts sent out different peasants (compared over $compared spawns; a chance match is $chance)"
