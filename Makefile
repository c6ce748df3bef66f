# The two commands of the README:
#   make run    install what is missing, build, start the application
#   make test   install what is missing, build, run every test
BUILD ?= build
PRESET ?= dev
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps deps-build configure build run test test-asan bench fuzz crash-soak install package clean

all: build

deps:
	@./scripts/deps.sh

# What install and package need, without the test tools; nothing is fetched when all is there.
deps-build:
	@./scripts/deps.sh build

configure: deps
	@cmake --preset $(PRESET) -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Builds the two programs only; the tests and benchmarks are built by `make test` and `make bench`.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target application
	@./scripts/run.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-asan:
	@$(MAKE) test BUILD=build-asan PRESET=asan

bench: build
	@./scripts/deps.sh bench
	@./bench/run_all.sh $(BUILD)

# Fuzzes the four readers (MXF header, RegXML interpretation, rollback file, convention) side by
# side for FUZZ_SECONDS each, FUZZ_JOBS processes per reader (clang-16, libFuzzer, ASan, UBSan).
FUZZ_SECONDS ?= 600
fuzz:
	@./scripts/deps.sh fuzz
	@./tests/fuzz/build.sh build-fuzz run $(FUZZ_SECONDS)

# 50 kills of a 2,000-file rename, 50 of the undo of such runs and 20 of a copy run, each checked
# and then undone by one undo (slow; a short version runs in make test as test_crash).
crash-soak: build
	@python3 tests/crash_soak/soak.py --cli $(BUILD)/vesk-cli

# Installs vesk and vesk-cli with their private library, the desktop entry, metainfo, icons,
# manual pages and shell completion under PREFIX.
PREFIX ?= /usr/local
install: deps-build
	@cmake --preset release -B build-release -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DVESK_BUILD_TESTS=OFF >/dev/null
	@cmake --build build-release -j $(JOBS)
	@cmake --install build-release

# The .debs of the release build (build-release/vesk_VERSION_ARCH.deb and vesk-cli_…), dated by the
# last commit (SOURCE_DATE_EPOCH) so that two builds of one commit give the same bytes.
package: deps-build
	@cmake --preset release -B build-release -DVESK_BUILD_TESTS=OFF >/dev/null
	@cmake --build build-release -j $(JOBS)
	@cd build-release && SOURCE_DATE_EPOCH=$${SOURCE_DATE_EPOCH:-$$(git log -1 --format=%ct 2>/dev/null || echo 0)} cpack -G DEB

clean:
	rm -rf $(BUILD) build-asan
