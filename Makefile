# vitrine: `make run` starts the program, `make test` builds and runs every test.
# `make build` builds the programs alone; `make test-build` the test programs besides,
# for ctest in the build folder.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The Debian packages that building the program needs, and those that its tests, the
# Debian package and the benchmarks need besides.
BUILD_PACKAGES := g++ cmake make pkg-config libncurses-dev libcli11-dev nlohmann-json3-dev libxlsxwriter-dev \
  libcairo2-dev libpango1.0-dev fonts-dejavu-core
TEST_PACKAGES := libgtest-dev tmux clang libclang-rt-dev dpkg-dev lintian groff-base python3-openpyxl poppler-utils strace \
  chromium-headless-shell nodejs
# The labels' QR codes are made with libqrencode, and read back in the tests with zbarimg.
BUILD_PACKAGES += libqrencode-dev
TEST_PACKAGES += zbar-tools
# The web page's browser test drives Debian's Chromium with playwright-core, whose own
# browser download stays off, and checks it with axe-core: both from npm, into NPM_TOOLS.
NPM_TOOLS ?= .npm-tools
NPM_PACKAGES := playwright-core@1 axe-core@4
PACKAGE_PACKAGES := dpkg-dev
BENCH_PACKAGES := libbenchmark-dev python3 chromium-headless-shell nodejs
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300

.PHONY: all deps test-deps configure build run test-configure test-build test test-main test-asan fuzz-build \
  fuzz test-fuzz clean

all: build

# Installs the Debian packages given, when any is missing: with apt-get as root, with
# sudo where there is one, else it stops with the command to run.
define install_missing
	@command -v dpkg >/dev/null 2>&1 || exit 0; \
	missing=""; for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	  elif command -v sudo >/dev/null 2>&1; then sudo apt-get update -q && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	  else echo "vitrine: missing packages; run as root: apt-get install -y$$missing" >&2; exit 1; fi; \
	fi
endef

deps:
	$(call install_missing,$(BUILD_PACKAGES))

test-deps:
	$(call install_missing,$(BUILD_PACKAGES) $(TEST_PACKAGES))
	$(MAKE) --no-print-directory npm-tools

# The npm packages of the browser test and benchmark, once.
.PHONY: npm-tools
npm-tools:
	$(if $(shell command -v npm),,$(call install_missing,npm))
	@[ -f $(NPM_TOOLS)/node_modules/playwright-core/package.json ] && [ -f $(NPM_TOOLS)/node_modules/axe-core/axe.min.js ] || \
	  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --prefix $(NPM_TOOLS) --no-save --no-package-lock --no-audit --no-fund \
	    $(NPM_PACKAGES)

# The build folder keeps the CMAKE_FLAGS it was configured with in cmake-flags; other
# flags configure it again from a new cache, so that a flag left out is also undone.
FLAGS_FILE = $(BUILD)/cmake-flags
ifneq ($(file <$(FLAGS_FILE)),$(CMAKE_FLAGS))
$(BUILD)/CMakeCache.txt: FORCE
endif
$(BUILD)/CMakeCache.txt: | deps
	rm -f $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	printf '%s\n' '$(subst ','\'',$(CMAKE_FLAGS))' >$(FLAGS_FILE)

.PHONY: FORCE
FORCE:

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/vitrine

# A build folder for the tests is configured to require them: where CMake finds no
# GoogleTest its configure fails and names the package, where a plain build goes on.
define require_tests
	@grep -qx 'VITRINE_REQUIRE_TESTS:BOOL=ON' $(1)/CMakeCache.txt || cmake -S . -B $(1) -DVITRINE_REQUIRE_TESTS=ON
endef

# The build folder configured with its tests.
test-configure: test-deps configure
	$(call require_tests,$(BUILD))

# The programs and the test programs.
test-build: test-configure
	cmake --build $(BUILD) -j $(JOBS) --target all test_programs

# Every suite runs, even after one has failed, each with its output kept in a log under
# TEST_LOGS; the summary then gives each suite's count again, the sum over all of
# them and the status of the whole (tests/build/summary.sh).
TEST_LOGS ?= $(BUILD)/test-logs
TEST_SUITES := 1-tests:test-main 2-sanitizer:test-asan 3-fuzz:test-fuzz
test: test-configure
	@echo "make test: builds the test programs besides the programs (minutes the first time), then runs"
	@echo "  the unit and end-to-end tests, the unit tests under the sanitizers and the fuzzers; logs in $(TEST_LOGS)"
	@rm -rf $(TEST_LOGS) && mkdir -p $(TEST_LOGS)
	@for suite in $(TEST_SUITES); do \
	  log=$(TEST_LOGS)/$${suite%%:*}; \
	  { $(MAKE) --no-print-directory $${suite#*:}; echo $$? >$$log.status; } 2>&1 | tee $$log.log; \
	done
	@echo; sh tests/build/summary.sh $(TEST_LOGS)

# The unit tests, the terminal scenarios and the checks of the build, the package and
# the documents.
test-main: test-build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The unit suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
$(ASAN_BUILD)/CMakeCache.txt: | test-deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVITRINE_SANITIZE=ON

test-asan: test-deps $(ASAN_BUILD)/CMakeCache.txt
	$(call require_tests,$(ASAN_BUILD))
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target all test_programs
	cd $(ASAN_BUILD) && ctest -L unit --output-on-failure --no-tests=error -j $(JOBS)

# The fuzz targets (tests/fuzz), a clang build of their own.
$(FUZZ_BUILD)/CMakeCache.txt: | test-deps
	CXX=clang++ cmake -S tests/fuzz -B $(FUZZ_BUILD)

fuzz-build: test-deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS, from its seed corpus and what earlier runs found.
fuzz: fuzz-build
	cd $(FUZZ_BUILD) && VITRINE_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest -L fuzz --output-on-failure -j $(JOBS) --timeout $$(( $(FUZZ_SECONDS) + 300 ))

# The short run of make test: 20 seconds for each target.
test-fuzz: fuzz-build
	cd $(FUZZ_BUILD) && VITRINE_FUZZ_SECONDS=20 ctest -L fuzz --output-on-failure -j $(JOBS) --timeout 600

# Every build folder that the targets here make.
clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)

# Installs the stripped program, its man page, the bash completion and the documents
# under PREFIX (DESTDIR for staging); uninstall removes what the installs from $(BUILD)
# put there, with the folders they made. package builds the Debian package into $(BUILD).
PREFIX ?= /usr/local
.PHONY: install uninstall package
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --strip --prefix "$(PREFIX)"

uninstall:
	cmake -DBUILD_DIR="$(BUILD)" -P cmake/uninstall.cmake

package: build
	$(call install_missing,$(PACKAGE_PACKAGES))
	cd $(BUILD) && cpack -G DEB

# Benchmarks (not part of make test): a Release build with the benchmarks in its own
# folder, then the pty benchmark against a bare ncurses program and the inner work, and
# the web page of 999 pieces in the browser.
BENCH_BUILD ?= build-bench
.PHONY: bench
bench:
	$(call install_missing,$(BUILD_PACKAGES) $(BENCH_PACKAGES))
	$(MAKE) --no-print-directory npm-tools
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVITRINE_BENCH=ON -DVITRINE_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@status=0; \
	python3 bench/pty_bench.py $(BENCH_BUILD)/vitrine $(BENCH_BUILD)/bench/bare || status=1; \
	$(BENCH_BUILD)/bench/inner_bench || status=1; \
	node bench/page_browser_bench.mjs $(BENCH_BUILD)/vitrine $(NPM_TOOLS) || status=1; \
	exit $$status
