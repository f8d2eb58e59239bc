#!/usr/bin/env bash
# Starts the local PostgreSQL 15 cluster and makes the role and database the storage
# tests use. Prints the connection string to export as VELMORA_TEST_PG.
set -euo pipefail
RUN=""
if [ "$(id -u)" -eq 0 ]; then RUN="runuser -u postgres --"; else RUN="sudo -u postgres"; fi
if ! pg_lsclusters -h 2>/dev/null | grep -q '^15 *main'; then
  ${SUDO:-} pg_createcluster 15 main >/dev/null
fi
pg_ctlcluster 15 main start 2>/dev/null || true
for i in $(seq 1 30); do
  $RUN pg_isready -q -h 127.0.0.1 -p 5432 && break
  sleep 0.5
done
$RUN psql -q -v ON_ERROR_STOP=1 -d postgres >/dev/null <<'SQL'
DO $$ BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'velmora') THEN
    CREATE ROLE velmora LOGIN PASSWORD 'velmora' CREATEDB;
  END IF;
END $$;
SQL
if ! $RUN psql -tAq -d postgres -c "SELECT 1 FROM pg_database WHERE datname='velmora_test'" | grep -q 1; then
  $RUN createdb -O velmora velmora_test
fi
echo "Driver=PostgreSQL;Server=127.0.0.1;Port=5432;Database=velmora_test;Uid=velmora;Pwd=velmora"
