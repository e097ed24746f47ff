# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
WEB_DIR ?= build-web
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

.PHONY: run test build build-asan build-fuzz fuzz-smoke issue web deps-build deps-test deps-web clean

run: deps-build build
	cd issue && ../$(BUILD_DIR)/kesh

test: deps-test build build-asan build-fuzz web
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j$(JOBS)
	$(MAKE) --no-print-directory fuzz-smoke

deps-build:
	@scripts/setup-deps build

deps-test:
	@scripts/setup-deps test

deps-web:
	@scripts/setup-deps web

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD_DIR) -j$(JOBS)

build-asan:
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DKESH_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(ASAN_DIR) -j$(JOBS)

build-fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESH_SANITIZE=ON -DKESH_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target pager_fuzz

# The browser build into web/, with emscripten; the generators come from the native build.
web: deps-web build
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DKESH_NATIVE_TOOLS_DIR=$(abspath $(BUILD_DIR))/tools >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_DIR) -j$(JOBS)

fuzz-smoke:
	scripts/fuzz-smoke $(FUZZ_DIR) $(FUZZ_SECONDS)

# Rebuilds the shipped article files from their sources in issue/source.
issue: build
	$(BUILD_DIR)/tools/article_tool issue/source issue

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(WEB_DIR) web
