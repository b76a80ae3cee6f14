# Shared by the runners of the stages after ctest (the package, the Windows
# build), which source it: each test runs to its end, timed, and the stage
# closes on one "N passed, N failed" line.
#
#   . "$ROOT/tests/stage.sh"
#   stage_begin wine
#   stage_test NAME COMMAND [ARG...]
#   stage_end              # fails when any test failed

stage_begin() {
  STAGE=$1
  STAGE_PASSED=0
  STAGE_FAILED=0
}

stage_test() {
  stage_name=$1
  shift
  stage_t0=$(date +%s)
  if "$@" </dev/null; then
    STAGE_PASSED=$((STAGE_PASSED + 1))
    echo "$STAGE: $stage_name passed ($(($(date +%s) - stage_t0)) s)"
  else
    STAGE_FAILED=$((STAGE_FAILED + 1))
    echo "$STAGE: $stage_name FAILED ($(($(date +%s) - stage_t0)) s)"
  fi
}

stage_end() {
  echo "$STAGE: $STAGE_PASSED passed, $STAGE_FAILED failed"
  [ "$STAGE_FAILED" = 0 ]
}
