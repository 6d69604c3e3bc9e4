# Front door: `make run` starts the program, `make test` passes the tests,
# `make package` builds the Debian package duskline_<version>_amd64.deb here.
# Each installs the Debian packages it needs first (scripts/install-deps.sh).

BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)

.PHONY: run test bench build deps sanitize package clean

run: build
	@scripts/start-program.sh $(BUILD)/src/duskline

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target duskline_bench
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/duskline_bench

# The tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DDUSKLINE_SANITIZE=ON
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && ctest --output-on-failure -j $(JOBS)

# The program alone, with the tests off, as installed; CPack's Debian
# generator then packs what `cmake --install` would install under /usr.
package:
	@scripts/install-deps.sh --package
	cmake -S . -B $(BUILD)-package -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DDUSKLINE_BUILD_TESTS=OFF
	cmake --build $(BUILD)-package -j $(JOBS)
	rm -f $(BUILD)-package/duskline_*.deb duskline_*.deb
	cd $(BUILD)-package && cpack -G DEB
	cp $(BUILD)-package/duskline_*.deb .

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps.sh

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-package duskline_*.deb
