#!/usr/bin/env bash
# Makes the clinic's main PC the database server of every workstation (Debian 12, as root):
#   sudo bash scripts/clinic-server.sh 192.168.1.0/24
# Installs PostgreSQL, creates the role and the database qarn with a password (asked here, stored
# only as a scram-sha-256 hash), lets the server listen on the LAN, admits only the given subnet, and
# only over TLS. Running it again changes nothing but the password, when one is typed.
# QARN_PG_CLUSTER="15 main" picks another cluster of pg_lsclusters; QARN_PASSWORD gives the password
# without asking (for scripted installs).
set -euo pipefail

subnet=${1:-}
if ! [[ "$subnet" =~ ^[0-9]{1,3}(\.[0-9]{1,3}){3}/[0-9]{1,2}$ ]]; then
  echo "usage: $0 SUBNET   (the clinic's network, for example 192.168.1.0/24)" >&2
  exit 2
fi
[ "$(id -u)" -eq 0 ] || { echo "run as root (sudo)" >&2; exit 1; }
role=qarn
database=qarn

if ! dpkg-query -W -f='${Status}' postgresql 2>/dev/null | grep -q "install ok installed"; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq postgresql
fi

read -r version cluster <<<"${QARN_PG_CLUSTER:-$(pg_lsclusters -h | sort -V | tail -n 1 | cut -d' ' -f1,2)}"
[ -n "${cluster:-}" ] || { pg_createcluster "$version" main; cluster=main; }
config=/etc/postgresql/$version/$cluster
port=$(pg_conftool -s "$version" "$cluster" show port)

# The LAN, TLS and password hashes that a stolen pg_authid does not give away. The certificate is
# the server's own, made once; a clinic with a certificate of its own puts it in its place.
if [ ! -f "$config/qarn-server.crt" ]; then
  openssl req -new -x509 -days 3650 -nodes -subj "/CN=$(hostname)" \
    -keyout "$config/qarn-server.key" -out "$config/qarn-server.crt" 2>/dev/null
  chown postgres: "$config/qarn-server.key" "$config/qarn-server.crt"
  chmod 600 "$config/qarn-server.key"
fi
cat >"$config/conf.d/qarn.conf" <<CONF
listen_addresses = '*'
ssl = on
ssl_cert_file = '$config/qarn-server.crt'
ssl_key_file = '$config/qarn-server.key'
password_encryption = 'scram-sha-256'
CONF

# Only the clinic's subnet, only over TLS, only this role. Its own databases, not only qarn: a restore
# loads the backup into a fresh database beside it and swaps them from the maintenance database postgres.
hba_line="hostssl all $role $subnet scram-sha-256"
grep -qxF "$hba_line" "$config/pg_hba.conf" || echo "$hba_line" >>"$config/pg_hba.conf"

pg_ctlcluster "$version" "$cluster" restart || pg_ctlcluster "$version" "$cluster" start

password=${QARN_PASSWORD:-}
if [ -z "$password" ]; then
  read -r -s -p "Password for the workstations (role $role): " password; echo
  read -r -s -p "Once more: " again; echo
  [ "$password" = "$again" ] || { echo "the passwords differ" >&2; exit 1; }
fi
[ -n "$password" ] || { echo "an empty password is not allowed" >&2; exit 1; }

# The password reaches psql through its environment, never on a command line or in a file.
export QARN_NEW_PASSWORD="$password"
runuser -u postgres -- psql -X -q -v ON_ERROR_STOP=1 -p "$port" -d postgres <<'SQL'
\getenv new_password QARN_NEW_PASSWORD
SET password_encryption = 'scram-sha-256';
SELECT format('CREATE ROLE %I LOGIN', 'qarn') WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'qarn') \gexec
ALTER ROLE qarn PASSWORD :'new_password';
-- A restore loads the backup into a fresh database beside the clinic's before swapping it in.
ALTER ROLE qarn CREATEDB;
SELECT format('CREATE DATABASE %I OWNER %I ENCODING %L TEMPLATE template0', 'qarn', 'qarn', 'UTF8')
  WHERE NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = 'qarn') \gexec
SQL
unset QARN_NEW_PASSWORD

address=$(hostname -I 2>/dev/null | tr ' ' '\n' | grep -m1 -E '^[0-9]+\.' || hostname)
cat <<DONE
The server is ready: database $database, role $role, port $port, subnet $subnet, TLS on.
On each workstation, in 资源数据/qarn_setting.ini:
  [数据库]
  存储位置=服务器
  [服务器]
  地址=$address
  端口=$port
  加密=require
and, so that the program does not ask, the password in ~/.pgpass (chmod 600), for every database
of the role (a restore also reaches the maintenance database and a fresh one):
  $address:$port:*:$role:<password>
DONE
