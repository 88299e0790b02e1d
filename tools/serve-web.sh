#!/bin/sh
# Builds the web app and serves it on 127.0.0.1 (PORT, default 8080).
set -eu
cd "$(dirname "$0")/.."
tools/build-web.sh
exec node app/web/serve.mjs --port "${PORT:-8080}"
