# Quorel LPR: set-up, build, test and benchmark entry points.
#   make run    install what is missing, build everything, start the program
#   make test   install what is missing, build everything, run every test suite
#   make build  build without installing;  make bench / make fuzz as named
#   make package  install what is missing, build build/quorel-lpr_<version>_<arch>.deb
.PHONY: all deps deps-test deps-bench deps-windows deps-package build native debug wasm page host package \
        package-build run test \
        test-unit test-fuzz test-page test-host test-windows test-package windows windows-build bench fuzz clean

JOBS ?= $(shell nproc)
BUILD := $(CURDIR)/build
CMAKE_COMMON := -DLPR_BIN_DIR=$(BUILD)/bin -DLPR_PAGE_DIR=$(BUILD)/page

all: build

deps:
	tools/install-deps.sh build
deps-test:
	tools/install-deps.sh build test package windows
deps-bench:
	tools/install-deps.sh build test bench
deps-windows:
	tools/install-deps.sh build windows
deps-package:
	tools/install-deps.sh build package

# Release build of the core, lpr-convert, benchmarks and the desktop program.
native:
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_COMMON) >/dev/null
	cmake --build $(BUILD)/release -j $(JOBS) --target lpr-convert

# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, for the unit tests.
debug:
	cmake -S . -B $(BUILD)/debug -DCMAKE_BUILD_TYPE=Debug -DLPR_SANITIZE=ON -DLPR_HOST=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
	  -DLPR_BIN_DIR=$(BUILD)/debug/bin >/dev/null
	cmake --build $(BUILD)/debug -j $(JOBS)

# The core compiled to WebAssembly, then the page built by Vite into build/page.
wasm:
	@if [ -f wasm/build.sh ]; then wasm/build.sh $(BUILD)/wasm; fi
page: wasm
	@if [ -f ui/build.sh ]; then ui/build.sh $(BUILD)/page; fi

# The desktop program embeds the built page, so it is built after it.
host: native page
	@if [ -f host/CMakeLists.txt ]; then cmake --build $(BUILD)/release -j $(JOBS) --target quorel-lpr; fi

build: native page host

# The .deb of the two programs, the desktop entry and the icons (CPack, from
# the install rules), copied to build/ in place of any older one.
package: deps-package package-build
package-build: build
	@command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-shlibdeps is missing: run tools/install-deps.sh package" >&2; exit 1; }
	rm -rf $(BUILD)/release/package $(BUILD)/quorel-lpr_*.deb
	cd $(BUILD)/release && cpack -B $(BUILD)/release/package >/dev/null
	cp $(BUILD)/release/package/quorel-lpr_*.deb $(BUILD)/
	@ls $(BUILD)/quorel-lpr_*.deb

# The Windows programs, cross-built with mingw-w64 into build/windows/, and
# the core's unit tests for Windows (run under Wine by test-windows).
WINDOWS := $(BUILD)/windows
# The page table is made by the Linux build's tools.
windows: deps-windows windows-build
windows-build: native page
	cmake --build $(BUILD)/release -j $(JOBS) --target lpr-embed-page lpr-host-page
	cmake -S . -B $(WINDOWS)/cmake -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DLPR_BIN_DIR=$(WINDOWS) -DLPR_PAGE_DIR=$(BUILD)/page \
	  -DLPR_NATIVE_TOOLS=$(BUILD)/release/host >/dev/null
	cmake --build $(WINDOWS)/cmake -j $(JOBS)

run: deps build
	tools/run.sh

test: deps-test build debug windows-build package-build test-unit test-fuzz test-page test-host test-windows \
      test-package

test-unit:
	cd $(BUILD)/debug && ctest --output-on-failure -j $(JOBS)
test-fuzz:
	@if [ -f fuzz/run.sh ]; then fuzz/run.sh smoke; fi
test-page:
	@if [ -f ui/test.sh ]; then ui/test.sh $(BUILD)/page; fi
test-host:
	@if [ -f host/test.sh ]; then host/test.sh; fi
test-windows:
	tests/windows/run.sh $(BUILD)
test-package:
	tests/package/run.sh $(BUILD)

bench: deps-bench build
	bench/run.sh

fuzz: deps-test
	fuzz/run.sh long

clean:
	rm -rf $(BUILD)
