# Kinhold developer entry points. CMake does the real work; this file only
# picks build folders and runs things in the right order.
#
#   make            configure and build build/ (-> build/kinhold)
#   make play       install missing packages, build, run ./build/kinhold $(ARGS)
#   make test       install missing packages, then: the layout check, unit tests, sanitizer
#                   tests, a short monkey soak, content validation, a short fuzzing pass, and the
#                   web build played in headless Chromium and its program tests under node
#   make soak MINUTES=N  seeded random play under the sanitizers for N minutes (tools/monkey)
#   make web        build the game for phone browsers into build-web/ (kinhold.html, .js, .wasm, .data)
#   make play-web   build it and serve it on 127.0.0.1:$(WEB_PORT)
#   make web-test   build it, play it in headless Chromium with touch (tests/web) and run the program
#                   tests (tests/*.sh) against its node build
#   make bench      build and run every benchmark
#   make format     lay out the C++ in src/, tests/ and bench/ by .clang-format
#   make format-check  list the files whose layout differs from .clang-format; fails when any does
#   make clean      remove all build folders

SHELL := /bin/bash
.SHELLFLAGS := -eu -o pipefail -c
# Stages run one after another; each build uses every core by itself.
.NOTPARALLEL:

NPROC      := $(shell nproc 2>/dev/null || echo 2)
BUILD      := build
BUILD_ASAN := build-asan
BUILD_FUZZ := build-fuzz
BUILD_WEB  := build-web
WEB_PORT   ?= 8080
# scripts/setup-web builds the web build's libraries here once and reuses them.
WEB_CACHE  ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/kinhold-web
# emcc's tools need Debian's node modules, whichever node is first on PATH.
WEB_ENV    := NODE_PATH=/usr/share/nodejs KINHOLD_WEB_CACHE=$(WEB_CACHE)
FUZZ_TIME  ?= 20
ARGS       ?=
MINUTES    ?= 10
SEED       ?= $(shell date +%s)
CLANG_FORMAT ?= clang-format
# The C++ that .clang-format lays out (the fuzz corpus holds inputs, not code).
FORMAT_FILES = $(shell find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -not -path 'tests/fuzz/corpus/*' | sort)

# $(call configure,DIR,CMAKE ARGS,ENV): first configure picks Ninja when it is
# installed; later runs keep the folder's generator and reapply the options.
define configure
	@if [ -f $(1)/CMakeCache.txt ]; then \
	  cmake -S . -B $(1) --log-level=WARNING $(2); \
	else \
	  if command -v ninja >/dev/null 2>&1; then gen=Ninja; else gen="Unix Makefiles"; fi; \
	  echo "== configuring $(1) ($$gen)"; \
	  $(3) cmake -S . -B $(1) -G "$$gen" --log-level=WARNING $(2); \
	fi
endef

.PHONY: web play-web web-test web-libs all build play test unit-tests asan-tests soak soak-short asan-build validate fuzz fuzz-build bench format format-check setup clean

all: build

setup:
	@bash scripts/setup

build:
	$(call configure,$(BUILD),)
	cmake --build $(BUILD) -j$(NPROC)

play: setup build
	./$(BUILD)/kinhold $(ARGS)

test: setup format-check unit-tests asan-tests soak-short validate fuzz web-test
	@echo "== make test: every stage passed"

unit-tests: build
	@echo "== unit tests ($(BUILD))"
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -j$(NPROC)

asan-build:
	@echo "== sanitizer build ($(BUILD_ASAN))"
	$(call configure,$(BUILD_ASAN),-DKINHOLD_SANITIZE=ON)
	cmake --build $(BUILD_ASAN) -j$(NPROC)

asan-tests: asan-build
	cd $(BUILD_ASAN) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure --timeout 600 -j$(NPROC)

# The monkey plays from the splash with seeded random input under the sanitizer build; a failing
# seed keeps its script and logs in $(BUILD_ASAN)/monkey/ and replays with --seed N --runs 1.
soak-short: asan-build
	@echo "== short soak: 12 seeds of 15 game minutes"
	python3 tools/monkey --binary $(BUILD_ASAN)/kinhold --runs 12 --seconds 900 --seed 1 --jobs $(NPROC)

soak: asan-build
	@echo "== soak for $(MINUTES) minutes from seed $(SEED)"
	python3 tools/monkey --binary $(BUILD_ASAN)/kinhold --minutes $(MINUTES) --seconds 600 --seed $(SEED) --jobs $(NPROC)

validate: build
	@if [ ! -f src/app/main.cpp ]; then echo "== no kinhold program yet; skipping content validation"; exit 0; fi; \
	echo "== validating shipped content"; \
	./$(BUILD)/kinhold validate content

# Each tests/fuzz/fuzz_NAME.cpp runs for $(FUZZ_TIME)s (tests/fuzz/run.sh: seeds, dictionary,
# artifacts), as many at once as there are cores.
fuzz:
	@shopt -s nullglob; srcs=(tests/fuzz/fuzz_*.cpp); \
	if [ $${#srcs[@]} -eq 0 ]; then echo "== no fuzz targets in tests/fuzz/; skipping fuzzing"; exit 0; fi; \
	echo "== fuzz build ($(BUILD_FUZZ))"; \
	$(MAKE) --no-print-directory fuzz-build; \
	echo "== fuzzing $${#srcs[@]} targets for $(FUZZ_TIME)s each, $(NPROC) at a time"; \
	for src in "$${srcs[@]}"; do stem=$$(basename "$$src" .cpp); echo "$${stem#fuzz_}"; done | \
	  xargs -P $(NPROC) -I{} tests/fuzz/run.sh {} $(BUILD_FUZZ) $(FUZZ_TIME)

fuzz-build:
	$(call configure,$(BUILD_FUZZ),-DKINHOLD_FUZZ=ON,CXX=clang++)
	cmake --build $(BUILD_FUZZ) -j$(NPROC) --target fuzz

bench: build
	@shopt -s nullglob; srcs=(bench/*.cpp); \
	if [ $${#srcs[@]} -eq 0 ]; then echo "== no benchmarks in bench/"; exit 0; fi; \
	for src in "$${srcs[@]}"; do \
	  stem=$$(basename "$$src" .cpp); b=$(BUILD)/bench/bench_$${stem#bench_}; echo "== $$b"; "$$b"; \
	done

web-libs: setup
	@$(WEB_ENV) KINHOLD_JOBS=$(NPROC) bash scripts/setup-web >/dev/null

web: web-libs
	@if [ ! -f $(BUILD_WEB)/CMakeCache.txt ]; then echo "== configuring $(BUILD_WEB) (emscripten)"; \
	  $(WEB_ENV) emcmake cmake -S . -B $(BUILD_WEB) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DKINHOLD_WEB_PREFIX=$(WEB_CACHE)/prefix --log-level=WARNING >/dev/null; fi
	$(WEB_ENV) cmake --build $(BUILD_WEB) -j$(NPROC)

play-web: web
	@echo "== Kinhold on http://127.0.0.1:$(WEB_PORT)/kinhold.html (Ctrl-C stops it)"
	cd $(BUILD_WEB) && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# The page in Debian's Chromium, headless, with touch: menu, level 0, a drag, a save kept over a reload;
# then every program test that needs no window, against the same objects linked for node.
web-test: web
	@echo "== web test (headless Chromium)"
	cd tests/web && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --silent; }
	node tests/web/play.mjs $(BUILD_WEB)
	@echo "== program tests against the node build ($(BUILD_WEB)/kinhold-node)"
	$(WEB_ENV) bash tests/web/run-script-tests.sh $(BUILD_WEB) . $(NPROC)

format:
	@command -v $(CLANG_FORMAT) >/dev/null 2>&1 || { echo "== $(CLANG_FORMAT) not found (Debian: apt-get install clang-format)"; exit 1; }
	@echo "== formatting $(words $(FORMAT_FILES)) files with $$($(CLANG_FORMAT) --version)"
	@printf '%s\n' $(FORMAT_FILES) | xargs -P $(NPROC) -n 16 $(CLANG_FORMAT) -i

format-check:
	@command -v $(CLANG_FORMAT) >/dev/null 2>&1 || { echo "== $(CLANG_FORMAT) not found (Debian: apt-get install clang-format)"; exit 1; }
	@bad=$$(printf '%s\n' $(FORMAT_FILES) | xargs -P $(NPROC) -I{} sh -c '$(CLANG_FORMAT) --dry-run --Werror "$$1" >/dev/null 2>&1 || echo "$$1"' sh {} | sort); \
	if [ -n "$$bad" ]; then \
	  printf 'needs formatting: %s\n' $$bad; \
	  echo "== $$(echo "$$bad" | wc -l) of $(words $(FORMAT_FILES)) files differ from .clang-format; 'make format' lays them out"; exit 1; \
	fi; \
	echo "== all $(words $(FORMAT_FILES)) files match .clang-format"

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ) $(BUILD_WEB)
