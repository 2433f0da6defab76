#!/usr/bin/env bash
# scripts/run-with-server against the real server, with a stand-in game that reports whether a
# server answers and ends when told to (or when killed).
#   run_with_server_test.sh RUN_WITH_SERVER SERVER_PROGRAM
set -uo pipefail
wrapper=$1
server_program=$2

root=$(mktemp -d)
hand_server=""
cleanup() {
  [ -n "$hand_server" ] && kill "$hand_server" 2>/dev/null
  pkill -f "zorv-server --listen 127.0.0.1:$port" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
export XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"

answering() { timeout 2 bash -c ": <>/dev/tcp/127.0.0.1/$port" 2>/dev/null; }

# A loopback port nothing answers on, below the range the system hands out to outgoing
# connections, which could otherwise hold it when the server binds.
for _ in $(seq 50); do
  port=$((20000 + RANDOM % 12000))
  answering || break
done
export ZORV_SERVER="http://127.0.0.1:$port"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Hang guard for every wait: 30 s in 0.1 s steps.
wait_for() {
  for _ in $(seq 300); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

# The stand-in game: says whether the server answers, then waits for its release file.
cat >"$root/game" <<EOF
#!/usr/bin/env bash
name=\$1
echo \$\$ >"$root/\$name.pid"
if timeout 2 bash -c ": <>/dev/tcp/127.0.0.1/$port" 2>/dev/null; then echo up; else echo down; fi >"$root/\$name.seen"
for _ in \$(seq 600); do [ -e "$root/\$name.release" ] && exit 0; sleep 0.1; done
exit 3
EOF
chmod +x "$root/game"

play() {  # name: starts a game in the background; its wrapper's stderr goes to name.err
  "$wrapper" "$server_program" "$root/game" "$1" 2>"$root/$1.err" &
  eval "pid_$1=$!"
}
seen() { wait_for "[ -s '$root/$1.seen' ]" && cat "$root/$1.seen"; }
starts() { cat "$root"/*.err 2>/dev/null | grep -c "Starting zorv-server"; }

# 1. Nothing answers: a server starts, the game finds it, and it stops when the game exits.
play a
[ "$(seen a)" = up ] || fail "the first game found no server"
[ -e "$XDG_DATA_HOME/zorv-server/zorv-server.sqlite3" ] || fail "no database in the data folder"
[ -e "$XDG_DATA_HOME/zorv-server/zorv-server.log" ] || fail "no log in the data folder"
touch "$root/a.release"
wait "$pid_a" || fail "the game's status was lost"
wait_for '! answering' || fail "the server outlived its only game"

# 2. Two games at once share one server, which stops after the second ends.
play b
[ "$(seen b)" = up ] || fail "game b found no server"
play c
[ "$(seen c)" = up ] || fail "game c found no server"
[ "$(starts)" -eq 2 ] || fail "game c started a second server ($(starts) starts in all)"
touch "$root/b.release"
wait "$pid_b"
sleep 1
answering || fail "the server stopped while game c still ran"
touch "$root/c.release"
wait "$pid_c"
wait_for '! answering' || fail "the server outlived both games"

# 3. A killed game frees the server too.
play d
[ "$(seen d)" = up ] || fail "game d found no server"
kill -KILL "$(cat "$root/d.pid")"
wait "$pid_d" 2>/dev/null
wait_for '! answering' || fail "the server outlived a killed game"

# 4. A server started by hand is used as it is, and left running.
"$server_program" --listen "127.0.0.1:$port" --database "$root/hand.sqlite3" >"$root/hand.log" 2>&1 &
hand_server=$!
wait_for answering || fail "the hand-started server did not answer"
before=$(starts)
play e
[ "$(seen e)" = up ] || fail "game e found no server"
touch "$root/e.release"
wait "$pid_e"
[ "$(starts)" -eq "$before" ] || fail "a server was started beside the one already answering"
sleep 1
answering || fail "the hand-started server was stopped"
kill -0 "$hand_server" 2>/dev/null || fail "the hand-started server is gone"

# 5. A server that cannot start is reported, and the game does not run.
kill "$hand_server"; wait "$hand_server" 2>/dev/null; hand_server=""
# A directory where the database should be.
mkdir -p "$root/blocked/zorv-server/zorv-server.sqlite3"
if XDG_DATA_HOME="$root/blocked" "$wrapper" "$server_program" "$root/game" f 2>"$root/f.err"; then
  fail "a server that could not start was reported as started"
fi
[ ! -e "$root/f.seen" ] || fail "the game ran without its server"
grep -q "did not start" "$root/f.err" || fail "the failed start was not explained"

if ((failures)); then
  for f in "$root"/*.err; do echo "== $f"; cat "$f"; done >&2
  exit 1
fi
echo "all cases passed"
