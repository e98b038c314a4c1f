# Thin wrapper around CMake; everything builds out of source in build/.
BUILD       ?= build
BUILD_TYPE  ?= RelWithDebInfo
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
WERROR      ?= $(if $(CI),ON,OFF)
CMAKE_FLAGS ?=

.PHONY: all configure build run test web web-agreement bench fuzz install clean

all: build

# The settings $(BUILD) is configured with, kept in $(BUILD)/make-config. When
# they differ from the last ones (or the tree was never configured), the cache
# is dropped and cmake runs again with exactly these settings, so a setting
# left out since the last run does not linger in the cache either.
config     := -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DORVIKA_WERROR=$(WERROR) $(CMAKE_FLAGS)
configured := $(if $(wildcard $(BUILD)/CMakeCache.txt),$(file < $(BUILD)/make-config))

configure:
ifneq ($(strip $(config)),$(strip $(configured)))
	rm -f $(BUILD)/CMakeCache.txt $(BUILD)/make-config
	cmake -S . -B $(BUILD) $(config)
	printf '%s\n' '$(subst ','\'',$(strip $(config)))' > $(BUILD)/make-config
endif

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/orvika

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --no-tests=error

# The explorer page, with Debian's emscripten (apt-get install emscripten
# node-acorn), in a tree of its own, $(BUILD)/web-wasm (the one the browser
# tests build too); the page lands in $(BUILD)/web.
web:
	web/build.sh $(BUILD)/web-wasm $(abspath $(BUILD))/web

# The page's maths against the native build's on generated scenarios.
AGREEMENT_COUNT ?= 1000000
web-agreement: build web
	$(BUILD)/tests/maths_agreement write $(AGREEMENT_COUNT) 1 $(BUILD)/agreement-native.bin
	node $(BUILD)/web-wasm/maths_agreement.js write $(AGREEMENT_COUNT) 1 $(abspath $(BUILD))/agreement-wasm.bin
	$(BUILD)/tests/maths_agreement compare $(BUILD)/agreement-native.bin $(BUILD)/agreement-wasm.bin

# The figures, and the time bounds the tests leave to them, checked. The
# page is built beside them where emscripten and node are at hand.
bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORVIKA_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build build-bench -j $(JOBS)
	if command -v emcmake >/dev/null && command -v node >/dev/null; then \
	  web/build.sh build-bench/web-wasm $(abspath build-bench)/web; fi
	bench/run.sh build-bench

fuzz:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIKA_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build build-fuzz -j $(JOBS)
	fuzz/run.sh build-fuzz $(or $(FUZZ_SECONDS),30)

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf $(BUILD) build-bench build-fuzz build-asan build-tsan
