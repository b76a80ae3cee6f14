#!/bin/sh
# A game played through: Start, Continue, two peasants shocked by bolts, each
# bolt heard once (and the click that leaves the prologue not at all), Escape,
# the score screen with the tally, Continue to the main menu, and Quit.
. "$(dirname "$0")/lib.sh"
e2e_begin play "$1"
e2e_start_x
e2e_ref bare play

STRIP_Y=$E2E_STRIP_Y
STRIP_H=$E2E_STRIP_H
# The left-hand peasants stop at x 340, the right-hand ones at 429. A figure
# with pixels in columns 357..371 is a left-hand peasant at x 326 or more, and
# one with pixels in 429..443 a right-hand peasant at 443 or less: a bolt at
# x 356 or 445 shocks it wherever it is by the bolt's hit, since it goes no
# further than its stop.
LEFT_ZONE="357 372"
LEFT_AIM=356
RIGHT_ZONE="429 444"
RIGHT_AIM=445
# Out of the strip, the numbers and the statue, so it covers nothing looked at.
AIM_Y=100

e2e_sound_home "$T/home"
PLAY_FRAMES=$("$REFPIC" playlen "$WAV" "$E2E_RATE" 700) || e2e_fail "cannot load $WAV"
FULL_SPEED_FRAMES=$("$REFPIC" playlen "$WAV" "$E2E_RATE" 1000)

e2e_start_game "$T/home" "$BUILD"
# The play field: background, whole statue, status bar with health 100 and
# score 0. Peasants may already be out, so the strip is left to what follows.
e2e_into_play
e2e_log "Continue starts play"
e2e_pointer 600 "$AIM_Y"

# figures DUMP X0 X1: "FIRST LAST" of each figure in those columns of the strip.
figures() { "$REFPIC" columns "$1" "$T/ref-bare.ppm" "$STRIP_Y" "$STRIP_H" "$2" "$3" 16; }

score_of() { e2e_number "$1" play 45 37 99; }

peasant_out() {
  e2e__check_running
  e2e_dump "$T/play.ppm" || return 1
  [ -n "$(figures "$T/play.ppm" 0 800)" ]
}
e2e_wait "$E2E_LIMIT" "a peasant on the ground strip" peasant_out
e2e_log "a peasant runs in: $(figures "$T/play.ppm" 0 800 | tr '\n' ' ')"

# Well after the first play tick, which saw the prologue's click still held.
e2e_bursts
[ "$BURSTS" = 0 ] || e2e_fail "the click that left the prologue was heard: $(cat "$T/bursts.txt")"

# target_in_reach: sets AIM to the x of a bolt sure to shock a peasant.
target_in_reach() {
  e2e__check_running
  e2e_dump "$T/play.ppm" || return 1
  # shellcheck disable=SC2086
  if [ -n "$(figures "$T/play.ppm" $LEFT_ZONE)" ]; then AIM=$LEFT_AIM; return 0; fi
  # shellcheck disable=SC2086
  if [ -n "$(figures "$T/play.ppm" $RIGHT_ZONE)" ]; then AIM=$RIGHT_AIM; return 0; fi
  return 1
}

score_rose() {
  e2e__check_running
  e2e_dump "$T/play.ppm" || return 1
  SCORE=$(score_of "$T/play.ppm")
  [ "$SCORE" -gt "$1" ]
}

# ticks_pass: waits until a left-hand runner, free of the statue, has come 40
# pixels on, so at least 30 play ticks have passed: peasants move a pixel a
# tick and its front edge shifts by less than 10 between pictures.
TRACKED=
track_runner() {
  e2e__check_running
  e2e_dump "$T/play.ppm" || return 1
  found=
  for edge in $(figures "$T/play.ppm" 0 300 | awk '{ print $2 }'); do
    if [ -z "$TRACKED" ]; then
      [ "$edge" -lt 250 ] && found=$edge && break
    elif [ "$edge" -ge $((TRACKED - 10)) ] && [ "$edge" -le $((TRACKED + 40)) ]; then
      found=$edge
      break
    fi
  done
  [ -z "$TRACKED" ] && TRACKED_FROM=$found
  TRACKED=$found
  [ -n "$TRACKED" ] && [ "$TRACKED" -ge $((TRACKED_FROM + 40)) ]
}
ticks_pass() {
  TRACKED=
  e2e_wait "$E2E_LIMIT" "a runner to come 40 pixels on" track_runner
}

check_burst() {
  line=$(sed -n "${1}p" "$T/bursts.txt")
  set -- $line
  # Its sounding frames: a mixer that falls behind (wine's, on a busy
  # machine) leaves silent gaps in the capture that the game did not play.
  length=$5
  e2e_log "sound $1..$2 ($length frames sounding, one play lasts $PLAY_FRAMES), peaks left $3 right $4"
  [ "$3" -gt 0 ] || e2e_fail "the strike sound is silent on the left"
  [ "$4" = 0 ] || e2e_fail "the strike sound, panned full left, is heard on the right: $line"
  [ "$length" -le $((PLAY_FRAMES * (100 + E2E_SOUND_SLACK) / 100)) ] ||
    e2e_fail "the strike sound lasts $length frames, longer than one play ($PLAY_FRAMES)"
  [ "$length" -gt $((FULL_SPEED_FRAMES * 105 / 100)) ] ||
    e2e_fail "the strike sound lasts $length frames, no longer than at full speed ($FULL_SPEED_FRAMES)"
}

SCORE=0
for bolt in 1 2; do
  e2e_wait "$E2E_LIMIT" "a peasant within a bolt's sure reach" target_in_reach
  before=$SCORE
  e2e_log "bolt $bolt at x $AIM on $(figures "$T/play.ppm" 300 500 | tr '\n' ' ')"
  cp "$T/play.ppm" "$T/before-bolt-$bolt.ppm"
  e2e_click "$AIM" "$AIM_Y"
  e2e_wait "$E2E_LIMIT" "the score to rise above $before after bolt $bolt" score_rose "$before"
  e2e_log "bolt $bolt: score $SCORE"
  # The last bolt's sound is waited for after Escape: the statue falls some
  # thousand ticks into a game, and a slow machine's looks (an emulated one's
  # above all) can take that many while the game goes on.
  [ "$bolt" = 2 ] && break
  e2e_wait "$E2E_LIMIT" "the strike sound of bolt $bolt to be heard and end" e2e__bursts_settled "$bolt"
  check_burst "$bolt"
  # Past the shock of anyone the bolt caught late, and past the bolt's
  # cooldown, so the next click starts a bolt of its own with its sound.
  ticks_pass
done
e2e_dump "$T/play.ppm" || e2e_fail "cannot dump the window"
SCORE=$(score_of "$T/play.ppm")
[ "$SCORE" -ge 2 ] || e2e_fail "the status bar shows score $SCORE after two shocking bolts"

e2e_key Escape
e2e_ref score scorescreen "$SCORE"
e2e_wait_shows score
e2e_log "Escape ends the game; the score screen shows $SCORE"
e2e_wait "$E2E_LIMIT" "the strike sound of bolt 2 to be heard and end" e2e__bursts_settled 2
check_burst 2
e2e_bursts
[ "$BURSTS" = 2 ] || e2e_fail "two bolts were heard as $BURSTS sounds: $(cat "$T/bursts.txt")"

e2e_click 400 208
e2e_wait_shows mainmenu
e2e_log "Continue leads to the main menu"
e2e_click 400 176
e2e_wait_exit
[ "$GAME_STATUS" = 0 ] || e2e_fail "Quit ended the game with status $GAME_STATUS, not 0"
e2e_log "Quit ends the game with status 0"
