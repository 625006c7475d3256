# Stage times of the test scripts (sourced): stage_done <name> prints the
# seconds since the previous stage ended (or since the script started) with
# the load average; stage_total the seconds since the first script started.
_stage_start=${_stage_start:-$(date +%s)}
export _stage_start
_stage_last=$(date +%s)
stage_done() {
  local now
  now=$(date +%s)
  echo "== $1: $((now - _stage_last)) s (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  _stage_last=$now
}
stage_total() {
  echo "== total: $(($(date +%s) - _stage_start)) s (load average $(cut -d' ' -f1-3 /proc/loadavg))"
}
