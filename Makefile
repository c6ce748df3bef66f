# The two commands of the README:
#   make run    install what is missing, build, start the application
#   make test   install what is missing, build, run every test
BUILD ?= build
PRESET ?= dev
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-asan bench fuzz clean

all: build

deps:
	@./scripts/deps.sh

configure: deps
	@cmake --preset $(PRESET) -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./scripts/run.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-asan:
	@$(MAKE) test BUILD=build-asan PRESET=asan

bench: build
	@./scripts/deps.sh bench
	@./bench/run_all.sh $(BUILD)

# Fuzzes the MXF header reader for FUZZ_SECONDS (clang-16, libFuzzer, ASan, UBSan).
FUZZ_SECONDS ?= 600
fuzz:
	@./scripts/deps.sh fuzz
	@./tests/fuzz/build.sh build-fuzz run $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-asan
