# Stage times of the test scripts (sourced): stage_done <name> prints the
# seconds since the previous stage ended (or since the script started), the
# processor seconds the stage's finished commands used (user + system) and
# the load average; stage_total the seconds since the first script started.
# Processor seconds over wall seconds tell how much of the machine a stage
# had: on a busy machine a stage waits for processors it does not get.
_stage_start=${_stage_start:-$(date +%s)}
export _stage_start
_stage_last=$(date +%s)
# Processor seconds of this shell's finished children (cutime + cstime of
# /proc/<shell>/stat, in clock ticks).
_stage_cpu() {
  local f
  read -r -a f </proc/$$/stat
  echo $(((f[15] + f[16]) / $(getconf CLK_TCK)))
}
_stage_cpu_last=$(_stage_cpu)
stage_done() {
  local now cpu
  now=$(date +%s)
  cpu=$(_stage_cpu)
  echo "== $1: $((now - _stage_last)) s, processor time $((cpu - _stage_cpu_last)) s (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  _stage_last=$now
  _stage_cpu_last=$cpu
}
stage_total() {
  echo "== total: $(($(date +%s) - _stage_start)) s (load average $(cut -d' ' -f1-3 /proc/loadavg))"
}
