# Sourced by the end-to-end scripts that listen to the runner: a PulseAudio
# daemon of the script's own, with its runtime and home folders in $work
# (from xvfb_env.sh), no default modules, an anonymous socket there and a
# float32le 48 kHz stereo null sink "out" as its only output. PULSE_SERVER
# points the runner and the recorder at it.
#   pulse_start              starts it and waits until it answers
#   pulse_record FILE        records out.monitor into FILE (pid in $recorder)
#   pulse_stop_recording     ends the recording, leaving a whole WAV file
pulse_daemon=""
pulse_cleanup() { [ -n "$pulse_daemon" ] && kill "$pulse_daemon" 2>/dev/null; xvfb_env_cleanup; }
pulse_start() {
  mkdir -p "$work/pulse"
  HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --disallow-exit --log-target=stderr --log-level=0 \
    -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
    -L "module-null-sink sink_name=out format=float32le rate=48000 channels=2" 2>/dev/null &
  pulse_daemon=$!
  trap pulse_cleanup EXIT
  export PULSE_SERVER="unix:$work/pulse/native"
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "FAIL: the PulseAudio daemon did not start" >&2
  return 1
}
pulse_record() {
  parecord --device=out.monitor --file-format=wav --format=float32le --rate=48000 --channels=2 "$1" &
  recorder=$!
  sleep 0.3
}
pulse_stop_recording() {
  sleep 0.3
  kill -INT "$recorder"
  wait "$recorder"
}
