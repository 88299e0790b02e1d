#!/bin/sh
# Runs the web app's end-to-end tests in headless Chromium against build/web (make web first), and
# the tests of its server and its bundler.
# Installs the test's one npm package (playwright-core, pinned by package-lock.json) when missing.
set -eu
cd "$(dirname "$0")/../app/web/test"
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
exec node --test e2e.test.mjs serve.test.mjs bundle.test.mjs
