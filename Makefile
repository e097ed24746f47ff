# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
WEB_DIR ?= build-web
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: run test build build-all build-asan build-fuzz fuzz-smoke format-check script-check issue web \
	install package publish deps-build deps-test deps-web deps-package clean

# Every build of the project's own code treats warnings as errors: gcc for the
# normal build, clang for the sanitizer and fuzzing builds.
STRICT = -DKESH_WERROR=ON

run: deps-build build
	cd issue && ../$(BUILD_DIR)/kesh

# The checks and tests run with a stand-in before each program on PATH that notes its
# name, and end by checking that scripts/setup-deps installs each program they called
# and each that the builds found (the builds themselves see the real PATH).
TOOL_SHIMS = $(abspath $(BUILD_DIR))/tool-shims
NOTED = PATH="$(TOOL_SHIMS):$$PATH"

test: deps-test
	scripts/check-tools shims $(TOOL_SHIMS)
	$(NOTED) $(MAKE) --no-print-directory format-check script-check
	$(MAKE) --no-print-directory build-all build-asan build-fuzz web
	$(NOTED) ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)
	$(NOTED) ctest --test-dir $(ASAN_DIR) --output-on-failure -j$(JOBS)
	$(NOTED) $(MAKE) --no-print-directory fuzz-smoke
	scripts/check-tools check $(TOOL_SHIMS) $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(WEB_DIR)

deps-build:
	@scripts/setup-deps build

deps-test:
	@scripts/setup-deps test

deps-web:
	@scripts/setup-deps web

deps-package:
	@scripts/setup-deps package

# Installs the reader and its modules (stripped, as the package has them), its issue,
# manual, desktop entry, icons and metadata under PREFIX (/usr/local unless given),
# inside DESTDIR when that is given.
install: build
	cmake --build $(BUILD_DIR) -j$(JOBS) --target kesh_install_files
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

# The Debian package of the same files, in $(BUILD_DIR)/packages.
package: deps-package build
	cmake --build $(BUILD_DIR) -j$(JOBS) --target kesh kesh_install_files
	cd $(BUILD_DIR) && cpack -G DEB

# What running needs: the reader and the generators of its tables.
build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(STRICT) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD_DIR) -j$(JOBS) --target kesh

# Everything: the reader, its tests, benchmarks and tools.
build-all: build
	cmake --build $(BUILD_DIR) -j$(JOBS)

build-asan:
	CXX=clang++ cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DKESH_SANITIZE=ON $(STRICT) \
	  $(CMAKE_FLAGS) >/dev/null
	cmake --build $(ASAN_DIR) -j$(JOBS)

build-fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESH_SANITIZE=ON \
	  -DKESH_FUZZ=ON $(STRICT) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target fuzzers

# The browser build into web/, with emscripten; the generators come from the native build.
web: deps-web build
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DKESH_NATIVE_TOOLS_DIR=$(abspath $(BUILD_DIR))/tools >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_DIR) -j$(JOBS)

# The page as a folder to publish: hashed names, pre-compressed files, caching rules for
# static hosts and nginx. `make publish OUT=DIR [ISSUE=DIR]` (the bundled issue by default).
publish: web
	@test -n "$(OUT)" || { echo "usage: make publish OUT=DIR [ISSUE=DIR]" >&2; exit 2; }
	scripts/publish $(WEB_DIR)/src/hosts/web/page-files.txt "$(OUT)" $(if $(ISSUE),"$(ISSUE)")

# Every C++ file of the project as clang-format would write it, no include that
# leaves its folder, and no outside text quoted raw in a message.
format-check:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
	scripts/check-includes
	scripts/check-messages

# Every script of the page, its tests and benchmarks as Prettier would write it, and
# clean by ESLint's rules (tests/web/eslint.config.mjs); both come from tests/web's
# lock file.
SCRIPT_TOOLS = tests/web/node_modules/.bin
script-check: deps-web
	git ls-files -z '*.js' '*.mjs' | xargs -0 $(SCRIPT_TOOLS)/prettier --check --log-level=warn
	git ls-files -z '*.js' '*.mjs' | xargs -0 $(SCRIPT_TOOLS)/eslint --config tests/web/eslint.config.mjs

fuzz-smoke:
	scripts/fuzz-smoke $(FUZZ_DIR) $(FUZZ_SECONDS)

# Rebuilds the shipped article files from their sources in issue/source.
issue: build
	cmake --build $(BUILD_DIR) -j$(JOBS) --target article_tool
	$(BUILD_DIR)/tools/article_tool issue/source issue

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(WEB_DIR) web
