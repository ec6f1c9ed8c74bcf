# A thin front over CMake. `make run` and `make test` work on a fresh Debian or Ubuntu machine.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
SANITIZE_BUILD ?= build-sanitize

.PHONY: deps configure build run test sanitize-build bench demo clean

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/pixane

# The suite runs twice: built with AddressSanitizer and UndefinedBehaviorSanitizer (any report
# fails the run; the real-window tests are left to the plain build), then plainly, last, so that
# ctest's closing summary is the plain run's. The engine tests (pixsheet's atlas in Phaser) take
# their packages from tests/web.
test: build sanitize-build tests/web/node_modules/.package-lock.json
	@cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) -LE window
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-web

sanitize-build: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXANE_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@$(BUILD)/bench/pc_bench
	@bench/headless/headless_bench.sh $(BUILD)
	@bench/window/window_bench.sh $(BUILD)

demo: build
	@cd $(BUILD)/samples && ../anim && ../num

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD) $(WEB_BUILD)

# The documentation's screenshots, remade by scripts; installing (PREFIX=/usr/local unless
# given), the programs stripped of their debugging information as the package has them; the
# Debian package, in $(BUILD)/package.
PREFIX ?= /usr/local
.PHONY: docs install package

docs: build
	@cmake --build $(BUILD) -j $(JOBS) --target docs

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX) --strip

package: build
	@cd $(BUILD) && cpack

# libFuzzer on every reader of outside input for FUZZ_SECONDS each: clang with AddressSanitizer
# and UndefinedBehaviorSanitizer, seeded with files the editor saved. What the fuzzers learn is
# kept in $(FUZZ_BUILD)/fuzz-corpus/NAME, what they find in $(FUZZ_BUILD)/fuzz-findings, and the
# whole log of each in $(FUZZ_BUILD)/fuzz-NAME.log.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= script map load anim_std num_std tiled_map

.PHONY: fuzz
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DPIXANE_SANITIZE=ON -DPIXANE_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@failed=0; root=$(CURDIR)/$(FUZZ_BUILD); mkdir -p $$root/fuzz-findings; \
	for t in $(FUZZ_TARGETS); do \
		case $$t in anim_std|num_std) seeds=std;; tiled_map) seeds=tiled;; *) seeds=$$t;; esac; \
		mkdir -p $$root/fuzz-corpus/$$t; \
		echo "fuzz_$$t, $(FUZZ_SECONDS) s:"; \
		if $$root/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			-artifact_prefix=$$root/fuzz-findings/$$t- $$root/fuzz-corpus/$$t \
			$$root/tests/fuzz/corpus/$$seeds > $$root/fuzz-$$t.log 2>&1; then \
			grep -E '^stat::(number_of_executed_units|new_units_added)' $$root/fuzz-$$t.log; \
		else \
			failed=1; grep -E 'runtime error|ERROR|SUMMARY|fuzz property|Test unit written' $$root/fuzz-$$t.log; \
		fi; \
	done; exit $$failed

# The programs in the browser: emscripten from the distribution, its own build directory, the
# site in $(WEB_BUILD)/site. `make serve-web` serves it on the loopback.
WEB_BUILD ?= build-web
WEB_PORT ?= 8017
# The node that runs the programs built for node and the browser tests: the one on the PATH
# (the distribution's, which the set-up installs, when there is none yet).
NODE ?= $(or $(shell command -v node),/usr/bin/node)
.PHONY: web serve-web test-web bench-web

# The native build draws the page's icon, as it draws the desktop's.
web: build common/host_web/node_modules/.package-lock.json
	@export NODE_PATH=/usr/share/nodejs; \
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_CROSSCOMPILING_EMULATOR=$(NODE) -DPIXANE_NODE=$(NODE) -DPIXANE_NATIVE_BUILD=$(CURDIR)/$(BUILD) >/dev/null && \
	cmake --build $(WEB_BUILD) -j $(JOBS)

# The packages the page imports (IndexedDB, ZIP), as the lockfile pins them; the build copies
# their browser modules into the site.
common/host_web/node_modules/.package-lock.json: common/host_web/package-lock.json
	@command -v npm >/dev/null || { echo "npm not found: the page needs node's npm to install its packages" >&2; exit 1; }
	@cd common/host_web && npm ci --no-audit --no-fund --loglevel=error

# The browser tools the tests drive Chromium with, as the lockfile pins them.
tests/web/node_modules/.package-lock.json: tests/web/package-lock.json
	@command -v npm >/dev/null || { echo "npm not found: the browser tests need node's npm to install their packages" >&2; exit 1; }
	@cd tests/web && npm ci --no-audit --no-fund --loglevel=error

# The browser build against the native one, and the page in headless Chromium.
test-web: build web tests/web/node_modules/.package-lock.json
	@cd $(WEB_BUILD) && ctest --output-on-failure -L web

# The page's figures in headless Chromium: size, first picture, CPU at rest, retrace pace, num's count.
bench-web: web tests/web/node_modules/.package-lock.json
	@$(NODE) bench/web/web_bench.mjs $(WEB_BUILD)

serve-web: web
	@echo "pixane in the browser: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/site
