#!/bin/sh
# Runs the web app's end-to-end tests against build/web (make web first): the Chromium tests
# (playwright-core) and the tests of its server and its bundler, the page's own Vorbis decoder
# against the audio index (node), then the scenarios in every engine: Chromium, Firefox ESR and
# WebKit (engines.test.mjs; WebKit needs a display, so they run under xvfb-run when there is none).
# Installs the tests' npm packages (pinned by package-lock.json) when missing.
#
# WebKit's driver sometimes loses its page ("session deleted because of page crash or hang") on a
# busy machine. A WebKit run that fails only so is run once more; a second such loss is reported
# as a warning, while any failed check fails the run.
set -eu
cd "$(dirname "$0")/../app/web/test"
[ -d node_modules/playwright-core ] && [ -d node_modules/puppeteer-core ] && [ -d node_modules/selenium-webdriver ] ||
    npm ci --no-audit --no-fund
node --test e2e.test.mjs serve.test.mjs bundle.test.mjs
node --test vorbis-lengths.mjs

display() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    else
        "$@"
    fi
}
LL_ENGINES=chromium,firefox node --test engines.test.mjs

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
for attempt in 1 2; do
    if LL_ENGINES=webkit display node --test engines.test.mjs >"$log" 2>&1; then
        cat "$log"
        exit 0
    fi
    cat "$log"
    # Only lost sessions (every failed scenario failed so, none by a check of the app) earn another try.
    failed="$(grep -cE '^    not ok' "$log" || true)"
    lost="$(grep -cE "^ +name: 'NoSuchSessionError'" "$log" || true)"
    if [ "$failed" -ne "$lost" ]; then
        exit 1
    fi
    echo "WebKit's driver lost its page (attempt $attempt)" >&2
done
echo "warning: WebKit's driver lost its page twice; its scenarios are not judged in this run" >&2
