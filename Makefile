# Thin wrappers over the CMake presets. Every target first checks the Debian packages it needs.

JOBS ?= 4
FUZZ_SECONDS ?= 60
RELEASE := build/release
TOUR := simulate --script content/scripts/tour.txt --pretty

.PHONY: all deps build run tour check test native-test sanitize bench fuzz contact-sheets clean web serve web-test \
	format format-check tidy lint

all: build

deps:
	@tools/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# The app: builds the web app and serves it on 127.0.0.1 (the address is printed). Open it in a
# browser, or on a phone or tablet through a tunnel such as `adb reverse tcp:8080 tcp:8080`.
run: serve

# The tour: every lesson in turn from the menu, a close-up and a sing-along in each.
tour: build
	$(RELEASE)/littlelessons $(TOUR)

# One PNG per scene in build/contact-sheets/: the menu at rest and loading, each lesson at rest, in
# close-ups and mid-song.
contact-sheets: build
	tools/contact-sheet --cli $(RELEASE)/littlelessons --out build/contact-sheets

# Names every fault of the bundled scene files.
check: build
	$(RELEASE)/littlelessons check

# Every test: the native ones, then the web app's.
test: native-test web-test

native-test: build
	ctest --preset release -j $(JOBS)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails them.
sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

bench: build
	@if [ -x $(RELEASE)/llbench ]; then $(RELEASE)/llbench; else echo "no benchmarks in bench/"; fi

fuzz: deps
	@if [ -f fuzz/run.sh ]; then bash fuzz/run.sh $(FUZZ_SECONDS); else echo "no fuzz targets yet (fuzz/run.sh)"; fi

# The web app, assembled in build/web (emscripten).
web:
	@tools/install-deps.sh web
	JOBS=$(JOBS) tools/build-web.sh

# Builds the web app and serves it on http://127.0.0.1:$(PORT)/.
PORT ?= 8080
serve: web
	node app/web/serve.mjs --port $(PORT)

# The web app's tests: the simulator compiled to WebAssembly gives the native trace byte for
# byte, and the app runs end to end in headless Chromium.
web-test: build web
	@tools/install-deps.sh web-test
	tools/compare-traces.sh
	tools/test-web.sh

# Formats every C and C++ source in place (.clang-format); format-check fails on any difference.
format: deps
	tools/lint.sh format

format-check: deps
	tools/lint.sh format-check

# clang-tidy (.clang-tidy) over src/ and app/, from the release build's compile_commands.json; any
# finding fails it. LINT_JOBS=N sets how many run at once (default 2).
tidy: build
	tools/lint.sh tidy

# Both: what CI runs.
lint: format-check tidy

clean:
	rm -rf build
