# vitrine: `make run` starts the program, `make test` builds and runs every test.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# What the build needs, and what the tests need besides (GTest, tmux for the terminal
# scenarios, clang and its runtime for the fuzzers).
BUILD_PACKAGES := g++ cmake make libncurses-dev
TEST_PACKAGES := libgtest-dev tmux clang libclang-rt-dev
DEB_PACKAGES ?= $(BUILD_PACKAGES)
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300

.PHONY: all deps test-deps configure build run test test-asan fuzz-build fuzz test-fuzz clean

all: build

# Installs the Debian packages the build needs, when any is missing: with apt-get as
# root, with sudo where there is one, else it stops with the command to run.
deps:
	@command -v dpkg >/dev/null 2>&1 || exit 0; \
	missing=""; for p in $(DEB_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	  elif command -v sudo >/dev/null 2>&1; then sudo apt-get update -q && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	  else echo "vitrine: missing packages; run as root: apt-get install -y$$missing" >&2; exit 1; fi; \
	fi

test-deps:
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(BUILD_PACKAGES) $(TEST_PACKAGES)"

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/vitrine

# The build again after the test tools are in: it finds GTest and adds the tests.
test: test-deps configure
	cmake -S . -B $(BUILD) > /dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-fuzz

# The unit suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
$(ASAN_BUILD)/CMakeCache.txt: | test-deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVITRINE_SANITIZE=ON

test-asan: test-deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest -L unit --output-on-failure -j $(JOBS)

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

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# Installs the program and its man page under PREFIX (DESTDIR for staging), and builds
# the Debian package into $(BUILD).
PREFIX ?= /usr/local
.PHONY: install package
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	cd $(BUILD) && cpack -G DEB

# Benchmarks (not part of make test): a Release build with the benchmarks in its own
# folder, then the pty benchmark against a bare ncurses program and the inner work.
BENCH_BUILD ?= build-bench
.PHONY: bench
bench:
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(BUILD_PACKAGES) libbenchmark-dev python3"
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVITRINE_BENCH=ON -DVITRINE_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@status=0; \
	python3 bench/pty_bench.py $(BENCH_BUILD)/vitrine $(BENCH_BUILD)/bench/bare || status=1; \
	$(BENCH_BUILD)/bench/inner_bench || status=1; \
	exit $$status
