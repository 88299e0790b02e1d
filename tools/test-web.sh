#!/bin/sh
# Runs the web app's end-to-end tests against build/web (make web first): the Chromium tests
# (playwright-core: the app, and its settings record across tabs), the tests of its server, its
# bundler and its sound layer, the page's own Vorbis decoder against the audio index and on damaged
# files (node), then the scenarios in every engine: Chromium, Firefox ESR and WebKit
# (engines.test.mjs; WebKit needs a display, so they run under xvfb-run when there is none).
# Installs the tests' npm packages (pinned by package-lock.json) when missing.
set -eu
cd "$(dirname "$0")/../app/web/test"
[ -d node_modules/playwright-core ] && [ -d node_modules/puppeteer-core ] && [ -d node_modules/selenium-webdriver ] ||
    npm ci --no-audit --no-fund
node --test e2e.test.mjs settings.test.mjs store.test.mjs serve.test.mjs bundle.test.mjs audio.test.mjs paint.test.mjs
node --test vorbis-lengths.mjs vorbis-damaged.mjs

display() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    else
        "$@"
    fi
}
LL_ENGINES=chromium,firefox node --test engines.test.mjs
LL_ENGINES=webkit display node --test engines.test.mjs
