# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

.PHONY: run test build build-asan build-fuzz fuzz-smoke issue deps-build deps-test clean

run: deps-build build
	cd issue && ../$(BUILD_DIR)/kesh

test: deps-test build build-asan build-fuzz
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j$(JOBS)
	$(MAKE) --no-print-directory fuzz-smoke

deps-build:
	@scripts/setup-deps build

deps-test:
	@scripts/setup-deps test

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD_DIR) -j$(JOBS)

build-asan:
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DKESH_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(ASAN_DIR) -j$(JOBS)

build-fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESH_SANITIZE=ON -DKESH_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target pager_fuzz

fuzz-smoke:
	scripts/fuzz-smoke $(FUZZ_DIR) $(FUZZ_SECONDS)

# Rebuilds the shipped article files from their sources in issue/source.
issue: build
	$(BUILD_DIR)/tools/article_tool issue/source issue

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
