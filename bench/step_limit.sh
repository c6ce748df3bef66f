# Sourced by the benchmark scripts. Every step runs under a time limit, so that a step that
# never ends (a run that is refused, a page that never shows what is waited for) is reported
# instead of holding up every benchmark after it.
#
#   limited SECONDS NAME COMMAND...   COMMAND's status; 124 (after saying so on standard
#                                     error) when it did not finish within SECONDS
limited() {
  local seconds=$1 name=$2 status=0
  shift 2
  timeout --kill-after=10 "$seconds" "$@" || status=$?
  if [ $status -eq 124 ] || [ $status -eq 137 ]; then
    echo "step \"$name\" did not finish within $seconds s" >&2
    return 124
  fi
  return $status
}
