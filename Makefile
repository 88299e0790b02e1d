# Thin wrappers over the CMake presets. Every target first checks the Debian packages it needs.

JOBS ?= 4
FUZZ_SECONDS ?= 60
RELEASE := build/release
DEMO := simulate --start Demo --script content/scripts/demo.txt --pretty

.PHONY: all deps build run check test sanitize bench fuzz clean web serve web-test

all: build

deps:
	@tools/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# Plays the bundled demo scene with its script and prints the timeline.
run: build
	$(RELEASE)/littlelessons $(DEMO)

# Names every fault of the bundled scene files.
check: build
	$(RELEASE)/littlelessons check

test: build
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

clean:
	rm -rf build
