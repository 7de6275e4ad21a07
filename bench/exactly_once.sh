#!/usr/bin/env bash
# Every entry is sent exactly once, whatever strikes a SEPA run. On a demo database of
# ENTRIES direct debits (default 20000) this script
#   - kills a run with SIGKILL at a random moment, TRIES times (default 30), then runs again;
#   - starts two runs at once, 5 times, then runs again;
#   - runs while another program writes the same database, 5 times;
#   - runs with an exchange folder that is full (a small tmpfs, needs root), 3 times, then
#     with room again;
#   - runs while someone with write access to the output folders keeps planting symbolic
#     links to a file elsewhere at every temporary name and at the final names the run may
#     take, PLANTED times (default 5), then runs again without them; the file elsewhere
#     must stay as it was (content and mode);
#   - the office's own ways (office_cases, OFFICE_TRIES times each, default 5): collects
#     again after the source table was deleted and imported anew, runs two collects of the
#     same table at once, collects during a run, and runs through a symbolic link beside a
#     run through the real name;
# and after each try checks the files and the list: every entry of the original list is
# either in exactly one exchange file under its final name or still in the list, never
# both; every exchange file is complete and has its note and its backup copy; no temporary
# file is left.
#
#   bash bench/exactly_once.sh [TRIES] [ENTRIES] [PLANTED]
#
# ONLY=kill, twice, writer, full or planted runs that case alone.
#
# KMDTA_BIN names the program (default build/kmdta). SERVER=1 puts the database on a
# throwaway PostgreSQL server (tests/support/pg_server.sh) and starts each run in the run's
# folder, where its folders then are; the office's cases, which copy and link the database
# file, are left out there. Ends with a table of tries, entries lost, entries repeated and
# other findings, and exit status 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
tries=${1:-30}
entries=${2:-20000}
planted=${3:-5}
want() { [ -z "${ONLY:-}" ] || [ "$ONLY" = "$1" ]; }
kmdta=$(realpath "${KMDTA_BIN:-build/kmdta}")
[ -x "$kmdta" ] || { echo "Programm fehlt: $kmdta (erst bauen: bash scripts/build.sh)" >&2; exit 2; }
command -v python3 >/dev/null || { apt-get update -qq && apt-get install -y -qq python3; }

work=$(mktemp -d /tmp/kmdta-exactly-once.XXXXXX)
server=${SERVER:-}
cleanup() {
    umount "$work"/run/AddOns/KMDTA/Austauschdateien 2>/dev/null || true
    [ -z "$server" ] || bash tests/support/pg_server.sh stop "$work/pg" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# The database of the run: the file in the run's folder, or a database on the server.
db="$work/run/demo.kdb"
if [ -n "$server" ]; then
    bash tests/support/pg_server.sh start "$work/pg" >/dev/null
    [ ! -f "$work/pg/unavailable" ] || { cat "$work/pg/unavailable" >&2; exit 2; }
    socket=$(cat "$work/pg/socket" 2>/dev/null || echo "$work/pg")
    db="postgresql:///run?host=$socket&user=kmdta"
fi
# kmdta ARGS started in the run's folder (exec: a kill reaches the program itself).
k() { (cd "$work/run" && exec "$kmdta" "$@"); }

echo "Demo-Datenbank mit $entries Lastschriften ..."
"$kmdta" demo "$work/template" --entries "$entries" >/dev/null
"$kmdta" db export "$work/template/demo.kdb" KMDTA_Lastschriften --format json >"$work/original.json"

fresh() {
    rm -rf "$work/run"
    if [ -z "$server" ]; then
        cp -a "$work/template" "$work/run"
        return
    fi
    mkdir "$work/run"
    cp -r "$work/template/Bankdaten" "$work/run/"
    psql -q "postgresql:///postgres?host=$socket&user=kmdta" \
        -c "SET client_min_messages = warning" -c "DROP DATABASE IF EXISTS run WITH (FORCE)" \
        -c "CREATE DATABASE run"
    "$kmdta" db copy "$work/template/demo.kdb" "$db" >/dev/null
}

# How long one undisturbed run takes: the kills fall within that time.
fresh
start=$(date +%s%N)
k sepa "$db" --ui batch >/dev/null 2>&1
duration_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "Ein ungestörter Lauf dauert $duration_ms ms."

# check LABEL: compares the folder and the list with the original list; prints
# "lost repeated other" (other: files without note or backup copy, incomplete or temporary
# files) and explains every finding on stderr.
check() {
    "$kmdta" db export "$db" KMDTA_Lastschriften --format json >"$work/list.json"
    python3 - "${check_original:-$work/original.json}" "$work/list.json" "$work/run/AddOns/KMDTA" "$1" <<'EOF'
import collections, json, os, re, sys
original, listed, folder, label = sys.argv[1:5]
# An entry is known by its mandate and the first line of its purpose (the invoice number).
debits = lambda rows: [(r["Mandat"], r["ERSTZEILE"]) for r in rows
                       if r["ZahlungsinstrumenteKz"] == "L"]
before = debits(json.load(open(original)))
assert len(set(before)) == len(before), "entries of the demo are not unique"
left = collections.Counter(debits(json.load(open(listed))))
sent = collections.Counter()
problems = []
names = {}
for sub in ("Austauschdateien", "Begleitzettel", "Sicherungen"):
    path = os.path.join(folder, sub)
    names[sub] = sorted(os.listdir(path)) if os.path.isdir(path) else []
    for n in names[sub]:
        if n.startswith("."):
            problems.append(f"temporary file left: {sub}/{n}")
for n in names["Austauschdateien"]:
    if n.startswith("."):
        continue
    text = open(os.path.join(folder, "Austauschdateien", n), encoding="utf-8").read()
    if not text.rstrip().endswith("</Document>"):
        problems.append(f"incomplete file: {n}")
    for tx in re.findall(r"<DrctDbtTxInf>(.*?)</DrctDbtTxInf>", text, re.S):
        mandate = re.search(r"<MndtId>([^<]*)</MndtId>", tx).group(1)
        purpose = re.search(r"<Ustrd>([^<]*)</Ustrd>", tx).group(1)
        sent[(mandate, purpose.split(", ")[0])] += 1
    if n not in names["Sicherungen"]:
        problems.append(f"no backup copy: {n}")
    if n[:-4] + ".htm" not in names["Begleitzettel"]:
        problems.append(f"no note: {n}")
lost = [m for m in before if sent[m] == 0 and left[m] == 0]
repeated = [m for m in before if sent[m] + left[m] > 1]
for m in lost[:3]:
    problems.append(f"lost: {m}")
for m in repeated[:3]:
    problems.append(f"repeated: {m} (in files {sent[m]}x, in list {left[m]}x)")
for p in problems:
    print(f"  [{label}] {p}", file=sys.stderr)
print(len(lost), len(repeated), len(problems) - min(len(lost), 3) - min(len(repeated), 3))
EOF
}

declare -A t_tries t_lost t_repeated t_other t_overwritten
record() {  # SCENARIO "lost repeated other" [FILES OVERWRITTEN]
    local lost=0 repeated=0 other=1
    read -r lost repeated other <<<"$2" || true
    [[ "$lost $repeated $other" =~ ^[0-9]+\ [0-9]+\ [0-9]+$ ]] || { lost=0; repeated=0; other=1; }
    t_overwritten[$1]=$(( ${t_overwritten[$1]:-0} + ${3:-0} ))
    t_tries[$1]=$(( ${t_tries[$1]:-0} + 1 ))
    t_lost[$1]=$(( ${t_lost[$1]:-0} + lost ))
    t_repeated[$1]=$(( ${t_repeated[$1]:-0} + repeated ))
    t_other[$1]=$(( ${t_other[$1]:-0} + other ))
}
again() { k sepa "$db" --ui batch >/dev/null 2>&1 || true; }

want kill && echo "Abbruch mit SIGKILL zu einem zufälligen Zeitpunkt, $tries Versuche ..."
want kill && for ((i = 1; i <= tries; i++)); do
    fresh
    (cd "$work/run" && exec "$kmdta" sepa "$db" --ui batch >/dev/null 2>&1) &
    pid=$!  # the program itself (exec), for the kill
    sleep "$(awk -v d="$duration_ms" -v r="$RANDOM" 'BEGIN { printf "%.3f", d * 1.1 * r / 32768 / 1000 }')"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    again
    record kill "$(check "kill $i")"
done

want twice && echo "Zwei Läufe gleichzeitig, 5 Versuche ..."
want twice && for ((i = 1; i <= 5; i++)); do
    fresh
    k sepa "$db" --ui batch >/dev/null 2>"$work/a.err" & a=$!
    k sepa "$db" --ui batch >/dev/null 2>"$work/b.err" & b=$!
    sa=0; sb=0
    wait "$a" || sa=$?
    wait "$b" || sb=$?
    if [ "$sa" -eq 0 ] && [ "$sb" -eq 0 ]; then
        echo "  [twice $i] both runs ended with status 0" >&2
    fi
    again
    record twice "$(check "twice $i")"
done

want writer && echo "Lauf, während ein anderes Programm dieselbe Datenbank schreibt, 5 Versuche ..."
want writer && for ((i = 1; i <= 5; i++)); do
    fresh
    ( for ((k = 0; k < 20; k++)); do
          k db property "$db" KMDTA_Test "$k" >/dev/null 2>&1 || echo "  [writer $i] db property failed" >&2
      done ) & w=$!
    k sepa "$db" --ui batch >/dev/null 2>&1 || echo "  [writer $i] run failed" >&2
    wait "$w"
    again
    record writer "$(check "writer $i")"
done

if ! want full; then
    :
elif [ "$(id -u)" -eq 0 ]; then
    echo "Volles Austauschverzeichnis, 3 Versuche ..."
    for ((i = 1; i <= 3; i++)); do
        fresh
        mkdir -p "$work/run/AddOns/KMDTA/Austauschdateien"
        mount -t tmpfs -o size=256k tmpfs "$work/run/AddOns/KMDTA/Austauschdateien"
        status=0
        k sepa "$db" --ui batch >/dev/null 2>"$work/full.err" || status=$?
        [ "$status" -ne 0 ] || echo "  [full $i] the run reported success on a full folder" >&2
        record full "$(check "full $i")"
        umount "$work/run/AddOns/KMDTA/Austauschdateien"
        again
        record full "$(check "full $i, with room again")"
    done
else
    echo "Volles Austauschverzeichnis: übersprungen (braucht root für tmpfs)."
fi

# The planter: until STOP exists, every temporary file in the three folders (hidden files,
# and the files in hidden folders that others may write to) becomes a link to OUTSIDE, and
# links wait at the final names a file started in this or the next two seconds would take.
cat >"$work/planter.py" <<'EOF'
import datetime, json, os, sys, time
run, outside, stop, original = sys.argv[1:5]
base = os.path.join(run, "AddOns", "KMDTA")
folders = {"Austauschdateien": ".xml", "Begleitzettel": ".htm", "Sicherungen": ".xml"}
groups = {(r["Ausfuehrungsdatum"][:10], "Erst" if r["Lastschriftfolge"].upper() == "E" else "Folge")
          for r in json.load(open(original)) if r["ZahlungsinstrumenteKz"] == "L"}
def plant(path):
    try:
        if not os.path.islink(path):
            os.unlink(path)
            os.symlink(outside, path)
    except OSError:
        pass
while not os.path.exists(stop):
    for sub in folders:
        folder = os.path.join(base, sub)
        try:
            names = os.listdir(folder)
        except OSError:
            continue
        for n in names:
            if not n.startswith("."):
                continue
            p = os.path.join(folder, n)
            if os.path.isdir(p) and not os.path.islink(p):
                # Only what someone other than the run's own user could do: a folder that
                # others may not write to is closed to them (the script may run as root).
                try:
                    if not os.lstat(p).st_mode & 0o022:
                        continue
                except OSError:
                    continue
                try:
                    for m in os.listdir(p):
                        plant(os.path.join(p, m))
                except OSError:
                    pass
            else:
                plant(p)
    now = datetime.datetime.now()
    for k in range(3):
        stamp = (now + datetime.timedelta(seconds=k)).strftime("%Y-%m-%d_%H-%M-%S")
        for day, suffix in groups:
            for sub, ext in folders.items():
                p = os.path.join(base, sub, f"Lastschriften vom {stamp} zum {day}_{suffix}{ext}")
                if os.path.isdir(os.path.dirname(p)) and not os.path.lexists(p):
                    try:
                        os.symlink(outside, p)
                    except OSError:
                        pass
    time.sleep(0.002)
EOF

if want planted; then
    echo "Verknüpfungen, während des Laufs in die Ausgabeordner gelegt, $planted Versuche ..."
    for ((i = 1; i <= planted; i++)); do
        fresh
        mkdir -p "$work/run/AddOns/KMDTA/"{Austauschdateien,Begleitzettel,Sicherungen}
        outside="$work/kostbar.txt"
        printf 'unberührt\n' >"$outside"
        chmod 600 "$outside"
        before="$(sha256sum <"$outside") $(stat -c %a "$outside")"
        rm -f "$work/stop"
        python3 "$work/planter.py" "$work/run" "$outside" "$work/stop" "$work/original.json" &
        planter=$!
        status=0
        k sepa "$db" --ui batch >/dev/null 2>"$work/planted.err" || status=$?
        touch "$work/stop"
        wait "$planter"
        links=$(find "$work/run/AddOns/KMDTA" -type l | wc -l)
        overwritten=0
        if [ "$(sha256sum <"$outside") $(stat -c %a "$outside")" != "$before" ]; then
            overwritten=1
            echo "  [planted $i] the file elsewhere was written" >&2
        fi
        echo "  [planted $i] run status $status, $links links in the folders afterwards" >&2
        # The links go, the run is repeated undisturbed; then every entry must be sent once.
        find "$work/run/AddOns/KMDTA" -type l -delete
        again
        record planted "$(check "planted $i")" "$overwritten"
    done
fi
# ---- the office's own ways -------------------------------------------------------------------
# list_check LABEL EXPECTED: the list after collections holds every payment (mandate, purpose
# lines, due date) once and EXPECTED of them; prints "lost repeated other".
list_check() {
    "$kmdta" db export "$work/run/demo.kdb" KMDTA_Lastschriften --format json >"$work/list.json"
    python3 - "$work/list.json" "$1" "$2" <<'EOF'
import collections, json, sys
listed, label, expected = sys.argv[1], sys.argv[2], int(sys.argv[3])
n = collections.Counter((r["Mandat"], r["ERSTZEILE"], r["ZWEITZEILE"], r["Ausfuehrungsdatum"])
                        for r in json.load(open(listed)) if r["ZahlungsinstrumenteKz"] == "L")
repeated = sum(c - 1 for c in n.values())
lost = max(0, expected - len(n))
if repeated: print(f"  [{label}] {repeated} payments in the list twice", file=sys.stderr)
if lost: print(f"  [{label}] {lost} payments missing", file=sys.stderr)
print(lost, repeated, 0)
EOF
}

office_cases() {
    local office_tries=${OFFICE_TRIES:-5} due i a b sa sb first collected
    # A due date banks accept, about two weeks ahead.
    due=$(date -d "+14 days" +%d.%m.%Y)
    collect_invoices() {
        "$kmdta" collect "$work/run/demo.kdb" --table Rechnungen --link Adressen=AdresseOid \
            --date "$due"
    }

    echo "Büro: Mitglieder gelöscht und neu eingelesen, dann noch einmal eingezogen, $office_tries Versuche ..."
    rm -rf "$work/sample"
    "$kmdta" demo "$work/sample" >/dev/null
    for ((i = 1; i <= office_tries; i++)); do
        rm -rf "$work/run"; cp -a "$work/sample" "$work/run"
        "$kmdta" db delete "$work/run/demo.kdb" KMDTA_Lastschriften --all >/dev/null
        "$kmdta" collect "$work/run/demo.kdb" --table Mitglieder --date "$due" >/dev/null
        first=$("$kmdta" db export "$work/run/demo.kdb" KMDTA_Lastschriften --format json |
                python3 -c 'import json,sys; print(len(json.load(sys.stdin)))')
        "$kmdta" db export "$work/run/demo.kdb" Mitglieder >"$work/members.csv"
        "$kmdta" db delete "$work/run/demo.kdb" Mitglieder --all >/dev/null
        "$kmdta" db import "$work/run/demo.kdb" Mitglieder "$work/members.csv" --map "Oid=" >/dev/null 2>&1 ||
            echo "  [reimport $i] import failed" >&2
        "$kmdta" collect "$work/run/demo.kdb" --table Mitglieder --date "$due" >/dev/null ||
            echo "  [reimport $i] second collect failed" >&2
        record reimport "$(list_check "reimport $i" "$first")"
    done

    # The invoices of the demo collected once: the template of the next cases.
    rm -rf "$work/collected"; cp -a "$work/template" "$work/collected"
    "$kmdta" db delete "$work/collected/demo.kdb" KMDTA_Lastschriften --all >/dev/null
    "$kmdta" collect "$work/collected/demo.kdb" --table Rechnungen --link Adressen=AdresseOid \
        --date "$due" >/dev/null
    "$kmdta" db export "$work/collected/demo.kdb" KMDTA_Lastschriften --format json >"$work/collected.json"
    collected=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$work/collected.json")

    echo "Büro: zwei Einzüge derselben Tabelle gleichzeitig, $office_tries Versuche ..."
    for ((i = 1; i <= office_tries; i++)); do
        rm -rf "$work/run"; cp -a "$work/template" "$work/run"
        "$kmdta" db delete "$work/run/demo.kdb" KMDTA_Lastschriften --all >/dev/null
        collect_invoices >/dev/null 2>&1 & a=$!
        collect_invoices >/dev/null 2>&1 & b=$!
        sa=0; sb=0
        wait "$a" || sa=$?
        wait "$b" || sb=$?
        [ "$sa" -eq 0 ] && [ "$sb" -eq 0 ] || echo "  [collect twice $i] a collect failed ($sa, $sb)" >&2
        record collect2 "$(list_check "collect twice $i" "$collected")"
    done

    echo "Büro: Einzug während eines Laufs, $office_tries Versuche ..."
    for ((i = 1; i <= office_tries; i++)); do
        rm -rf "$work/run"; cp -a "$work/collected" "$work/run"
        "$kmdta" sepa "$work/run/demo.kdb" --ui batch >/dev/null 2>&1 & a=$!
        sleep "$(awk -v d="$duration_ms" -v r="$RANDOM" 'BEGIN { printf "%.3f", d * r / 32768 / 1000 }')"
        collect_invoices >/dev/null 2>&1 || echo "  [collect during run $i] collect failed" >&2
        wait "$a" || true
        again
        record collectrun "$(check_original="$work/collected.json" check "collect during run $i")"
    done

    echo "Büro: Lauf über eine symbolische Verknüpfung neben einem über den echten Namen, $office_tries Versuche ..."
    for ((i = 1; i <= office_tries; i++)); do
        fresh
        ln -s demo.kdb "$work/run/kasse.kdb"
        "$kmdta" sepa "$work/run/demo.kdb" --ui batch >/dev/null 2>&1 & a=$!
        "$kmdta" sepa "$work/run/kasse.kdb" --ui batch >/dev/null 2>&1 & b=$!
        sa=0; sb=0
        wait "$a" || sa=$?
        wait "$b" || sb=$?
        if [ "$sa" -eq 0 ] && [ "$sb" -eq 0 ]; then
            echo "  [symlink $i] both runs ended with status 0" >&2
        fi
        again
        record symlink "$(check "symlink $i")"
    done
}
if [ -z "$server" ]; then
    office_cases
else
    echo "Büro: übersprungen (die Fälle kopieren und verknüpfen die Datenbankdatei)."
fi

echo
printf '%-50s %6s %6s %9s %7s %11s\n' "case" "tries" "lost" "repeated" "other" "overwritten"
failed=0
for s in kill twice writer full planted reimport collect2 collectrun symlink; do
    [ -n "${t_tries[$s]:-}" ] || continue
    case $s in
        kill) name="SIGKILL at a random moment, then a normal run" ;;
        twice) name="two runs at once, then a normal run" ;;
        writer) name="run while db property writes the database" ;;
        full) name="full exchange folder (checked before and after)" ;;
        planted) name="planted link during a run, then a normal run" ;;
        reimport) name="source re-imported, collected again" ;;
        collect2) name="two collects of one table at once" ;;
        collectrun) name="collect during a run, then a normal run" ;;
        symlink) name="run via symlink beside run via real name" ;;
    esac
    printf '%-50s %6d %6d %9d %7d %11d\n' "$name" "${t_tries[$s]}" "${t_lost[$s]}" \
        "${t_repeated[$s]}" "${t_other[$s]}" "${t_overwritten[$s]}"
    (( t_lost[$s] + t_repeated[$s] + t_other[$s] + t_overwritten[$s] == 0 )) || failed=1
done
exit $failed
