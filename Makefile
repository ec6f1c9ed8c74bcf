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
# ctest's closing summary is the plain run's.
test: build sanitize-build
	@cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) -LE window
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize-build: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXANE_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@$(BUILD)/bench/pc_bench
	@bench/window/window_bench.sh $(BUILD)

demo: build
	@cd $(BUILD)/samples && ../anim && ../num

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD)

# The documentation's screenshots, remade by scripts; installing (PREFIX=/usr/local unless
# given); the Debian package, in $(BUILD)/package.
PREFIX ?= /usr/local
.PHONY: docs install package

docs: build
	@cmake --build $(BUILD) -j $(JOBS) --target docs

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	@cd $(BUILD) && cpack
