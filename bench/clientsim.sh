# Sourced by the client benchmarks (from the top of a built tree): a site folder of its own, the
# bus simulator on a link in it, and the real client on that link. Sets site, sim_pid,
# client_pid and fd 3 (the simulator's control input); cleanup ends what was started.
bin=${BENCH_BIN:-build/bin}
site=$(mktemp -d /tmp/vantorel-bench.XXXXXX)
export VANTOREL_HOME="$site"
export XDG_CONFIG_HOME="$site/settings"
control="$site/bus-control"
link="$site/velonbus"
sim_pid=""
client_pid=""
cleanup() {
  for pid in $client_pid $sim_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -f "$control"
  [ "${SOAK_KEEP:-0}" = 1 ] || rm -rf "$site"
}

start_client() {
  mkfifo "$control"
  "$bin/vantorel-bussim" --link "$link" --log "$site/bus.log" < "$control" > /dev/null &
  sim_pid=$!
  exec 3> "$control"
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
  mkdir -p "$XDG_CONFIG_HOME/Vantorel"
  printf '[Client]\nSerialPortNames=%s\n' "$link" > "$XDG_CONFIG_HOME/Vantorel/Vantorel.conf"
  "$bin/vantorel" > "$site/client.log" 2>&1 &
  client_pid=$!
}

# One second of a saturated bus: 120 channel-level reports for areas 9-16 (no names, no
# triggers), packets first .. first+119 of a numbered stream.
inject_second() {
  local first=$1 i n
  for ((i = 0; i < 120; i++)); do
    n=$((first + i))
    printf 'inject 1C %02X %02X 60 %02X 00 FF\n' $((9 + n % 8)) $((n % 4)) $((n / 32 % 256)) >&3
  done
}

# Monitor-log rows of the injected packets.
stored_packets() {
  sqlite3 "$site/master/monitorlog.db" \
    "SELECT count(*) FROM EventLog WHERE Origin = 'Comms' AND Hexstring LIKE '1C __ 0_ 60 %' AND Area BETWEEN 9 AND 16"
}
