# Front door: `make run` starts the program, `make test` passes the tests,
# `make package` builds the Debian package duskline_<version>_amd64.deb here.
# Each installs the Debian packages it needs first (scripts/install-deps.sh).

BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# libjpeg-turbo and libdeflate built for Windows once, for every Windows build
# (scripts/windows-codecs.sh).
export DUSKLINE_WINDOWS_CODECS_DIR ?= $(CURDIR)/$(BUILD)-windows-codecs
REPEAT     ?= 10
# Any finding of AddressSanitizer or UndefinedBehaviorSanitizer fails the test.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: run test e2e-repeat bench bench-windows build deps sanitize tsan fuzz windows-core-test windows-forms-test windows windows-program-test windows-package package format format-check clean

run: build
	@scripts/start-program.sh $(BUILD)/src/duskline

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The kernels and a whole run offscreen (and the display's repaint and a
# whole run on screens at 100 % and 200 %), then paste, run and copy of a big
# photograph in a real X server beside the machine's own tools (Xvfb, xclip,
# libvips for the comparison), and its copy in a Wayland session; then
# duskline-cli on a shoot of 20 photographs beside vips.
bench: build
	@scripts/install-deps.sh libvips-tools python3-xlib pngcheck libxtst-dev
	cmake --build $(BUILD) -j $(JOBS) --target duskline_bench
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/duskline_bench
	@echo "A fit's repaint and a whole run in Xvfb: 1280 x 800 at 100 %, then 2560 x 1600 at 200 %:"
	for screen in "1 1280x800x24" "2 2560x1600x24"; do set -- $$screen; \
	    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$$1 scripts/with-xvfb.sh $$2 \
	        $(BUILD)/bench/duskline_bench --benchmark_filter='DisplayRepaint|WholeRun/show_progress:0'; \
	done
	@echo "The live preview, dragged through XTEST on a 1650 x 1100 display at 100 %, then 200 %:"
	for screen in "1 1800x1300x24" "2 3600x2600x24"; do set -- $$screen; \
	    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$$1 scripts/with-xvfb.sh $$2 \
	        $(BUILD)/bench/duskline_bench --benchmark_filter='LivePreviewDrag'; \
	done
	bench/desktop_bench.sh $(BUILD)/src/duskline $(BUILD)/tests/e2e_picture_tool $(BUILD)/bench-pictures
	bench/cli_bench.sh $(BUILD)/src/cli/duskline-cli $(BUILD)/tests/e2e_picture_tool \
	    $(BUILD)/bench-pictures 3 $(wildcard duskline-cli.exe)
	@echo "The same photograph's copy in a Wayland session (weston nested in Xvfb):"
	scripts/with-xvfb.sh 1400x1000x24 /usr/bin/python3 bench/wayland_copy_bench.py \
	    $(BUILD)/src/duskline $(BUILD)/tests/e2e_picture_tool $(BUILD)/bench-pictures/photo.png

# Paste, run and copy of a big photograph by the Windows program under Wine
# beside the Linux program, in one X server with openbox.
bench-windows: build windows
	bench/windows_desktop_bench.sh $(BUILD)/src/duskline duskline.exe \
	    $(BUILD)/tests/e2e_picture_tool $(BUILD)/bench-pictures

# The tests once more under AddressSanitizer and UndefinedBehaviorSanitizer;
# any finding fails its test.
sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DDUSKLINE_SANITIZE=ON
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# Every end-to-end test (ctest label e2e) REPEAT times in a row, in the normal
# build and then under the sanitizers, on a loaded machine: two busy loops and
# a second X server with a program of its own (scripts/e2e-repeat.sh). A test
# that waits for a time rather than for what it needs fails here. It takes
# long, so CI leaves it out; run it after changing an end-to-end test.
e2e-repeat: build
	cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DDUSKLINE_SANITIZE=ON
	cmake --build $(BUILD)-sanitize -j $(JOBS) --target duskline e2e_picture_tool
	REPEAT=$(REPEAT) scripts/e2e-repeat.sh $(BUILD)
	$(SANITIZER_ENV) REPEAT=$(REPEAT) scripts/e2e-repeat.sh $(BUILD)-sanitize

# The tests labelled "threads" (those that start worker threads) under
# ThreadSanitizer; only the core and its tests are built.
tsan: deps
	cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=Debug -DDUSKLINE_THREAD_SANITIZE=ON -DDUSKLINE_CORE_ONLY=ON
	cmake --build $(BUILD)-tsan -j $(JOBS)
	cd $(BUILD)-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	    ctest -L threads --no-tests=error --output-on-failure -j $(JOBS)

# Arbitrary bytes as clipboard pictures, for FUZZ_SECONDS seconds, through
# the code that takes a paste in: clang's libFuzzer under ASan and UBSan, from
# the seed corpus in tests/fuzz/corpus. A finding fails it.
fuzz:
	JOBS=$(JOBS) scripts/fuzz.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

# The core's unit tests built for 64-bit Windows with MinGW-w64 and run under
# Wine.
windows-core-test:
	JOBS=$(JOBS) scripts/windows-core-tests.sh $(BUILD)-windows

# The main window's behaviour tests, built on the Win32 front end for 64-bit
# Windows and run under Wine in Xvfb: the same tests as on Qt's offscreen
# platform, but those that need Qt itself.
windows-forms-test:
	JOBS=$(JOBS) scripts/windows-forms-tests.sh $(BUILD)-windows-forms

# The Windows program, duskline.exe, and duskline-cli.exe beside it,
# cross-built with MinGW-w64 on the Win32 front end: static, they need no DLL
# beyond Windows' own. The build machine's compiler makes the pictures it
# carries, icoutils its icon file; libjpeg-turbo, libdeflate and libpng are
# built for it from Debian's sources.
windows:
	@scripts/install-deps.sh g++-mingw-w64-x86-64-posix libz-mingw-w64-dev icoutils
	cmake -S . -B $(BUILD)-windows-program -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake -DDUSKLINE_BUILD_TESTS=OFF \
	    -DDUSKLINE_WINDOWS_CODECS_DIR=$(DUSKLINE_WINDOWS_CODECS_DIR)
	cmake --build $(BUILD)-windows-program -j $(JOBS)
	x86_64-w64-mingw32-strip -o duskline.exe $(BUILD)-windows-program/src/duskline.exe
	x86_64-w64-mingw32-strip -o duskline-cli.exe $(BUILD)-windows-program/src/cli/duskline-cli.exe

# The Windows program for its users: an installer made by NSIS,
# duskline-<version>-setup.exe, and a portable duskline-<version>-windows-x64.zip.
windows-package: windows
	@scripts/install-deps.sh nsis
	cmake --build $(BUILD)-windows-program -j $(JOBS) --target windows_package
	rm -f duskline-*-setup.exe duskline-*-windows-x64.zip
	cp $(BUILD)-windows-program/packaging/windows/duskline-*-setup.exe \
	    $(BUILD)-windows-program/packaging/windows/duskline-*-windows-x64.zip .

# duskline.exe end to end under Wine in Xvfb: start-up, the sample and
# pictures offered by an X program as PNG and BMP pasted, darkened, copied
# and read back exact, what may not be pasted refused, Alt+F4. The Linux
# build's picture tool checks the pixels against the transform. Then
# duskline-cli.exe under Wine: the Linux build's cli_test run on it, its
# results the Linux window's bytes.
windows-program-test: windows deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD) -j $(JOBS) --target e2e_picture_tool cli_test
	scripts/windows-program-test.sh duskline.exe $(BUILD)/tests/e2e_picture_tool \
	    src/resources/sample.jpg
	scripts/windows-cli-test.sh duskline-cli.exe $(BUILD)/tests/cli_test

# The program alone, with the tests off, as installed; CPack's Debian
# generator then packs what `cmake --install` would install under /usr.
package:
	@scripts/install-deps.sh --package
	cmake -S . -B $(BUILD)-package -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DDUSKLINE_BUILD_TESTS=OFF
	cmake --build $(BUILD)-package -j $(JOBS)
	rm -f $(BUILD)-package/duskline_*.deb duskline_*.deb
	cd $(BUILD)-package && cpack -G DEB
	cp $(BUILD)-package/duskline_*.deb .

# The C++ sources in the committed style (.clang-format); CI checks it holds.
SOURCES = $(shell git ls-files '*.cpp' '*.h')
format:
	clang-format -i $(SOURCES)
format-check:
	@scripts/install-deps.sh clang-format
	clang-format --dry-run -Werror $(SOURCES)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps.sh

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-tsan $(BUILD)-fuzz $(BUILD)-windows $(BUILD)-windows-forms $(BUILD)-windows-program $(BUILD)-windows-codecs $(BUILD)-package duskline_*.deb duskline.exe duskline-cli.exe \
	    duskline-*-setup.exe duskline-*-windows-x64.zip
